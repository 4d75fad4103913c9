#!/usr/bin/env bash
# The viewer program end to end: keldan --grab on the offscreen platform (exit codes, messages on
# stderr, the PNG) and the start without a display.
# $1 = keldan, $2 = source directory.
set -u
keldan=$1
samples=$2/samples
failures=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
err=$tmp/err

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A profile of its own, with both tool windows shown.
export KELDAN_INI=$tmp/KELDAN.INI
printf '[Control]\nLabelDialog=TRUE\nBrightDialog=TRUE\n' >"$KELDAN_INI"

grab() {
    QT_QPA_PLATFORM=offscreen "$keldan" --grab "$@" 2>"$err"
}

# png_size FILE: "WIDTH HEIGHT" from the PNG's header, nothing when FILE is no PNG.
png_size() {
    [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = "89504e470d0a1a0a" ] || return
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

grab "$tmp/one.png" "$samples/C2064910.IMQ" || fail "C2064910.IMQ exit $?"
read -r w h <<<"$(png_size "$tmp/one.png")"
[ "${w:-0}" -gt 300 ] && [ "${h:-0}" -gt 300 ] || fail "one.png is no picture of the window: '${w:-} ${h:-}'"
grep -q '^keldan:' "$err" && fail "C2064910.IMQ reported: $(cat "$err")"

grab "$tmp/two.png" "$samples/C2064910.IMQ" "$samples/F427A03.IMQ" || fail "two files exit $?"
[ -n "$(png_size "$tmp/two.png")" ] || fail "two.png missing"

grab "$tmp/missing.png" "$samples/nothere.IMQ"
rc=$?
[ $rc -eq 1 ] || fail "missing file exit $rc"
grep -qF "keldan: $samples/nothere.IMQ Cannot find this file." "$err" || fail "missing file message: $(cat "$err")"
[ -e "$tmp/missing.png" ] && fail "missing file wrote a PNG"

grab "$tmp/ff17.png" "$samples/ff17_cropped.img"
rc=$?
[ $rc -eq 1 ] || fail "ff17_cropped.img exit $rc"
grep -qxF "keldan: Unexpected End Of File" "$err" || fail "ff17_cropped.img message: $(cat "$err")"
grep -qF "keldan: An unexpected error occurred while reading $samples/ff17_cropped.img." "$err" ||
    fail "ff17_cropped.img read-failure message: $(cat "$err")"

grab "$tmp/no/dir/out.png" "$samples/C2064910.IMQ"
rc=$?
[ $rc -eq 1 ] || fail "unwritable OUT exit $rc"
grep -qF "keldan: cannot write $tmp/no/dir/out.png." "$err" || fail "unwritable OUT message: $(cat "$err")"

# The run saved none of the frame's settings.
grep -q '^\[Placement\]' "$KELDAN_INI" && fail "the grab run wrote the placement"

# No display: a clear message that points to keldan-cli and --grab, and no attempt to start.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$keldan" "$samples/C2064910.IMQ" 2>"$err"
rc=$?
[ $rc -eq 1 ] || fail "no display exit $rc"
grep -qF "No display found" "$err" || fail "no display message: $(cat "$err")"
grep -qF "keldan-cli info" "$err" || fail "no display message names no keldan-cli: $(cat "$err")"
grep -qF "QT_QPA_PLATFORM=offscreen keldan --grab" "$err" || fail "no display message names no --grab: $(cat "$err")"

# The usage and the version need no display; an unknown option shows the usage and ends with 2.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$keldan" --help 2>"$err")
rc=$?
[ $rc -eq 0 ] || fail "--help exit $rc: $(cat "$err")"
grep -q '^Usage: keldan \[FILE\.\.\.\]' <<<"$out" || fail "--help prints no usage: $out"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$keldan" --version 2>"$err")
rc=$?
[ $rc -eq 0 ] || fail "--version exit $rc: $(cat "$err")"
[ "$out" = "KELDAN 2.0" ] || fail "--version prints '$out'"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$keldan" --bogus "$samples/C2064910.IMQ" >/dev/null 2>"$err"
rc=$?
[ $rc -eq 2 ] || fail "unknown option exit $rc"
grep -qF "keldan: unknown option --bogus" "$err" || fail "unknown option message: $(cat "$err")"
grep -q '^Usage: keldan' "$err" || fail "unknown option shows no usage: $(cat "$err")"

if [ $failures -eq 0 ]; then
    echo "grab: all checks passed"
    exit 0
fi
echo "grab: $failures check(s) failed"
exit 1
