#!/usr/bin/env bash
# The viewer on a real X server with a window manager, as a desktop runs it: start-up with a file on
# the command line at several device-pixel ratios (QT_SCALE_FACTOR and a 192-dpi X resource), the
# desktop entry's "-e FILE" (alone and handed to a running viewer), and --grab on X.
# $1 = keldan, $2 = source directory. Exit 77 (skipped) without Xvfb.
set -u
keldan=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
samples=$2/samples
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }
for tool in xdotool xprop xwininfo; do
    command -v $tool >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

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
# A high-density screen's size, as a 2x desktop has it.
sw=2880
sh=1800
Xvfb -displayfd 3 -screen 0 ${sw}x${sh}x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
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

# Under LeakSanitizer: the desktop's D-Bus library keeps a buffer past the end of the program.
printf 'leak:libdbus-1.so\n' >"$tmp/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$tmp/lsan.supp"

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

# geom WINDOW: "X Y WIDTH HEIGHT" of the window's own area, in screen pixels.
geom() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}
# win TITLE: the visible window with exactly this title.
win() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1
}
# above LOWER UPPER: UPPER stands above LOWER in the window manager's stacking order.
above() {
    local list i lo=-1 up=-1
    # The manager sets the list once it manages a window; on a slow machine it may not be there yet.
    for _ in $(seq 50); do
        list=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -o '0x[0-9a-fA-F]*')
        [ -n "$list" ] && break
        sleep 0.1
    done
    i=0
    for id in $list; do
        [ $((id)) -eq "$1" ] && lo=$i
        [ $((id)) -eq "$2" ] && up=$i
        i=$((i + 1))
    done
    [ $lo -ge 0 ] && [ $up -gt $lo ]
}
# check_tools LABEL: both tool windows above the frame, inside its area below its title bar, side by
# side without covering each other.
check_tools() {
    local main info bright
    main=$(win 'C2064910\.IMQ — samples — KELDAN')
    info=$(win 'Image Info')
    bright=$(win 'Brightness/Contrast')
    if [ -z "$main" ] || [ -z "$info" ] || [ -z "$bright" ]; then
        fail "$1: windows missing (frame '$main', Image Info '$info', Brightness/Contrast '$bright')"
        return
    fi
    above "$main" "$info" || fail "$1: Image Info is behind the main window"
    above "$main" "$bright" || fail "$1: Brightness/Contrast is behind the main window"
    read -r mx my mw mh <<<"$(geom "$main")"
    read -r ix iy iw ih <<<"$(geom "$info")"
    read -r bx by bw bh <<<"$(geom "$bright")"
    for t in "Image Info:$ix:$iy:$iw:$ih" "Brightness/Contrast:$bx:$by:$bw:$bh"; do
        IFS=: read -r name x y w h <<<"$t"
        # The tool window's title bar (about as tall as the frame's) lies below the frame's top too.
        [ "$x" -ge "$mx" ] && [ $((x + w)) -le $((mx + mw)) ] && [ $((y + h)) -le $((my + mh)) ] &&
            [ "$y" -ge $((my + 40)) ] || fail "$1: $name at $x,$y ${w}x$h is not inside the frame's workspace $mx,$my ${mw}x$mh"
    done
    [ $((ix + iw)) -le "$bx" ] || [ $((bx + bw)) -le "$ix" ] || [ $((iy + ih)) -le "$by" ] || [ $((by + bh)) -le "$iy" ] ||
        fail "$1: the tool windows cover each other"
    info_height=$ih
}

declare -A info_heights
for scale in 1 1.25 1.5 2; do
    if run_viewer "QT_SCALE_FACTOR=$scale" env QT_SCALE_FACTOR="$scale" "$keldan" "$samples/C2064910.IMQ"; then
        check_tools "scale $scale"
        info_heights[$scale]=$info_height
        if [ "$scale" = 1 ]; then
            # The keys the View menu names: Alt+B hides and shows Brightness/Contrast.
            xdotool windowactivate --sync "$(win 'C2064910\.IMQ — samples — KELDAN')" key alt+b
            sleep 0.5
            [ -z "$(win 'Brightness/Contrast')" ] || fail "Alt+B leaves Brightness/Contrast shown"
            xdotool key alt+b
            sleep 0.5
            [ -n "$(win 'Brightness/Contrast')" ] || fail "Alt+B does not show Brightness/Contrast again"
        fi
    fi
    stop_viewer
done

# File Open: the Image Info window fits the file's summary as it does for the command line's file, and
# the tool windows stay above the frame once the dialog has closed. Minimised, the frame takes them
# along.
for scale in 1 2; do
    QT_SCALE_FACTOR=$scale "$keldan" 2>"$tmp/err" &
    viewer=$!
    pids+=("$viewer")
    main=$(wait_title '^KELDAN$') || { fail "scale $scale: no empty main window"; stop_viewer; continue; }
    sleep 0.5
    xdotool windowactivate --sync "$main" key ctrl+o
    wait_title '^File Open$' >/dev/null || { fail "scale $scale: File Open did not open"; stop_viewer; continue; }
    sleep 0.5
    xdotool type "$(cd "$samples" && pwd)/C2064910.IMQ"
    xdotool key Return
    if wait_title 'C2064910\.IMQ — samples — KELDAN' >/dev/null; then
        sleep 1
        check_tools "scale $scale after File Open"
        [ "$info_height" = "${info_heights[$scale]:-}" ] ||
            fail "scale $scale: Image Info is $info_height high after File Open, ${info_heights[$scale]:-?} from the command line"
        main=$(win 'C2064910\.IMQ — samples — KELDAN')
        xdotool windowminimize --sync "$main"
        sleep 0.5
        [ -z "$(win 'Image Info')" ] || fail "scale $scale: Image Info stays on the screen with the frame minimised"
    else
        fail "scale $scale: File Open opened no file"
    fi
    stop_viewer
done

# A placement saved on a larger screen comes back on this one.
printf '[Placement]\nMaximized=FALSE\nMinimized=FALSE\nLeft=2500\nTop=100\nRight=4100\nBottom=1900\n' >>"$KELDAN_INI"
if run_viewer "placement off the screen" env QT_SCALE_FACTOR=2 "$keldan" "$samples/C2064910.IMQ"; then
    read -r mx my mw mh <<<"$(geom "$(win 'C2064910\.IMQ — samples — KELDAN')")"
    [ "$mx" -ge 0 ] && [ "$my" -ge 0 ] && [ $((mx + mw)) -le $sw ] && [ $((my + mh)) -le $sh ] ||
        fail "saved placement off the screen: the frame is at $mx,$my ${mw}x$mh"
fi
stop_viewer
printf '[Control]\nLabelDialog=TRUE\nBrightDialog=TRUE\n' >"$KELDAN_INI"

# The shell's open request with no viewer running: this one opens the file; a second request goes to
# it, and the second program ends at once.
if run_viewer "-e" env QT_SCALE_FACTOR=2 "$keldan" -e "$samples/C2064910.IMQ"; then
    (cd "$samples" && QT_SCALE_FACTOR=2 timeout 20 "$keldan" -e F427A03.IMQ C2064910.IMG 2>"$tmp/err2")
    rc=$?
    [ $rc -eq 0 ] || fail "-e to the running viewer: exit $rc $(cat "$tmp/err2")"
    wait_title '^C2064910\.IMG — samples — KELDAN$' >/dev/null || fail "-e to the running viewer: C2064910.IMG not shown"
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
