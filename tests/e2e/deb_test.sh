#!/usr/bin/env bash
# The Debian package, installed into a scratch root and used from there.
#
#   deb_test.sh BUILD_DIR         cpack builds the package of BUILD_DIR's tree
#   deb_test.sh BUILD_DIR DEB     the package DEB (scripts/build-deb.sh's)
#
# Its control data names the package and the runtime libraries the programs
# link (ngspice for the simulation, PLplot, whose library holds the svg
# driver, for the report's plots); lintian finds no error in it. Unpacked with
# dpkg -x into a scratch root it holds the programs, the tables, the web page
# (required of a DEB, which `make deb` builds after the page; checked when
# built for a build tree), the transistor models, the man page, the desktop
# entry and the icon. The man page formats without warnings and names every
# option that each program's --help lists and every environment setting of
# vord --help; the desktop entry validates. The packaged programs, run from
# the scratch root in a scratch folder with a scratch HOME, find their tables
# at ../share/vord/ZARNO from their own folder and work: vord-batch designs and simulates the worked example, with either
# method, and writes its netlist; vord-report writes a design's page and a
# sweep's; vord in tmux and vord-window under Xvfb reach the form and end.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
given_deb=${2:-}
source "$here/lib/tmux.sh"
source "$here/lib/xvfb.sh"
work=$scratch

for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate man tmux Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

if [[ -n "$given_deb" ]]; then
  [[ -f "$given_deb" ]] || fail "no package at $given_deb"
  deb=$given_deb
