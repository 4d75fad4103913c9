#!/bin/bash
# keldan-cli walk: the files Next and Previous would try, in a real tree made in a temporary folder.
# $1 = keldan-cli, $2 = source directory.
set -u
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$2
tmp=$(mktemp -d /tmp/keldan-walk-XXXXXX)
trap 'chmod -R u+rwx "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
fail=0
check() { # name, expected, actual
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1"
        echo "--- expected"; echo "$2"
        echo "--- got"; echo "$3"
        fail=1
    fi
}

t=$tmp/tree
mkdir -p "$t/VG1/sub" "$t/VG2" "$t/empty/deeper" "$t/XMGN" "$t/.hidden" "$t/Z"
cp "$src/samples/C2064910.IMG" "$t/VG1/C2064910.IMG"
cp "$src/samples/FF17.IMG" "$t/XMGN/FF17.IMG"
cp "$src/samples/FF17.LBL" "$t/XMGN/FF17.LBL"
head -c 100 "$src/samples/C2064910.IMG" > "$t/VG1/C2064911.IMG" # damaged: listed like any other
cp "$src/samples/C2064910.IMG" "$t/VG1/c2064910.img"             # differs only in case
cp "$src/samples/C2064910.IMG" "$t/VG1/sub/A.img"
cp "$src/samples/C2064910.IMQ" "$t/VG2/C2064910.IMQ"             # another extension
cp "$src/samples/C2064910.IMG" "$t/.hidden/H.IMG"
cp "$src/samples/C2064910.IMG" "$t/VG1/.C2064912.IMG"
touch "$t/Z/last.IMG" "$t/Z/noext" "$t/noext2"
mkdir "$t/Z/dir.IMG"

forward="$t/VG1/c2064910.img
$t/VG1/C2064911.IMG
$t/VG1/sub/A.img
$t/XMGN/FF17.IMG
$t/Z/last.IMG"
check "forward" "$forward" "$("$cli" walk "$t/VG1/C2064910.IMG" --top "$t")"

backward="$t/XMGN/FF17.IMG
$t/VG1/sub/A.img
$t/VG1/C2064911.IMG
$t/VG1/c2064910.img
$t/VG1/C2064910.IMG"
check "backward is the exact reverse" "$backward" "$("$cli" walk "$t/Z/last.IMG" --back --top "$t")"

check "limit" "$t/VG1/c2064910.img
$t/VG1/C2064911.IMG" "$("$cli" walk "$t/VG1/C2064910.IMG" --top "$t" --limit 2)"
check "only the same extension" "" "$("$cli" walk "$t/VG2/C2064910.IMQ" --top "$t")"
check "files without an extension" "$t/Z/noext" "$("$cli" walk "$t/noext2" --top "$t")"
check "end of the walk" "" "$("$cli" walk "$t/Z/last.IMG" --top "$t")"
check "walk top from the environment" "$t/Z/last.IMG" "$(KELDAN_WALK_TOP=$t "$cli" walk "$t/XMGN/FF17.IMG")"
# A file that is gone: Next starts with the first file of its directory.
check "vanished current file" "$t/VG1/C2064910.IMG" "$("$cli" walk "$t/VG1/GONE.IMG" --top "$t" --limit 1)"
# Relative paths are taken from the working directory.
check "relative path" "$t/VG1/sub/A.img" "$(cd "$t/VG1" && "$cli" walk C2064911.IMG --top .. --limit 1)"

if [ "$(id -u)" != 0 ]; then
    mkdir -p "$t/VG1/sub/locked/in"
    touch "$t/VG1/sub/locked/x.IMG"
    chmod 000 "$t/VG1/sub/locked"
    check "unreadable directory counts as empty" "$forward" "$("$cli" walk "$t/VG1/C2064910.IMG" --top "$t")"
    chmod 755 "$t/VG1/sub/locked"
fi

for args in "" "--limit" "$t/VG1/C2064910.IMG --limit 0" "$t/VG1/C2064910.IMG --limit x" \
    "$t/VG1/C2064910.IMG --bogus" "$t/VG1/C2064910.IMG --top $t/VG2"; do
    # shellcheck disable=SC2086
    "$cli" walk $args >/dev/null 2>&1
    rc=$?
    check "usage error for '$args'" 2 "$rc"
done

exit $fail
