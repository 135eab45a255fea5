#!/usr/bin/env bash
# The display the window tests start (lib/xvfb.sh) goes on unchanged when its
# last client leaves. An X server that resets itself then closes every
# connection still being opened: vord-window, started while a short-lived
# xdpyinfo or xdotool ends, finds "x11 not available" and shows no window.
# A reset clears the root window's properties, which is how it shows here.

source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
source "$here/lib/xvfb.sh"

x_start "$build"

xprop -root -f VORD_MARK 8s -set VORD_MARK kept || fail "cannot set a property on the root window"
mark=$(xprop -root VORD_MARK 2>&1)
[[ "$mark" == 'VORD_MARK(STRING) = "kept"' ]] ||
  fail "the display was reset when its last client left (the root window's property reads: $mark)"
kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb ended when its last client left"

echo "xvfb_display_test: ok"
