#!/usr/bin/env bash
# keldan-cli against GDAL on files made here: VICAR band-interleaved-by-pixel (a record per pixel) and
# a label written `LBLSIZE = `, read to the same values as GDAL reads; VICAR files with BASIC and
# BASIC2 compressed records (written by GDAL) refused with a message naming COMPRESS.
# Args: $1 keldan-cli, $2 source dir.
set -u
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KELDAN_INI=$work/KELDAN.INI
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
if ! command -v gdal_translate >/dev/null; then
    echo "gdal_translate is not installed: the GDAL comparisons are skipped"
    exit 0
fi

# The values of a --values .npy file (every band in order) as raw bytes.
npy_payload() {
    python3 -c '
import sys
b = open(sys.argv[1], "rb").read()
n = int.from_bytes(b[8:10], "little")
sys.stdout.buffer.write(b[10 + n:])' "$1"
}

# VICAR BIP: NB = N1 = 2 bands per record, NS x NL records; one with `LBLSIZE = ` and tight records,
# one with a 2-byte binary prefix and padding in each pixel's record (not read by GDAL: its values
# are checked against the numbers written).
python3 - "$work" <<'PY'
import struct, sys
w = sys.argv[1]
def vic(name, items, data, head="LBLSIZE=%d"):
    size = 200
    text = (head % size + "  " + "  ".join(items)).ljust(size)
    open(w + "/" + name, "wb").write(text.encode() + data)
def value(b, l, s):
    return 100 * b + 10 * l + s
common = ["TYPE='IMAGE'", "FORMAT='HALF'", "ORG='BIP'", "NL=2", "NS=3", "NB=2", "N1=2", "N2=3", "N3=2",
          "INTFMT='LOW'"]
tight = b"".join(struct.pack("<2h", value(0, l, s), value(1, l, s)) for l in range(2) for s in range(3))
vic("bip.vic", common + ["RECSIZE=4"], tight, head="LBLSIZE = %d")
padded = b"".join(b"\xAA\xBB" + struct.pack("<2h", value(0, l, s), value(1, l, s)) + b"\xCC\xDD"
                  for l in range(2) for s in range(3))
vic("bip_nbb.vic", common + ["RECSIZE=8", "NBB=2"], padded)
open(w + "/bip_expected.raw", "wb").write(
    b"".join(struct.pack("<h", value(b, l, s)) for b in range(2) for l in range(2) for s in range(3)))
PY
gdal_translate -q -of ENVI -co INTERLEAVE=BSQ "$work/bip.vic" "$work/bip_gdal.raw" || fail "GDAL did not read bip.vic"
cmp -s "$work/bip_gdal.raw" "$work/bip_expected.raw" || fail "GDAL reads bip.vic otherwise than written"
for f in bip bip_nbb; do
    if ! "$cli" info "$work/$f.vic" --json --values "$work/$f.npy" >"$work/$f.json"; then
        fail "$f.vic did not open: $(head -c 300 "$work/$f.json")"
        continue
    fi
    npy_payload "$work/$f.npy" | cmp -s - "$work/bip_expected.raw" || fail "$f.vic: --values differ from GDAL's"
    python3 - "$work/$f.json" <<'PY' || fail "$f.vic: data member"
import json, sys
d = json.load(open(sys.argv[1]))["data"]
assert d["format"] == "vicar" and d["band_storage"] == "bip" and d["bands"] == 2, d
assert d["lines"] == 2 and d["line_samples"] == 3, d
PY
done

# BASIC and BASIC2 compression, byte and int16: refused, COMPRESS named, nothing written.
printf 'P5\n20 20\n255\n' >"$work/b.pgm"
head -c 400 /dev/urandom >>"$work/b.pgm"
gdal_translate -q -ot Int16 "$work/b.pgm" "$work/h.tif"
for c in BASIC BASIC2; do
    for src in b.pgm h.tif; do
        out=$work/$c-${src%.*}.vic
        if ! gdal_translate -q -of VICAR -co COMPRESS=$c "$work/$src" "$out" 2>/dev/null; then
            echo "GDAL cannot write COMPRESS=$c here: that case is skipped"
            continue
        fi
        "$cli" info "$out" --pixels "$work/c.pgm" >"$work/c.out" 2>&1
        [ $? -eq 1 ] || fail "$c $src: a compressed VICAR file opened"
        grep -q "COMPRESS = '$c'" "$work/c.out" || fail "$c $src: message does not name COMPRESS: $(cat "$work/c.out")"
        [ -e "$work/c.pgm" ] && fail "$c $src: a picture was written"
        rm -f "$work/c.pgm"
    done
done

[ $failures -eq 0 ] && echo "all GDAL peer checks passed"
exit $((failures > 0))
