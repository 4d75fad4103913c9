#!/usr/bin/env bash
# keldan-cli on JPEG2000 products made here with opj_compress: behind a HiRISE-form label
# (COMPRESSED_FILE + UNCOMPRESSED_FILE, copied from a real HiRISE RED label), an HRSC-form label
# (^COMPRESSED_FILE) and bare; 8 bits, 10 in 16 bits, signed 12 bits, three components; single tile and
# tiled. --values equals opj_decompress's raw output and GDAL's reading; the scaled value is
# DN x SCALING_FACTOR + OFFSET of the label; labels that disagree with the codestream, a missing
# codestream and truncated ones get a message, never a crash.
# Args: $1 keldan-cli, $2 source dir.
cli=$1
src=$2
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
if ! command -v opj_compress >/dev/null || ! command -v opj_decompress >/dev/null; then
    echo "opj_compress/opj_decompress are not installed: the JPEG2000 checks are skipped"
    exit 0
fi

# raw planes (big-endian, as opj_compress -F reads them): name width height comps bits signed
make_raw() {
    python3 - "$work/$1.raw" "$2" "$3" "$4" "$5" "$6" <<'PY'
import sys, random
path, w, h, c, bits, sgnd = sys.argv[1], *map(int, sys.argv[2:7])
random.seed(7)
lo = -(1 << (bits - 1)) if sgnd else 0
span = 1 << bits
out = bytearray()
for k in range(c):
    for y in range(h):
        for x in range(w):
            v = lo + (x * 5 + y * 3 + k * 40 + random.randrange(9)) % span
            u = v & 0xFFFF
            out += bytes([u >> 8, u & 255]) if bits > 8 else bytes([u & 255])
open(path, "wb").write(out)
PY
}

# name width height comps bits s|u levels tile(0=single) ext
make_jp2() {
    local name=$1 w=$2 h=$3 c=$4 bits=$5 sg=$6 levels=$7 tile=$8 ext=$9
    make_raw "$name" "$w" "$h" "$c" "$bits" "$([ "$sg" = s ] && echo 1 || echo 0)"
    local fmt="$w,$h,$c,$bits,$sg@1x1"
    for ((k = 1; k < c; k++)); do fmt="$fmt:1x1"; done
    local tiling=()
    [ "$tile" -gt 0 ] && tiling=(-t "$tile,$tile")
    opj_compress -i "$work/$name.raw" -o "$work/$name.$ext" -F "$fmt" -n "$levels" "${tiling[@]}" >/dev/null 2>&1 ||
        fail "opj_compress $name"
}

hirise_label() { # label jp2name lines samples
    sed -e "s/\"byte.tif\"/\"$2\"/" -e "s/LINES                      = 67395/LINES                      = $3/" \
        -e "s/LINE_SAMPLES               = 19243/LINE_SAMPLES               = $4/" \
        "$src/tests/fixtures/jp2/ESP_013951_1955_RED.LBL" >"$work/$1"
}

hrsc_label() { # label jp2name lines samples type bits
    cat >"$work/$1" <<EOF
PDS_VERSION_ID = PDS3
DATA_SET_ID = "MEX-M-HRSC-5-REFDR-MAPPROJECTED-V2.0"
^COMPRESSED_FILE = "$2"
OBJECT = IMAGE
  INTERCHANGE_FORMAT = BINARY
  LINES = $3
  LINE_SAMPLES = $4
  BANDS = 1
  SAMPLE_TYPE = $5
  SAMPLE_BITS = $6
  SCALING_FACTOR = 0.5
  OFFSET = -3.0
  CORE_NULL = 0
END_OBJECT = IMAGE
END
EOF
}

make_jp2 hirise 150 100 1 10 u 4 64 JP2
make_jp2 single 97 61 1 10 u 6 0 jp2
make_jp2 hrsc 120 80 1 8 u 3 0 JP2
make_jp2 signed 90 70 1 12 s 2 40 j2k
make_jp2 rgb 64 48 3 8 u 3 32 jp2
hirise_label hirise.LBL hirise.JP2 100 150
hrsc_label hrsc.LBL hrsc.JP2 80 120 MSB_UNSIGNED_INTEGER 8

