#!/usr/bin/env bash
# The Debian package: cpack builds it from the build tree into a scratch
# folder; its control data names the package and the runtime libraries it
# links; unpacked into a scratch root with dpkg -x it holds the programs, the
# tables, the web page (when built), the man page, the desktop entry and the
# icon, and its own vord-batch, finding its tables under the scratch root,
# designs the worked example.
set -u

build=${1:?usage: deb_test.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[[ -f "$build/CPackConfig.cmake" ]] || fail "no CPack configuration in $build"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg") \
  >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack could not build the package"
}
debs=("$work"/pkg/vord_*.deb)
[[ ${#debs[@]} == 1 && -f "${debs[0]}" ]] || fail "cpack made no single vord_*.deb"
deb=${debs[0]}

# Control data.
[[ "$(dpkg-deb -f "$deb" Package)" == vord ]] || fail "the package is not named vord"
depends=$(dpkg-deb -f "$deb" Depends)
packages=" $(sed -E 's/ \([^)]*\)//g; s/,/ /g; s/  +/ /g' <<<"$depends") "
for library in libc6 libstdc++6 libsdl2-2.0-0 libncursesw6; do
  [[ "$packages" == *" $library "* ]] || fail "Depends lacks $library: $depends"
done
# Every dependency is a package of this Debian system.
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    fail "dependency $package is not an installed Debian package"
done
[[ -n "$(dpkg-deb -f "$deb" Maintainer)" ]] || fail "no maintainer"
[[ -n "$(dpkg-deb -f "$deb" Description)" ]] || fail "no description"

# Contents, unpacked into a scratch root.
root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
for file in usr/bin/vord usr/bin/vord-window usr/bin/vord-batch usr/bin/vord-report; do
  [[ -x "$root/$file" ]] || fail "the package lacks the program $file"
done
for file in usr/share/vord/ZARNO/CAPTRARY.DAT usr/share/vord/ZARNO/1RESARY.DAT \
  usr/share/vord/ZARNO/5RESARY.DAT usr/share/vord/ZARNO/10RESARY.DAT \
  usr/share/applications/vord.desktop usr/share/icons/hicolor/scalable/apps/vord.svg \
  usr/share/doc/vord/copyright; do
  [[ -s "$root/$file" ]] || fail "the package lacks $file"
done
for table in CAPTRARY.DAT 1RESARY.DAT 5RESARY.DAT 10RESARY.DAT; do
  cmp -s "$root/usr/share/vord/ZARNO/$table" "$build/ZARNO/$table" ||
    fail "the packaged $table differs from the built one"
done
# The web page, when it was built (make web, as make test and make deb do).
web=$(sed -n 's/^VORD_WEB_PAGE_DIR:PATH=//p' "$build/CMakeCache.txt")
if [[ -n "$web" && -f "$web/index.html" ]]; then
  for file in index.html vord_page.js vord.js vord.wasm vord.data; do
    cmp -s "$root/usr/share/vord/web/$file" "$web/$file" ||
      fail "the package's share/vord/web/$file differs from $web/$file"
  done
else
  echo "deb_test: no web page built at ${web:-?}; its files are not checked"
fi
man="$root/usr/share/man/man1"
gzip -t "$man/vord.1.gz" 2>/dev/null || fail "the man page is not a gzip file"
zcat "$man/vord.1.gz" | grep -q '^\.SH BATCH FORMAT' || fail "the man page lacks the batch format"
for alias in vord-window vord-batch vord-report; do
  [[ "$(readlink "$man/$alias.1.gz")" == vord.1.gz ]] || fail "$alias(1) is not a link to vord(1)"
done
grep -q '^Exec=vord-window$' "$root/usr/share/applications/vord.desktop" ||
  fail "the desktop entry does not start vord-window"
# Every library the packaged programs need is found on this system.
for program in vord vord-window vord-batch vord-report; do
  if ldd "$root/usr/bin/$program" | grep -q 'not found'; then
    fail "$program needs a library that is not installed: $(ldd "$root/usr/bin/$program")"
  fi
done

# Of the shipped programs only vord-report, which puts the result screen in
# its page as a PNG picture, links libpng.
for program in vord vord-window vord-batch; do
  if objdump -p "$root/usr/bin/$program" | grep -q 'NEEDED.*libpng'; then
    fail "$program links libpng"
  fi
done

# The packaged vord-report writes the worked example's page.
(cd "$work" && "$root/usr/bin/vord-report" N,12,60,0.1,1000,5 -o "$work/amp.html") ||
  fail "the packaged vord-report ended with status $?"
grep -q '2N5089' "$work/amp.html" 2>/dev/null || fail "the packaged vord-report wrote no page"

# The packaged vord-batch, finding its tables at ../share/vord/ZARNO from
# its own folder, designs the worked example.
out=$(cd "$work" && echo "N,12,,0.1,,5" | "$root/usr/bin/vord-batch")
status=$?
[[ $status == 0 ]] || fail "the packaged vord-batch ended with status $status"
grep -q '"Q1":"2N5089"' <<<"$out" || fail "the worked example did not pick 2N5089: $out"
grep -qE '"designCase":3(\.0)?[,}]' <<<"$out" || fail "the worked example is not design case 3: $out"

echo "deb_test: ok"
