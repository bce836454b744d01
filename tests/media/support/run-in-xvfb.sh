#!/bin/sh
# Runs a test program in an X server of its own with Mesa's software
# renderer, never on the user's display. Listing the tests opens no window,
# so it runs without a server.
#
#   run-in-xvfb.sh [--screen=WIDTHxHEIGHTxDEPTH] program [arguments]
#
# The screen is 1024x768x24 unless given. The server picks its own free
# display number (-displayfd), so that suites started side by side never
# share one.
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=1 SDL_VIDEODRIVER=x11
here="$(cd "$(dirname "$0")" && pwd)"
# Leaks of the X and GL libraries are theirs, not ours.
export LSAN_OPTIONS="suppressions=$here/window-leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset WAYLAND_DISPLAY
screen=1024x768x24
case "$1" in
    --screen=*) screen="${1#--screen=}"; shift ;;
esac
for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done

display_file="$(mktemp)"
# -noreset: by default the server resets when its last client leaves, and a
# program connecting during the reset (after a tool such as xdotool or a
# window closed and reopened) is refused.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -f "$display_file"' EXIT
trap 'exit 130' INT TERM
# The server writes its display number once it accepts connections; the
# bound is only for a server that hangs, so a loaded machine never meets it.
tries=0
while [ ! -s "$display_file" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 1200 ] || ! kill -0 $server 2>/dev/null; then
        echo "run-in-xvfb.sh: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.05
done
# Under the address sanitizer, the GL driver is loaded at start-up so that its
# thread-local storage is static: the leak checker misreads the dynamic blocks
# that loading it later makes, and crashes at exit when one happens to start
# 16 bytes into a page.
preload=""
asan="$(ldd "$1" 2>/dev/null | awk '/libasan\.so/ {print $3; exit}')"
driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
if [ -n "$asan" ] && [ -e "$driver" ]; then preload="$asan $driver"; fi
DISPLAY=":$(head -n 1 "$display_file")" LD_PRELOAD="$preload${LD_PRELOAD:+ $LD_PRELOAD}" "$@"
