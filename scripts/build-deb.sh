#!/usr/bin/env bash
# Builds the Debian package the way Debian builds packages: with the flags of
# dpkg-buildflags (-O2 -g, fortify, stack protector, relro and bindnow), in a
# tree of its own (build-deb/), checks that the programs carry them, and
# then checks the package itself (tests/e2e/deb_test.sh: lintian, and the
# programs installed into a scratch root and run from there).
# Writes build-deb/vord_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

# Build type None: CMake adds no flags of its own to Debian's.
cmake -S . -B build-deb -G Ninja \
  -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DVORD_TESTS=OFF -DVORD_BENCH=OFF >/dev/null
cmake --build build-deb -j"${VORD_JOBS:-6}"

# Each check reads the whole listing first: grep -q would close the pipe early.
has() { local listing; listing=$("${@:2}"); grep -Eq "$1" <<<"$listing"; }
for program in vord vord-window vord-batch vord-report; do
  elf="build-deb/$program"
  has GNU_RELRO readelf -lW "$elf" || { echo "$elf: no relro" >&2; exit 1; }
  has 'BIND_NOW|FLAGS.*NOW' readelf -dW "$elf" || { echo "$elf: no bindnow" >&2; exit 1; }
  has 'Type: +DYN' readelf -hW "$elf" || { echo "$elf: not position independent" >&2; exit 1; }
  has __stack_chk_fail readelf -sW --dyn-syms "$elf" || { echo "$elf: no stack protector" >&2; exit 1; }
done
# Fortify replaces the string and print calls it can check; a program that
# makes none has nothing to show, so the four together must show some.
has '__[a-z]+_chk@' readelf -sW --dyn-syms build-deb/vord build-deb/vord-batch build-deb/vord-window build-deb/vord-report ||
  { echo "build-deb: not fortified" >&2; exit 1; }

rm -f build-deb/vord_*.deb
(cd build-deb && cpack -G DEB)
debs=(build-deb/vord_*.deb)
[[ ${#debs[@]} == 1 && -f "${debs[0]}" ]] || { echo "build-deb: cpack made no single package" >&2; exit 1; }
bash tests/e2e/deb_test.sh "$PWD/build-deb" "$PWD/${debs[0]}"
