#!/usr/bin/env bash
# keldan-cli info on the real samples: what it tells, its JSON, and how it fails.
# $1 = keldan-cli, $2 = source directory.
set -u
cli=$1
samples=$2/samples
failures=0
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect_line FILE TEXT: FILE holds TEXT as a whole line.
expect_line() {
    grep -qxF -- "$2" "$1" || fail "missing line '$2' in $(head -c 2000 "$1")"
}

"$cli" info "$samples/C2064910.IMQ" >"$out" 2>"$err" || fail "C2064910.IMQ exit $?"
expect_line "$out" "document class:    CPDSCmprsDoc"
expect_line "$out" "size:              800 lines x 800 samples"
expect_line "$out" "product:           1 (Voyager)"
expect_line "$out" "object records:    image histogram 55, encoding histogram 57, engineering table 60, line header table 0, image 61"
expect_line "$out" "histogram:         file"
[ -s "$err" ] && fail "C2064910.IMQ wrote to stderr: $(cat "$err")"

"$cli" info "$samples/FF17.IMG" --label >"$out" 2>"$err" || fail "FF17.IMG exit $?"
expect_line "$out" "document class:    CPDSImgDoc"
expect_line "$out" "size:              1 lines x 1024 samples"
expect_line "$out" "product:           6 (Magellan MIDR)"
expect_line "$out" "line:              prefix 0, data 1024, suffix 0 bytes"
expect_line "$out" "histogram:         counted"
expect_line "$out" "  MAP_SCALE = 75 <M/PIXEL>"

"$cli" info "$samples/F427A03.IMQ" --json >"$out" 2>"$err" || fail "F427A03.IMQ --json exit $?"
expect_line "$out" '  "document_class": "CPDSCmprsDoc",'
expect_line "$out" '  "lines": 1056,'
expect_line "$out" '  "line_samples": 1204,'
expect_line "$out" '  "record_bytes": 1946,'
expect_line "$out" '    "line_header_table": 65,'
expect_line "$out" '  "histogram": "file"'
grep -q '"label"' "$out" && fail "label entries without --label"

"$cli" info "$samples/C2064910.IMG" --json --label >"$out" 2>"$err" || fail "C2064910.IMG --json --label exit $?"
expect_line "$out" '      "keyword": "TARGET_NAME",'
expect_line "$out" '      "value": "EUROPA",'

# The cropped framelet's label never ends: the reader's message, then the read-failure message.
"$cli" info "$samples/ff17_cropped.img" >"$out" 2>"$err"
rc=$?
[ "$rc" -eq 1 ] || fail "ff17_cropped.img exit $rc, expected 1"
expect_line "$err" "keldan-cli: Unexpected End Of File"
expect_line "$err" "keldan-cli: An unexpected error occured while reading $samples/ff17_cropped.img."
[ -s "$out" ] && fail "ff17_cropped.img wrote to stdout"

"$cli" info "$samples/NO_SUCH.IMG" >"$out" 2>"$err"
rc=$?
[ "$rc" -eq 1 ] || fail "missing file exit $rc, expected 1"
grep -qF "Cannot find this file." "$err" || fail "missing file message: $(cat "$err")"

"$cli" info >"$out" 2>"$err"
rc=$?
[ "$rc" -eq 2 ] || fail "no file exit $rc, expected 2"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "info: all checks passed"
