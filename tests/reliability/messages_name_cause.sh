#!/bin/bash
# Messages that name their file and the true cause: a folder opened as an image, a full disk under
# info --json, a FIFO named by ^IMAGE; and a folder given twice to export --to is converted once.
# $1 = keldan-cli, $2 = source directory.
set -u
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$2
tmp=$(mktemp -d /tmp/keldan-msgs-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export KELDAN_INI=$tmp/KELDAN.INI
fail=0
bad() {
    echo "FAIL: $*"
    fail=1
}
mkdir "$tmp/folder.IMG"
timeout 20 "$cli" info "$tmp/folder.IMG" >/dev/null 2>"$tmp/err"
grep -qF "$tmp/folder.IMG: Is a directory" "$tmp/err" || bad "a folder: $(cat "$tmp/err")"

timeout 20 "$cli" info "$src/samples/C2064910.IMQ" --json >/dev/full 2>"$tmp/err"
[ $? -eq 1 ] || bad "a full disk under info --json did not fail"
grep -q 'No space left on device' "$tmp/err" || bad "a full disk: $(cat "$tmp/err")"

mkfifo "$tmp/DATA.IMG"
printf 'PDS_VERSION_ID = PDS3\r\n^IMAGE = "DATA.IMG"\r\nOBJECT = IMAGE\r\nLINES = 1\r\nLINE_SAMPLES = 1\r\nSAMPLE_TYPE = MSB_INTEGER\r\nSAMPLE_BITS = 8\r\nEND_OBJECT = IMAGE\r\nEND\r\n' >"$tmp/P.LBL"
timeout 20 "$cli" info "$tmp/P.LBL" >/dev/null 2>"$tmp/err"
grep -qF 'The data file DATA.IMG: Not a regular file (a FIFO)' "$tmp/err" || bad "a FIFO data file: $(cat "$tmp/err")"

mkdir "$tmp/vol"
cp "$src/samples/C2064910.IMQ" "$src/samples/F427A03.IMQ" "$tmp/vol/"
(cd "$tmp" && timeout 60 "$cli" export --to "$tmp/out" --jsonl --quiet vol ./vol "$tmp/vol/" >"$tmp/lines" 2>"$tmp/err")
[ $? -eq 0 ] || bad "a folder given twice: $(cat "$tmp/err")"
[ "$(wc -l <"$tmp/lines")" -eq 2 ] || bad "a folder given twice: $(wc -l <"$tmp/lines") files converted"
grep -q 'also the output of' "$tmp/err" && bad "a folder given twice: $(cat "$tmp/err")"

[ $fail -eq 0 ] && echo "all message checks passed"
exit $fail