# --values against opj_decompress (raw samples, little-endian) and GDAL (ENVI, host order) of the codestream.
check_values() { # opened-file codestream signed
    local opened=$1 cs=$2 sg=$3
    if ! "$cli" info "$opened" --json --values "$work/v.npy" >"$work/o.json" 2>"$work/err"; then
        fail "$opened: info failed: $(cat "$work/err")"
        return
    fi
    npy_payload "$work/v.npy" >"$work/v.raw"
    if [ "$sg" = u ]; then
        opj_decompress -i "$cs" -o "$work/ref.raw" >/dev/null 2>&1 || fail "opj_decompress $cs"
        cmp -s "$work/v.raw" "$work/ref.raw" || fail "$opened: --values differs from opj_decompress"
    fi
    if command -v gdal_translate >/dev/null; then
        gdal_translate -q -of ENVI -co INTERLEAVE=BSQ "$cs" "$work/g.raw" >/dev/null 2>&1 || fail "gdal_translate $cs"
        cmp -s "$work/v.raw" "$work/g.raw" || fail "$opened: --values differs from GDAL"
    fi
}
check_values "$work/hirise.LBL" "$work/hirise.JP2" u
check_values "$work/hirise.JP2" "$work/hirise.JP2" u
check_values "$work/hrsc.LBL" "$work/hrsc.JP2" u
check_values "$work/single.jp2" "$work/single.jp2" u
check_values "$work/signed.j2k" "$work/signed.j2k" s
check_values "$work/rgb.jp2" "$work/rgb.jp2" u

# --region equals opj_decompress -d, --reduce 2^K equals opj_decompress -r K (its reduced image holds
# ceil(size / 2^K) samples a side, --reduce floor(size / 2^K): the common part is compared), tiled and
# single-tile; a reduction of 3 takes the nearest sample of the full-resolution level.
check_window() { # file lines samples opts-for-keldan opj-options
    local f=$1 lines=$2 samples=$3 opts=$4 opj=$5
    # shellcheck disable=SC2086
    if ! "$cli" info "$work/$f" --values "$work/w.npy" $opts >/dev/null 2>"$work/err"; then
        fail "$f $opts: $(cat "$work/err")"
        return
    fi
    # shellcheck disable=SC2086
    opj_decompress -i "$work/$f" -o "$work/wref.raw" $opj >/dev/null 2>&1 || fail "opj_decompress $f $opj"
    python3 - "$work/w.npy" "$work/wref.raw" "$lines" "$samples" <<'PY' || fail "$f $opts differs from opj_decompress $opj"
import sys, ast
b = open(sys.argv[1], "rb").read()
n = int.from_bytes(b[8:10], "little")
header = ast.literal_eval(b[10:10 + n].decode())
rows, cols = header["shape"][-2:]
got = b[10 + n:]
ref = open(sys.argv[2], "rb").read()
rl, rs = int(sys.argv[3]), int(sys.argv[4])
assert len(ref) == rl * rs * 2, (len(ref), rl, rs)
assert rows <= rl and cols <= rs and rl - rows <= 1 and rs - cols <= 1, (rows, cols, rl, rs)
for r in range(rows):
    assert got[r * cols * 2:(r + 1) * cols * 2] == ref[r * rs * 2:r * rs * 2 + cols * 2], r
PY
}
check_window hirise.JP2 40 50 "--region 11 21 40 50" "-d 20,10,70,50"
check_window hirise.JP2 25 38 "--reduce 4" "-r 2"
check_window hirise.JP2 13 19 "--reduce 8" "-r 3"
check_window single.jp2 8 13 "--reduce 8" "-r 3"
check_window single.jp2 2 4 "--reduce 32" "-r 5"
check_window hirise.JP2 10 13 "--region 61 41 40 50 --reduce 4" "-d 40,60,90,100 -r 2"
"$cli" info "$work/hirise.JP2" --values "$work/n.npy" --reduce 3 >/dev/null 2>&1 || fail "--reduce 3"
"$cli" info "$work/hirise.JP2" --values "$work/f.npy" >/dev/null 2>&1 || fail "full values"
python3 - "$work/n.npy" "$work/f.npy" <<'PY' || fail "--reduce 3 is not the nearest sample of every third"
import sys, ast
def load(p):
    b = open(p, "rb").read()
    n = int.from_bytes(b[8:10], "little")
    h = ast.literal_eval(b[10:10 + n].decode())
    return h["shape"][-2:], b[10 + n:]
