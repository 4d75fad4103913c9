#!/usr/bin/env bash
# The viewer on a real X server with a window manager, as a desktop runs it: start-up with a file on
# the command line at several device-pixel ratios (QT_SCALE_FACTOR and a 192-dpi X resource), the
# desktop entry's "-e FILE" (alone and handed to a running viewer), and --grab on X.
# $1 = keldan, $2 = source directory. Exit 77 (skipped) without Xvfb.
set -u
keldan=$1
samples=$2/samples
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool missing: skipped"; exit 77; }

failures=0
tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A display of its own, its number chosen by the server.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { echo "Xvfb did not start: skipped"; exit 77; }
export DISPLAY=:$(cat "$tmp/display")
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR
if command -v openbox >/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
    sleep 1 # the manager announces itself before it manages new windows
fi

export KELDAN_INI=$tmp/KELDAN.INI
export XDG_RUNTIME_DIR=$tmp
printf '[Control]\nLabelDialog=TRUE\nBrightDialog=TRUE\n' >"$KELDAN_INI"

# wait_title PATTERN: the id of the first visible window whose title matches, within 20 s.
wait_title() {
    local w
    for _ in $(seq 200); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}

# run_viewer LABEL ARGS...: starts the viewer, waits for the file's window and its drawing, and checks
# that it is still running; leaves its pid in $viewer.
run_viewer() {
    local label=$1
    shift
    "$@" 2>"$tmp/err" &
    viewer=$!
    pids+=("$viewer")
    if ! wait_title 'C2064910\.IMQ' >/dev/null; then
        fail "$label: no window shows C2064910.IMQ: $(cat "$tmp/err")"
        for w in $(xdotool search --name . 2>/dev/null); do echo "  window: $(xdotool getwindowname "$w")"; done
        return 1
    fi
    sleep 1
    kill -0 "$viewer" 2>/dev/null || { fail "$label: the viewer ended: $(cat "$tmp/err")"; return 1; }
    return 0
}

stop_viewer() {
    kill "$viewer" 2>/dev/null
    wait "$viewer" 2>/dev/null
}

for scale in 1 1.25 1.5 2; do
    run_viewer "QT_SCALE_FACTOR=$scale" env QT_SCALE_FACTOR="$scale" "$keldan" "$samples/C2064910.IMQ"
    stop_viewer
done

# The shell's open request with no viewer running: this one opens the file; a second request goes to
# it, and the second program ends at once.
if run_viewer "-e" env QT_SCALE_FACTOR=2 "$keldan" -e "$samples/C2064910.IMQ"; then
    QT_SCALE_FACTOR=2 timeout 20 "$keldan" -e "$samples/F427A03.IMQ" 2>"$tmp/err2"
    rc=$?
    [ $rc -eq 0 ] || fail "-e to the running viewer: exit $rc $(cat "$tmp/err2")"
    wait_title 'F427A03\.IMQ' >/dev/null || fail "-e to the running viewer: F427A03.IMQ not shown"
    kill -0 "$viewer" 2>/dev/null || fail "-e: the running viewer ended"
fi
stop_viewer

QT_SCALE_FACTOR=2 timeout 30 "$keldan" --grab "$tmp/grab.png" "$samples/C2064910.IMQ" 2>"$tmp/err"
rc=$?
[ $rc -eq 0 ] || fail "--grab at scale 2 on X: exit $rc $(cat "$tmp/err")"
[ -s "$tmp/grab.png" ] || fail "--grab at scale 2 on X wrote no picture"

# A 192-dpi desktop sets no variable: Qt scales from the X resource.
if command -v xrdb >/dev/null; then
    echo 'Xft.dpi: 192' | xrdb -merge
    run_viewer "Xft.dpi 192" "$keldan" "$samples/C2064910.IMQ"
    stop_viewer
    timeout 30 "$keldan" --grab "$tmp/grab192.png" "$samples/C2064910.IMQ" 2>"$tmp/err"
    rc=$?
    [ $rc -eq 0 ] || fail "--grab at 192 dpi: exit $rc $(cat "$tmp/err")"
fi

if [ $failures -eq 0 ]; then
    echo "xvfb: all checks passed"
    exit 0
fi
echo "xvfb: $failures check(s) failed"
exit 1
