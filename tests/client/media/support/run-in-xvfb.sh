#!/bin/sh
# Runs a test program in an X server of its own (Xvfb on a free display)
# with Mesa's software renderer, never on the user's display. Listing the
# tests opens no window, so it runs without a server.
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=1 SDL_VIDEODRIVER=x11
here="$(cd "$(dirname "$0")" && pwd)"
# Leaks of the X and GL libraries are theirs, not ours.
export LSAN_OPTIONS="suppressions=$here/window-leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset WAYLAND_DISPLAY
for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
