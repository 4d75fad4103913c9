#!/bin/bash
# keldan-cli against labels that claim far more than their files hold, pointers that wrap or lead
# outside the label's folder, and outputs that are the files being read. Every run has a time limit and,
# outside the sanitizers (whose shadow memory needs more address space), a limit on its address space,
# so a buffer sized by a claim fails the test instead of passing slowly.
# $1 = keldan-cli, $2 = source directory.
set -u
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tmp=$(mktemp -d /tmp/keldan-hostile-XXXXXX)
trap 'chmod -R u+rwx "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
export KELDAN_INI=$tmp/KELDAN.INI
fail=0
bad() {
    echo "FAIL: $*"
    fail=1
}
limit=""
ldd "$cli" 2>/dev/null | grep -Eq 'libasan|libtsan' || limit="ulimit -v 1000000;"
# run NAME WANTED-STATUS COMMAND...: the command's status within 30 s and 1 GB of address space; its
# stderr in $tmp/err, its stdout in $tmp/out.
run() {
    local name=$1 want=$2
    shift 2
    timeout 30 bash -c "$limit"' exec "$@"' - "$@" >"$tmp/out" 2>"$tmp/err"
    local got=$?
    [ "$got" = "$want" ] || bad "$name: exit $got, wanted $want ($(head -c 300 "$tmp/err"))"
}
# pds3 FILE LABEL-LINES...: an attached PDS3 label of 512 bytes, the image from byte 513.
pds3() {
    local f=$1
    shift
    {
        printf 'PDS_VERSION_ID = PDS3\r\n^IMAGE = 513 <BYTES>\r\nOBJECT = IMAGE\r\n'
        printf '%s\r\n' "$@"
        printf 'END_OBJECT = IMAGE\r\nEND\r\n'
    } >"$f"
    truncate -s 512 "$f"
}
size() { stat -c %s "$1" 2>/dev/null || echo 0; }

# 1. Claims far beyond the file.
# 1 x 1 samples in 2^31 - 1 bands, from a file of 600 bytes: the bands present are shown.
pds3 "$tmp/claims_bands_2e31.IMG" 'LINES = 1' 'LINE_SAMPLES = 1' 'BANDS = 2147483647' \
    'BAND_STORAGE_TYPE = BAND_SEQUENTIAL' 'SAMPLE_TYPE = UNSIGNED_INTEGER' 'SAMPLE_BITS = 8'
head -c 88 /dev/urandom >>"$tmp/claims_bands_2e31.IMG"
run "claims_bands_2e31" 0 "$cli" info "$tmp/claims_bands_2e31.IMG" --values "$tmp/bands.npy"
grep -q '88 of the 2147483647 bands' "$tmp/err" || bad "claims_bands_2e31: no message ($(cat "$tmp/err"))"
[ "$(size "$tmp/bands.npy")" -lt 1000 ] || bad "claims_bands_2e31: values of $(size "$tmp/bands.npy") bytes"

# A line prefix of 2^31 - 1 bytes (PDS3) and a VICAR record of as many: one line's span is read.
pds3 "$tmp/claims_prefix_2e31.IMG" 'LINES = 2' 'LINE_SAMPLES = 4' 'LINE_PREFIX_BYTES = 2147483647' \
    'SAMPLE_TYPE = UNSIGNED_INTEGER' 'SAMPLE_BITS = 8'
head -c 3000 /dev/urandom >>"$tmp/claims_prefix_2e31.IMG"
truncate -s 2147484200 "$tmp/claims_prefix_2e31.IMG" # sparse: the prefix and the first line
run "claims_prefix_2e31" 0 "$cli" info "$tmp/claims_prefix_2e31.IMG"
printf "LBLSIZE=100 FORMAT='BYTE' TYPE='IMAGE' ORG='BSQ' NL=2 NS=4 NB=1 RECSIZE=2147483647" >"$tmp/claims_recsize_2e31.VIC"
truncate -s 100 "$tmp/claims_recsize_2e31.VIC"
printf 'ABCD' >>"$tmp/claims_recsize_2e31.VIC"
run "claims_recsize_2e31" 0 "$cli" info "$tmp/claims_recsize_2e31.VIC"
grep -q '1 of 2 lines are missing' "$tmp/err" || bad "claims_recsize_2e31: no message ($(cat "$tmp/err"))"

