#!/bin/bash
# Links that lead outside: a data file named by a label must lie in the label's folder or below with
# every link followed (a linked file, a linked folder on the way); a label reached through a linked
# folder reads its data from the folder's real place. export --to makes its outputs below DIR without
# following a link planted there (a linked subfolder, an output name that is a link).
# $1 = keldan-cli, $2 = source directory.
set -u
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$2
tmp=$(mktemp -d /tmp/keldan-links-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export KELDAN_INI=$tmp/KELDAN.INI
fail=0
bad() {
    echo "FAIL: $*"
    fail=1
}
run() {
    local name=$1 want=$2
    shift 2
    timeout 20 "$@" >"$tmp/out" 2>"$tmp/err"
    local got=$?
    [ "$got" = "$want" ] || bad "$name: exit $got, wanted $want ($(head -c 300 "$tmp/err"))"
}
label() { # label FILE DATA-NAME
    printf 'PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = 10\r\n^IMAGE = ("%s", 1)\r\nOBJECT = IMAGE\r\nLINES = 10\r\nLINE_SAMPLES = 10\r\nSAMPLE_TYPE = UNSIGNED_INTEGER\r\nSAMPLE_BITS = 8\r\nEND_OBJECT = IMAGE\r\nEND\r\n' "$2" >"$1"
}
mkdir -p "$tmp/vol" "$tmp/secret_dir"
head -c 100 /dev/urandom >"$tmp/secret"
head -c 100 /dev/urandom >"$tmp/secret_dir/data.img"
head -c 100 /dev/urandom >"$tmp/vol/real.img"

# A linked data file and a linked folder that lead outside are refused, named, and nothing is dumped.
ln -s "$tmp/secret" "$tmp/vol/link.img"
ln -s "$tmp/secret_dir" "$tmp/vol/sub"
label "$tmp/vol/file_link.lbl" link.img
label "$tmp/vol/folder_link.lbl" sub/data.img
for l in file_link folder_link; do
    run "$l" 1 "$cli" info "$tmp/vol/$l.lbl" --values "$tmp/$l.npy"
    grep -q 'leads outside the label' "$tmp/err" || bad "$l: no message ($(cat "$tmp/err"))"
    [ ! -e "$tmp/$l.npy" ] || bad "$l: the target's bytes were written"
done
# The same for a PDS4 file_name that is a link.
mkdir "$tmp/p4"
cp "$src/samples/modern/pds4/float32.xml" "$tmp/p4/"
ln -s "$tmp/secret" "$tmp/p4/float32.img"
run "pds4 file link" 1 "$cli" info "$tmp/p4/float32.xml" --values "$tmp/p4.npy"
grep -q 'leads outside the label' "$tmp/err" || bad "pds4 file link: no message ($(cat "$tmp/err"))"

# A link that stays inside is read; so is a label whose folder is itself reached through a link.
ln -s real.img "$tmp/vol/inside.img"
label "$tmp/vol/inside.lbl" inside.img
run "link inside the folder" 0 "$cli" info "$tmp/vol/inside.lbl"
label "$tmp/vol/plain.lbl" real.img
ln -s "$tmp/vol" "$tmp/vol_link"
run "label through a linked folder" 0 "$cli" info "$tmp/vol_link/plain.lbl"

# export --to: a planted subfolder link and an output that is a link are refused; nothing outside changes.
mkdir -p "$tmp/in/sub" "$tmp/to/in" "$tmp/elsewhere"
cp "$src/samples/C2064910.IMQ" "$tmp/in/sub/"
cp "$src/samples/C2064910.IMQ" "$tmp/in/"
ln -s "$tmp/elsewhere" "$tmp/to/in/sub"
echo victim >"$tmp/elsewhere/victim"
ln -s "$tmp/elsewhere/victim" "$tmp/to/in/C2064910.IMQ.png"
run "export --to with planted links" 1 "$cli" export --to "$tmp/to" --overwrite --quiet "$tmp/in"
[ "$(ls -A "$tmp/elsewhere")" = victim ] || bad "export --to wrote outside DIR: $(ls -A "$tmp/elsewhere")"
[ "$(cat "$tmp/elsewhere/victim")" = victim ] || bad "export --to replaced a file outside DIR"
grep -q 'symbolic link' "$tmp/err" || bad "export --to: no message naming the link ($(cat "$tmp/err"))"
[ -L "$tmp/to/in/C2064910.IMQ.png" ] || bad "export --to replaced the planted link"

[ $fail -eq 0 ] && echo "all link checks passed"
exit $fail
