#!/usr/bin/env bash
# Builds ngspice's shared-library interface (sharedspice.h) as a static
# WebAssembly library with Debian's emscripten, from Debian's own source
# package of the ngspice that the native programs link, so the page
# simulates with the same ngspice version as vord-batch.
#
#   build_ngspice_wasm.sh OUT_DIR [JOBS]
#
# Leaves OUT_DIR/lib/libngspice.a and OUT_DIR/include/ngspice/sharedspice.h.
# The source package is fetched once into OUT_DIR/source (apt-get source,
# with a deb-src list of this script's own: the system's lists are not
# touched), and the library is built once: a second run finds its stamp and
# does nothing. Takes a few minutes the first time.
set -euo pipefail

out=$(realpath -m "$1")
jobs=${2:-4}
stamp="$out/built.stamp"
version=$(dpkg-query -W -f='${source:Version}' libngspice0 2>/dev/null || true)
if [ -z "$version" ]; then
  echo "build_ngspice_wasm: libngspice0 is not installed (scripts/setup.sh)" >&2
  exit 1
fi
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  exit 0
fi
mkdir -p "$out/source"

# Debian's source package of this very version.
if ! ls "$out/source/"ngspice_*.dsc >/dev/null 2>&1; then
  apt_dir="$out/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts"
  . /etc/os-release
  cat > "$apt_dir/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian ${VERSION_CODENAME} main
LIST
  mkdir -p "$apt_dir/cache/archives/partial"
  apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
               -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
               -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
  apt-get "${apt_options[@]}" update -qq
  (cd "$out/source" && apt-get "${apt_options[@]}" source --download-only -qq "ngspice=$version")
fi
tree="$out/source/tree"
if [ ! -f "$tree/configure" ]; then
  rm -rf "$tree" && mkdir -p "$tree"
  orig=$(ls "$out/source/"ngspice_*.orig.tar.* | grep -v orig-doc | head -n 1)
  tar -xf "$orig" -C "$tree" --strip-components=1
  (cd "$tree" && ./autogen.sh >"$out/autogen.log" 2>&1)
fi

# No XSPICE code models, no CIDER, no OSDI, no OpenMP, no readline: the
# amplifier's netlists need only ngspice's own devices. The library is made
# static (the shared-library flags are dropped): it is linked into the page's
# simulator module.
build="$out/build"
rm -rf "$build" && mkdir -p "$build"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
(
  cd "$build"
  emconfigure "$tree/configure" --host=wasm32-unknown-emscripten --build=x86_64-pc-linux-gnu \
    --with-ngshared --disable-shared --enable-static --disable-debug --without-x \
    --disable-openmp --disable-xspice --disable-cider --disable-osdi \
    --without-readline --without-editline --without-fftw3 CFLAGS="-O2" >"$out/configure.log" 2>&1
  sed -i 's/^libngspice_la_CFLAGS = -shared/libngspice_la_CFLAGS =/;
          s/^libngspice_la_LDFLAGS = -shared/libngspice_la_LDFLAGS =/' src/Makefile
  emmake make -j"$jobs" STATIC= -C src >"$out/make.log" 2>&1
) || { echo "build_ngspice_wasm: the build failed; see $out/*.log" >&2; exit 1; }

mkdir -p "$out/lib" "$out/include/ngspice"
cp "$build/src/.libs/libngspice.a" "$out/lib/"
cp "$tree/src/include/ngspice/sharedspice.h" "$out/include/ngspice/"
echo "$version" > "$stamp"