# 32767 x 32767 32-bit reals in a few kilobytes: the lines present, told; never gigabytes of zeros.
pds3 "$tmp/claims_32767_real.IMG" 'LINES = 32767' 'LINE_SAMPLES = 32767' 'SAMPLE_TYPE = PC_REAL' 'SAMPLE_BITS = 32'
head -c 400000 /dev/zero >>"$tmp/claims_32767_real.IMG"
run "claims_32767_real" 0 "$cli" info "$tmp/claims_32767_real.IMG" --values "$tmp/real.npy"
grep -q '32764 of 32767 lines are missing' "$tmp/err" || bad "claims_32767_real: no message ($(cat "$tmp/err"))"
[ "$(size "$tmp/real.npy")" -eq $((128 + 3 * 32767 * 4)) ] || bad "claims_32767_real: values of $(size "$tmp/real.npy") bytes"

# A 3 MB frame relabelled 32767 x 32767 x 8 bands: band 1's lines present, never an 8 GB .npy.
pds3 "$tmp/claims_8_bands.IMG" 'LINES = 32767' 'LINE_SAMPLES = 32767' 'BANDS = 8' \
    'BAND_STORAGE_TYPE = BAND_SEQUENTIAL' 'SAMPLE_TYPE = UNSIGNED_INTEGER' 'SAMPLE_BITS = 8'
head -c 3000000 /dev/urandom >>"$tmp/claims_8_bands.IMG"
run "claims_8_bands" 0 "$cli" info "$tmp/claims_8_bands.IMG" --values "$tmp/bands8.npy"
grep -q '32676 of 32767 lines are missing.*band 1 of 8' "$tmp/err" || bad "claims_8_bands: no message ($(cat "$tmp/err"))"
[ "$(size "$tmp/bands8.npy")" -eq $((128 + 91 * 32767)) ] || bad "claims_8_bands: values of $(size "$tmp/bands8.npy") bytes"

# Not one line of the image: refused, and said so.
pds3 "$tmp/holds_no_line.IMG" 'LINES = 10' 'LINE_SAMPLES = 1000' 'SAMPLE_TYPE = UNSIGNED_INTEGER' 'SAMPLE_BITS = 8'
head -c 999 /dev/zero >>"$tmp/holds_no_line.IMG"
run "holds_no_line" 1 "$cli" info "$tmp/holds_no_line.IMG" --values "$tmp/none.npy"
grep -q 'holds not one line of the image' "$tmp/err" || bad "holds_no_line: no message ($(cat "$tmp/err"))"
[ ! -e "$tmp/none.npy" ] || bad "holds_no_line: values written"

# 13. Record 2^34 + 1 of 2^30 bytes wraps to byte 0 in 64 bits: refused, never the label read as pixels.
{
    printf 'PDS_VERSION_ID = PDS3\r\nRECORD_BYTES = 1073741824\r\n^IMAGE = 17179869185\r\nOBJECT = IMAGE\r\n'
    printf 'LINES = 4\r\nLINE_SAMPLES = 16\r\nSAMPLE_TYPE = UNSIGNED_INTEGER\r\nSAMPLE_BITS = 8\r\nEND_OBJECT = IMAGE\r\nEND\r\n'
} >"$tmp/pointer_wraps.IMG"
run "pointer_wraps" 1 "$cli" info "$tmp/pointer_wraps.IMG"
grep -q 'points past the end' "$tmp/err" || bad "pointer_wraps: no message ($(cat "$tmp/err"))"

# 8. An SFDU label without END (6 MB of label lines) is refused at the label cap, and said so.
{
    printf 'CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL\r\n'
    yes 'NOTE = "a label line that never ends the label"' | head -c 6000000
} >"$tmp/sfdu_label_no_end.IMG"
run "sfdu_label_no_end" 1 "$cli" info "$tmp/sfdu_label_no_end.IMG"
grep -q 'no END line within its first 4 MB' "$tmp/err" || bad "sfdu_label_no_end: no message ($(cat "$tmp/err"))"

# 4. A PDS4 label of 200 000 namespace declarations and as many elements is read in linear time (each
# element's namespace once searched every declaration: minutes), within the run's 30 s.
python3 - "$tmp/namespaces_2e5.xml" <<'PY'
import sys
n = 200000
with open(sys.argv[1], "w") as f:
    f.write('<Product_Observational xmlns="http://pds.nasa.gov/pds4/pds/v1"')
    for i in range(n):
        f.write(' xmlns:n%d="urn:n%d"' % (i, i))
    f.write('>')
    # Elements of a name the reader looks for, so that each one's namespace is asked.
    for i in range(n):
        f.write('<n%d:File_Area_Observational/>' % (n - 1))
    f.write('</Product_Observational>\n')
PY
run "namespaces_2e5" 1 "$cli" info "$tmp/namespaces_2e5.xml"
grep -q 'no image array' "$tmp/err" || bad "namespaces_2e5: no message ($(head -c 300 "$tmp/err"))"

[ $fail -eq 0 ] && echo "all hostile-claim checks passed"
exit $fail
