#!/usr/bin/env bash
# The image view's zoom keys and Ctrl+wheel on a real X server with a window manager, at scales 1, 1.5
# and 2: runs the X-only cases of the ui tests there.
# $1 = test_ui. Exit 77 (skipped) without Xvfb or xdotool.
set -u
test_ui=$1
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool missing: skipped"; exit 77; }

tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { echo "Xvfb did not start: skipped"; exit 77; }
export DISPLAY=:$(cat "$tmp/display")
unset WAYLAND_DISPLAY
if command -v openbox >/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
    sleep 1 # the manager announces itself before it manages new windows
fi
export KELDAN_INI=$tmp/KELDAN.INI
export XDG_RUNTIME_DIR=$tmp
# Under the leak checker: the X platform's D-Bus library keeps a buffer to the end; that one is not ours.
echo 'leak:libdbus-1.so' >"$tmp/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$tmp/lsan.supp"

failures=0
for scale in 1 1.5 2; do
    : >"$KELDAN_INI"
    if ! QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale "$test_ui" --gtest_filter='XZoomTest.*:XDesktopTest.*' >"$tmp/out" 2>&1 ||
        grep -q '^\[  SKIPPED \]' "$tmp/out"; then
        echo "FAIL at scale $scale:"
        grep -vE 'propagateSizeHints|^$' "$tmp/out" | tail -30
        failures=$((failures + 1))
    fi
done
if [ $failures -eq 0 ]; then
    echo "xvfb_view: all checks passed"
    exit 0
fi
exit 1
