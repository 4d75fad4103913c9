#!/bin/bash
# keldan-cli against hostile destinations and inputs: a full disk (a small file-size limit), FIFOs,
# devices, links, read-only and private files, standard output that cannot be written, and names with
# line feeds. Nothing may hang (every run has a time limit), and nothing the run did not make may go.
# $1 = keldan-cli, $2 = source directory.
set -u
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$2
tmp=$(mktemp -d /tmp/keldan-reliab-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export KELDAN_INI=$tmp/KELDAN.INI
fail=0
bad() {
    echo "FAIL: $*"
    fail=1
}
# run NAME WANTED-STATUS COMMAND...: the command's status within 20 s; its stderr kept in $tmp/err.
run() {
    local name=$1 want=$2
    shift 2
    timeout 20 "$@" 2>"$tmp/err"
    local got=$?
    [ "$got" = "$want" ] || bad "$name: exit $got, wanted $want ($(head -c 300 "$tmp/err"))"
}
img=$tmp/C2064910.IMQ
cp "$src/samples/C2064910.IMQ" "$img"
in=$tmp/in
mkdir "$in"

# A full disk during the write leaves the user's earlier file as it was, with no temporary file.
for out in old.pgm old.bmp old.png; do
    opt=(export "$img" "$in/$out")
    [ "$out" = old.pgm ] && opt=(info "$img" --pixels "$in/$out")
    echo "earlier contents" >"$in/$out"
    run "$out on a full disk" 1 bash -c 'ulimit -f 8; exec "$@" >/dev/null' - "$cli" "${opt[@]}"
    [ "$(cat "$in/$out")" = "earlier contents" ] || bad "$out: the earlier file was lost"
    grep -q . "$tmp/err" || bad "$out: no message on a full disk"
done
[ "$(ls -A "$in" | tr '\n' ' ')" = "old.bmp old.pgm old.png " ] || bad "files left behind: $(ls -A "$in")"

# Samples of 16 bits go the same way; a link is written through and the target keeps its mode.
mkdir "$in/real"
echo old >"$in/real/target.pgm"
chmod 0600 "$in/real/target.pgm"
ln -s real/target.pgm "$in/link.pgm"
run "pixels through a link" 0 "$cli" info "$img" --pixels "$in/link.pgm" >/dev/null
[ -L "$in/link.pgm" ] || bad "the link was replaced"
[ "$(head -c 2 "$in/real/target.pgm")" = P5 ] || bad "the link's target was not written"
[ "$(stat -c %a "$in/real/target.pgm")" = 600 ] || bad "a private output became $(stat -c %a "$in/real/target.pgm")"
cp "$in/real/target.pgm" "$tmp/want.pgm"
run "full disk through a link" 1 bash -c 'ulimit -f 8; exec "$@" >/dev/null' - "$cli" info "$img" --pixels "$in/link.pgm"
cmp -s "$in/real/target.pgm" "$tmp/want.pgm" || bad "a failed write through a link changed its target"
[ -L "$in/link.pgm" ] || bad "a failed write removed the link"

# A destination that is no regular file is refused before anything is written, and stays.
mkfifo "$in/fifo.pgm" "$in/fifo.png" "$in/fifo.bmp"
mkdir "$in/dir.bmp"
for c in "info $img --pixels $in/fifo.pgm" "export $img $in/fifo.png" "export $img $in/fifo.bmp"; do
    run "$c" 1 $cli $c
    grep -q "Not a regular file (a FIFO)" "$tmp/err" || bad "$c: no reason given: $(cat "$tmp/err")"
done
run "a directory as the bitmap" 1 "$cli" export "$img" "$in/dir.bmp"
grep -q "Is a directory" "$tmp/err" || bad "directory: no reason given: $(cat "$tmp/err")"
ln -s /dev/null "$in/null.pgm"
run "a device as the output" 1 "$cli" info "$img" --pixels "$in/null.pgm" >/dev/null
[ -p "$in/fifo.pgm" ] && [ -p "$in/fifo.png" ] && [ -d "$in/dir.bmp" ] && [ -c /dev/null ] ||
    bad "a destination of the wrong kind was removed"
echo kept >"$in/ro.png"
chmod 0444 "$in/ro.png"
run "a read-only output" 1 "$cli" export "$img" "$in/ro.png"
[ "$(cat "$in/ro.png")" = kept ] || bad "a read-only file was replaced"

# Inputs that are no regular files are refused at once, with the reason.
mkfifo "$tmp/X.IMG" "$tmp/P.PAL"
run "a FIFO as the image" 1 "$cli" info "$tmp/X.IMG"
grep -q "Not a regular file (a FIFO)" "$tmp/err" || bad "FIFO image: $(cat "$tmp/err")"
run "a FIFO as the palette" 1 "$cli" export "$img" "$tmp/p.bmp" --palette "$tmp/P.PAL"
grep -q "Not a regular file (a FIFO)" "$tmp/err" || bad "FIFO palette: $(cat "$tmp/err")"
mkdir "$tmp/det"
head -c 100 /dev/zero >"$tmp/det/Y.IMG"
mkfifo "$tmp/det/Y.LBL"
run "a FIFO as the detached label" 1 "$cli" info "$tmp/det/Y.IMG"
grep -q "Unsupported file format" "$tmp/err" || bad "FIFO label: $(cat "$tmp/err")"
# A label that points at a FIFO as its data file.
mkfifo "$tmp/det/DATA.IMG"
printf 'PDS_VERSION_ID = PDS3\r\n^IMAGE = "DATA.IMG"\r\nOBJECT = IMAGE\r\nLINES = 1\r\nLINE_SAMPLES = 1\r\nSAMPLE_TYPE = MSB_INTEGER\r\nSAMPLE_BITS = 8\r\nEND_OBJECT = IMAGE\r\nEND\r\n' >"$tmp/det/P.LBL"
run "a FIFO as the data file" 1 "$cli" info "$tmp/det/P.LBL"
grep -Eq "Not a regular file \(a FIFO\)|is missing" "$tmp/err" || bad "FIFO data file: $(cat "$tmp/err")"
# A FIFO named like the PDS4 label of a data file, and one opened as the label itself.
head -c 100 /dev/zero >"$tmp/det/Z.img"
mkfifo "$tmp/det/Z.xml"
run "a FIFO as the PDS4 label beside a data file" 1 "$cli" info "$tmp/det/Z.img"
run "a FIFO opened as a PDS4 label" 1 "$cli" info "$tmp/det/Z.xml"
grep -q "Not a regular file (a FIFO)" "$tmp/err" || bad "FIFO PDS4 label: $(cat "$tmp/err")"

# Names with line feeds, tabs and backslashes: one line per name, escaped; -0 and --json exact.
w=$tmp/walk
mkdir "$w"
touch "$w/A.IMG" "$w/B"$'\n'"C.IMG" "$w/D"$'\t'"\\E.IMG" "$w/F"$'\x01'".IMG"
got=$(timeout 20 "$cli" walk "$w/A.IMG" --top "$tmp")
want="$w/B\\nC.IMG
$w/D\\t\\\\E.IMG
$w/F\\x01.IMG"
[ "$got" = "$want" ] || bad "escaped walk: $got"
timeout 20 "$cli" walk "$w/A.IMG" --top "$tmp" -0 >"$tmp/nul"
printf '%s\0' "$w/B"$'\n'"C.IMG" "$w/D"$'\t'"\\E.IMG" "$w/F"$'\x01'".IMG" | cmp -s - "$tmp/nul" || bad "walk -0"
timeout 20 "$cli" walk "$w/A.IMG" --top "$tmp" --json >"$tmp/json"
python3 -c '
import json, sys
names = json.load(open(sys.argv[1]))
want = [sys.argv[2] + n for n in ["/B\nC.IMG", "/D\t\\E.IMG", "/F\x01.IMG"]]
assert names == want, names' "$tmp/json" "$w" || bad "walk --json"
# The escaping can be undone.
printf '%s\n' "$got" | python3 -c '
import sys, re
names = [re.sub(r"\\(\\|n|t|x[0-9a-f]{2})", lambda m: {"\\": "\\", "n": "\n", "t": "\t"}.get(m.group(1)) or chr(int(m.group(1)[1:], 16)), l.rstrip("\n")) for l in sys.stdin]
assert names == [sys.argv[1] + n for n in ["/B\nC.IMG", "/D\t\\E.IMG", "/F\x01.IMG"]], names' "$w" || bad "unescaping"
# Standard output that cannot be written is a failed run, in every mode.
for c in "info $img" "info $img --json" "walk $w/A.IMG --top $tmp" "walk $w/A.IMG --top $tmp --json" "--help"; do
    run "$c > /dev/full" 1 bash -c 'exec "$@" >/dev/full' - $cli $c
    grep -q "cannot write" "$tmp/err" || bad "$c > /dev/full: no message"
done

exit $fail