else
  [[ -f "$build/CPackConfig.cmake" ]] || fail "no CPack configuration in $build"
  (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg") \
    >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack could not build the package"
  }
  debs=("$work"/pkg/vord_*.deb)
  [[ ${#debs[@]} == 1 && -f "${debs[0]}" ]] || fail "cpack made no single vord_*.deb"
  deb=${debs[0]}
fi

# Control data.
[[ "$(dpkg-deb -f "$deb" Package)" == vord ]] || fail "the package is not named vord"
depends=$(dpkg-deb -f "$deb" Depends)
packages=" $(sed -E 's/ \([^)]*\)//g; s/,/ /g; s/  +/ /g' <<<"$depends") "
for library in libc6 libstdc++6 libsdl2-2.0-0 libncursesw6 libchafa0 libngspice0 libplplot17; do
  [[ "$packages" == *" $library "* ]] || fail "Depends lacks $library: $depends"
done
# Every dependency is a package of this Debian system.
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    fail "dependency $package is not an installed Debian package"
done
[[ -n "$(dpkg-deb -f "$deb" Maintainer)" ]] || fail "no maintainer"
[[ -n "$(dpkg-deb -f "$deb" Description)" ]] || fail "no description"

# lintian: no errors (warnings and notes are its advice, not faults).
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || {
  cat "$work/lintian.log" >&2
  fail "lintian finds errors in the package"
}

# Contents, unpacked into a scratch root.
root="$work/root"
bin="$root/usr/bin"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
for program in vord vord-window vord-batch vord-report; do
  [[ -x "$bin/$program" ]] || fail "the package lacks the program usr/bin/$program"
  # Nothing points back into a build tree.
  readelf -dW "$bin/$program" | grep -qE 'R(UN)?PATH' && fail "$program carries a run path"
done
for file in usr/share/vord/ZARNO/CAPTRARY.DAT usr/share/vord/ZARNO/1RESARY.DAT \
  usr/share/vord/ZARNO/5RESARY.DAT usr/share/vord/ZARNO/10RESARY.DAT \
  usr/share/applications/vord.desktop usr/share/icons/hicolor/scalable/apps/vord.svg \
  usr/share/doc/vord/copyright usr/share/doc/vord/changelog.gz \
  usr/share/vord/transistor_models.lib; do
  [[ -s "$root/$file" ]] || fail "the package lacks $file"
done
for table in CAPTRARY.DAT 1RESARY.DAT 5RESARY.DAT 10RESARY.DAT; do
  cmp -s "$root/usr/share/vord/ZARNO/$table" "$build/ZARNO/$table" ||
    fail "the packaged $table differs from the built one"
done
# The web page is the one `make web` wrote (whose own tests open it in
# Chromium), byte for byte.
web_files=(index.html vord_page.js vord.js vord.wasm vord.data)
web=$(sed -n 's/^VORD_WEB_PAGE_DIR:PATH=//p' "$build/CMakeCache.txt")
if [[ -n "$web" && -f "$web/index.html" ]]; then
  for file in "${web_files[@]}"; do
    cmp -s "$root/usr/share/vord/web/$file" "$web/$file" ||
      fail "the package's share/vord/web/$file differs from $web/$file"
  done
  grep -q '<canvas' "$root/usr/share/vord/web/index.html" || fail "the packaged web page has no canvas"
elif [[ -n "$given_deb" ]]; then
  fail "no web page at ${web:-?} (make deb builds it first)"
else
  echo "deb_test: no web page built at ${web:-?}; its files are not checked"
fi

man="$root/usr/share/man/man1"
gzip -t "$man/vord.1.gz" 2>/dev/null || fail "the man page is not a gzip file"
zcat "$man/vord.1.gz" >"$work/vord.1"
for section in BATCH\ FORMAT REPORT\ PAGES FILES ENVIRONMENT EXIT\ STATUS; do
  grep -q "^\.SH $section" "$work/vord.1" || fail "the man page lacks its section $section"
done
for alias in vord-window vord-batch vord-report; do
  [[ "$(readlink "$man/$alias.1.gz")" == vord.1.gz ]] || fail "$alias(1) is not a link to vord(1)"
done
# man formats it without a warning (a broken request, a line it cannot fit).
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man/vord.1.gz" 2>&1 >/dev/null)
[[ -z "$warnings" ]] || fail "the man page formats with warnings: $warnings"
grep -q '^Exec=vord-window$' "$root/usr/share/applications/vord.desktop" ||
  fail "the desktop entry does not start vord-window"
grep -q '^Icon=vord$' "$root/usr/share/applications/vord.desktop" ||
  fail "the desktop entry does not name the icon vord"
desktop=$(desktop-file-validate "$root/usr/share/applications/vord.desktop" 2>&1)
[[ -z "$desktop" ]] || fail "desktop-file-validate: $desktop"

# Every library the packaged programs need is found on this system.
for program in vord vord-window vord-batch vord-report; do
  if ldd "$bin/$program" | grep -q 'not found'; then
    fail "$program needs a library that is not installed: $(ldd "$bin/$program")"
  fi
done
# Of the shipped programs only vord-report, which puts the result screen in
# its page as a PNG picture, links libpng.
for program in vord vord-window vord-batch; do
  if objdump -p "$bin/$program" | grep -q 'NEEDED.*libpng'; then
    fail "$program links libpng"
  fi
done

# The packaged programs run in a folder and a home of their own.
run="$work/run"
mkdir -p "$run" "$work/home"
export HOME="$work/home"
cd "$run" || fail "no scratch folder"

# --help: status 0, and every option it lists is in the man page (as \-\-name).
for program in vord vord-window vord-batch vord-report; do
  "$bin/$program" --help >"$work/$program.help" 2>&1 ||
    fail "$program --help ended with status $?"
  for option in $(grep -oE -- '(^|[[ ])--[a-z][a-z-]*' "$work/$program.help" | grep -oE -- '--[a-z-]+' | sort -u); do
    grep -qF -- "${option//-/\\-}" "$work/vord.1" ||
      fail "the man page does not document $program's option $option"
  done
done
grep -q -- '-o FILE' "$work/vord-report.help" && ! grep -qF '.B \-o' "$work/vord.1" &&
  fail "the man page does not document vord-report's option -o"
# Every setting of vord --help's Environment list has its entry in ENVIRONMENT.
settings=$(sed -n '/^Environment:/,/^Tables/p' "$work/vord.help" |
  grep -oE '^  [A-Z][A-Z_]+(, [A-Z][A-Z_]+)*' | grep -oE '[A-Z][A-Z_]+')
[[ -n "$settings" ]] || fail "vord --help lists no environment settings"
# The names the section sets in bold (.B, .BR), one word a line.
named=$(awk '/^\.SH /{inside = ($0 ~ /^\.SH ENVIRONMENT/)} inside' "$work/vord.1" | grep -E '^\.BR? ' |
  tr -c 'A-Za-z0-9_\n' ' ' | tr ' ' '\n')
for setting in $settings; do
  grep -qx "$setting" <<<"$named" || fail "the man page's ENVIRONMENT lacks $setting"
done
for program in vord vord-window; do
  version=$("$bin/$program" --version) || fail "$program --version ended with status $?"
  [[ "$version" == "$program $(dpkg-deb -f "$deb" Version)" ]] ||
    fail "$program --version says '$version', the package is $(dpkg-deb -f "$deb" Version)"
done
# The tables are the package's own, not a build tree's.
grep -qF "$root/usr/share/vord/ZARNO" "$work/vord.help" ||
  fail "vord --help does not name the packaged tables: $(cat "$work/vord.help")"

# vord-batch: the worked example, its simulation, the sound method, a netlist.
out=$(echo "N,12,,0.1,,5" | "$bin/vord-batch")
status=$?
[[ $status == 0 ]] || fail "the packaged vord-batch ended with status $status"
grep -q '"Q1":"2N5089"' <<<"$out" || fail "the worked example did not pick 2N5089: $out"
grep -qE '"designCase":3(\.0)?[,}]' <<<"$out" || fail "the worked example is not design case 3: $out"

out=$(echo "N,12,60,0.1,1000,5" | "$bin/vord-batch" --simulate --jobs 2)
status=$?
[[ $status == 0 ]] || fail "vord-batch --simulate ended with status $status"
python3 - "$out" <<'PY' || fail "vord-batch --simulate: $out"
import json, sys
design = json.loads(sys.argv[1])
sim = design["simulation"]
assert "error" not in sim, sim
# The worked example's operating point, simulated with the packaged models.
assert 1.5 < sim["VB"] < 2.2 and 0.001 < sim["ICQ"] < 0.0025, sim
assert sim["agreesWithPanel"]["ok"] is True, sim
assert sim["meetsRequest"]["ok"] is False and sim["meetsRequest"]["reasons"], sim
PY

out=$(echo "N,12,60,0.1,1000,5" | "$bin/vord-batch" --method sound)
status=$?
[[ $status == 0 ]] || fail "vord-batch --method sound ended with status $status"
python3 - "$out" <<'PY' || fail "vord-batch --method sound: $out"
import json, sys
design = json.loads(sys.argv[1])
assert design["method"] == "sound", design
assert design["sound"]["simulated"] is True and design["sound"]["met"] is True, design
PY

echo "N,12,60,0.1,1000,5" | "$bin/vord-batch" --netlist-dir "$run/netlists" >/dev/null ||
  fail "vord-batch --netlist-dir ended with status $?"
grep -qi '^\.model' "$run/netlists/1.cir" || fail "the netlist has no model card inline"
# The packaged models are the ones the programs simulate with.
grep -qxFf <(grep -i '^\.model' "$run/netlists/1.cir") "$root/usr/share/vord/transistor_models.lib" ||
  fail "the netlist's model card is not the packaged transistor_models.lib's"
grep -q '^Q1 ' "$run/netlists/1.cir" || fail "the netlist has no Q1"

# vord-report: a design's page, a PNP page of the sound method, a load sweep.
"$bin/vord-report" N,12,60,0.1,1000,5 -o "$run/amp.html" 2>"$work/report.err" ||
  fail "vord-report ended with status $?: $(cat "$work/report.err")"
grep -q '2N5089' "$run/amp.html" || fail "vord-report wrote no page of the worked example"
grep -q '<svg' "$run/amp.html" || fail "vord-report's page has no plots"
"$bin/vord-report" P,-12,60,0.1,1000,5 --method sound -o "$run/pnp.html" 2>"$work/report.err" ||
  fail "vord-report --method sound ended with status $?: $(cat "$work/report.err")"
grep -q '<svg' "$run/pnp.html" || fail "vord-report's PNP page has no plots"
for load in 100 1000 10000 100000; do echo "N,12,60,0.1,$load,5"; done |
  "$bin/vord-report" --sweep -o "$run/sweep.html" 2>"$work/report.err" ||
  fail "vord-report --sweep ended with status $?: $(cat "$work/report.err")"
grep -q '<svg' "$run/sweep.html" || fail "vord-report's sweep page has no plots"
[[ -z "$(ls -A "$HOME")" ]] || fail "the programs wrote into HOME: $(ls -A "$HOME")"

# vord in a terminal: the worked example to the result screen, then N.
tmux_start deb 80 30 env TERM=xterm-256color LANG=C.UTF-8 VORD_GRAPHICS=symbols "$bin/vord"
tmux_wait_for "Press <ENTER> to continue." || fail "the packaged vord shows no title screen"
tmux_keys Enter
tmux_wait_for "Select NPN or PNP" || fail "the packaged vord shows no form"
for answer in N 12 "" 0.1 "" 5; do tmux_keys -- "$answer" Enter; done
tmux_wait_for "Do you wish to do another Y/N" 30 || fail "the packaged vord shows no result screen"
tmux_screen | grep -q "2N5089" || fail "the packaged vord's result screen lacks 2N5089"
tmux_keys n
tmux_wait_exit 10 || fail "n did not end the packaged vord"
[[ "$EXIT_STATUS" == 0 ]] || fail "the packaged vord ended with status $EXIT_STATUS"

# vord-window on a display of its own: its window opens, of the class the
# desktop entry names; Q on the form ends it.
x_start "$bin"
x_run_window SDL_AUDIODRIVER=dummy
x_find_window
# The desktop ties the window to its entry (and the entry's icon) by class.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/vord.desktop")
xprop -id "$WINDOW_ID" WM_CLASS | grep -qF "\"$wm_class\"" ||
  fail "the window's class is $(xprop -id "$WINDOW_ID" WM_CLASS), the desktop entry's StartupWMClass $wm_class"
# screen_shot OUT: the window's picture, its blinking cursor's cell blacked
# out, once it shows anything.
screen_shot() {
  x_unscaled_shot "$1" || return 1
  convert "$1" -fill black -draw "rectangle 432,437 439,438" "png24:$1" || return 1
  [[ "$(convert "$1" -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)" != 0 ]]
}
same_shots() { [[ "$(compare -metric AE "$1" "$2" null: 2>&1)" == 0 ]]; }
# The title stands drawn once two pictures in a row are the same.
title_drawn() {
  screen_shot "$work/now.png" || return 1
  [[ -f "$work/title.png" ]] && same_shots "$work/title.png" "$work/now.png" && return 0
  mv "$work/now.png" "$work/title.png"
  return 1
}
left_title() { screen_shot "$work/now.png" && ! same_shots "$work/title.png" "$work/now.png"; }
wait_until 10 title_drawn || fail "the packaged vord-window shows no title"
x_keys Return
wait_until 10 left_title || fail "Enter did not leave the packaged vord-window's title"
x_type q
x_keys Return
x_wait_exit 20 || fail "Q did not end the packaged vord-window"
[[ "$EXIT_STATUS" == 0 ]] || fail "the packaged vord-window ended with status $EXIT_STATUS"

echo "deb_test: ok"