(rows, cols), got = load(sys.argv[1])
(lines, samples), full = load(sys.argv[2])
assert (rows, cols) == (lines // 3, samples // 3), (rows, cols)
for i in range(rows):
    for j in range(cols):
        y, x = i * 3 + 1, j * 3 + 1
        assert got[(i * cols + j) * 2:(i * cols + j) * 2 + 2] == full[(y * samples + x) * 2:(y * samples + x) * 2 + 2], (i, j)
PY

# The layout and the encoding; the label's keywords on the values.
"$cli" info "$work/hirise.LBL" --json >"$work/h.json" || fail "hirise info"
"$cli" probe "$work/hirise.LBL" 10 20 --json >"$work/p.json" || fail "hirise probe"
"$cli" probe "$work/hrsc.JP2" 3 4 --json >"$work/q.json" || fail "hrsc probe"
"$cli" info "$work/rgb.jp2" --json >"$work/r.json" || fail "rgb info"
python3 - "$work" <<'PY' || fail "data member, encoding or scaled values"
import json, sys
w = sys.argv[1]
d = json.load(open(w + "/h.json"))["data"]
assert d["format"] == "jp2", d["format"]
assert d["sample_type"] == "uint16" and d["lines"] == 100 and d["line_samples"] == 150, d
assert d["data_file"].endswith("/hirise.JP2"), d["data_file"]
assert abs(d["scaling_factor"] - 1.07543902665525e-04) < 1e-18 and abs(d["offset_value"] - 0.081203337858079) < 1e-15
assert 0.0 in d["special_values"] and 1023.0 in d["special_values"], d["special_values"]
e = d["encoding"]
assert e == {"codec": "jp2", "tile_width": 64, "tile_height": 64, "tiles_across": 3, "tiles_down": 2,
             "resolution_levels": 4, "precision": 10, "signed": False, "components": 1}, e
p = json.load(open(w + "/p.json"))
assert p["special"] is not None or abs(p["scaled"] - (p["raw"] * 1.07543902665525e-04 + 0.081203337858079)) < 1e-12, p
q = json.load(open(w + "/q.json"))
assert q["special"] is not None or abs(q["scaled"] - (q["raw"] * 0.5 - 3.0)) < 1e-12, q
r = json.load(open(w + "/r.json"))["data"]
assert r["bands"] == 3 and r["encoding"]["codec"] == "jp2" and r["encoding"]["components"] == 3, r
PY

# A label that disagrees with its codestream names both sizes; a missing codestream is named.
hirise_label wrong.LBL hirise.JP2 100 151
out=$("$cli" info "$work/wrong.LBL" 2>&1)
rc=$?
[ $rc -ne 0 ] && [ $rc -lt 128 ] || fail "disagreeing label: exit $rc"
grep -q "151 samples" <<<"$out" && grep -q "150 samples" <<<"$out" || fail "disagreeing label message: $out"
hrsc_label bits.LBL hrsc.JP2 80 120 MSB_INTEGER 8
out=$("$cli" info "$work/bits.LBL" 2>&1)
grep -q "unsigned" <<<"$out" || fail "signedness disagreement message: $out"
hirise_label gone.LBL gone.JP2 100 150
out=$("$cli" info "$work/gone.LBL" 2>&1)
rc=$?
[ $rc -ne 0 ] && [ $rc -lt 128 ] && grep -q "gone.JP2" <<<"$out" || fail "missing codestream: exit $rc, $out"

# Truncated codestreams: a message or the decodable part, never a crash.
size=$(stat -c %s "$work/hirise.JP2")
for cut in 10 60 200 $((size / 3)) $((size / 2)) $((size - 2)); do
    head -c "$cut" "$work/hirise.JP2" >"$work/cut.JP2"
    cp "$work/hirise.LBL" "$work/cut.LBL"
    sed -i 's/"hirise.JP2"/"cut.JP2"/' "$work/cut.LBL"
    "$cli" info "$work/cut.LBL" --values "$work/c.npy" >/dev/null 2>"$work/err"
    rc=$?
    [ $rc -lt 128 ] || fail "truncated at $cut: exit $rc"
    [ $rc -eq 0 ] || [ -s "$work/err" ] || fail "truncated at $cut: failed without a message"
done

finish jp2
