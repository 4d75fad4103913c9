#!/bin/bash
# A relative name whose whole form is longer than PATH_MAX (a deep working folder): the modern open says
# "File name too long" (not "No PDS3 label"), and walk from it lists nothing (not unrelated folders).
# $1 = keldan-cli, $2 = source directory.
set -u
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$2
tmp=$(mktemp -d /tmp/keldan-long-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export KELDAN_INI=$tmp/KELDAN.INI
fail=0
bad() {
    echo "FAIL: $*"
    fail=1
}
cd "$tmp" || exit 1
part=$(printf 'd%.0s' $(seq 200))
for _ in $(seq 22); do
    mkdir "$part" && cd "$part" || exit 1
done
cp "$src/samples/modern/pds3_1band.IMG" y.IMG
cp "$src/samples/C2064910.IMQ" x.IMQ
timeout 20 "$cli" info y.IMG >/dev/null 2>"$tmp/err"
[ $? -eq 1 ] || bad "info of a name too long did not fail"
grep -q 'File name too long' "$tmp/err" || bad "info: $(cat "$tmp/err")"
timeout 20 "$cli" walk x.IMQ --limit 5 >"$tmp/out" 2>"$tmp/err"
[ $? -eq 1 ] || bad "walk from a name too long did not fail"
[ ! -s "$tmp/out" ] || bad "walk listed: $(head -c 300 "$tmp/out")"
grep -q 'File name too long' "$tmp/err" || bad "walk: $(cat "$tmp/err")"
[ $fail -eq 0 ] && echo "all long-name checks passed"
exit $fail
