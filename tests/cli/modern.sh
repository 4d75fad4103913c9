#!/usr/bin/env bash
# keldan-cli on the modern samples: --values gives byte for byte the values the independent reader
# (GDAL) read, the `data` member tells the layout, --band picks a band and refuses a wrong one with a
# usage error, --samples writes the normalised samples, and SFDU files get `data` and --values too.
# Args: $1 keldan-cli, $2 source dir.
set -u
cli=$1
src=$2
m=$src/samples/modern
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

while read -r file expected format type; do
    if ! "$cli" info "$m/$file" --json --values "$work/v.npy" >"$work/o.json"; then
        fail "$file: info failed"
        continue
    fi
    cmp -s "$work/v.npy" "$m/expected/$expected" || fail "$file: --values differs from expected/$expected"
    python3 - "$work/o.json" "$format" "$type" "$m" <<'PY' || fail "$file: data member"
import json, sys
d = json.load(open(sys.argv[1]))["data"]
assert d["format"] == sys.argv[2], d["format"]
assert d["sample_type"] == sys.argv[3], d["sample_type"]
assert d["data_file"].startswith("/") and d["label_file"].startswith("/")
for key in ("offset", "byte_order", "bands", "band_storage", "band", "lines", "line_samples",
            "line_prefix_bytes", "line_suffix_bytes", "bit_mask", "scaling_factor", "offset_value",
            "unit", "special_values", "valid_range", "normalized"):
    assert key in d, key
assert d["normalized"] == (sys.argv[3] != "uint8")
PY
done <<'LIST'
FF01.LBL FF01.LBL.npy pds3 uint8
FF01.IMG FF01.LBL.npy pds3 uint8
FLB_431397159EDR_F0141262FHAZ00323M1.IMG FLB_431397159EDR_F0141262FHAZ00323M1.IMG.npy pds3 int16
pds3_1band.IMG pds3_1band.IMG.npy pds3 int16
pds3_1band_float.IMG pds3_1band_float.IMG.npy pds3 float32
pds3_3bands.IMG pds3_3bands.IMG.npy pds3 int16
vicar/ff01.vic FF01.LBL.npy vicar uint8
vicar/flb_hazcam.vic FLB_431397159EDR_F0141262FHAZ00323M1.IMG.npy vicar int16
LIST

# The MSL EDR: 12 bits in 16 with MISSING_CONSTANT 0, the offset of ^IMAGE = 23 records.
"$cli" info "$m/FLB_431397159EDR_F0141262FHAZ00323M1.IMG" --json >"$work/msl.json"
python3 - "$work/msl.json" <<'PY' || fail "MSL EDR data member"
import json, sys
d = json.load(open(sys.argv[1]))["data"]
assert d["offset"] == 22 * 2048, d["offset"]
assert d["bit_mask"] == 4095 and d["special_values"] == [0.0], d
assert d["valid_range"] == [31.0, 2588.0], d["valid_range"]
assert d["byte_order"] == "msb"
PY

# --band: band 2 of the three-band image is 10 r + c (0 ... 99); bands 0, 4 and "x" are usage errors.
"$cli" info "$m/pds3_3bands.IMG" --json --band 2 >"$work/b2.json" || fail "--band 2 failed"
python3 - "$work/b2.json" <<'PY' || fail "--band 2 data member"
import json, sys
d = json.load(open(sys.argv[1]))["data"]
assert d["band"] == 2 and d["valid_range"] == [0.0, 99.0], d
PY
for bad in 0 4 x; do
    "$cli" info "$m/pds3_3bands.IMG" --band $bad >/dev/null 2>&1
    [ $? -eq 2 ] || fail "--band $bad is not a usage error"
done
"$cli" export "$m/pds3_3bands.IMG" "$work/b1.png" --band 1 && "$cli" export "$m/pds3_3bands.IMG" "$work/b2.png" --band 2 ||
    fail "export --band failed"
cmp -s "$work/b1.png" "$work/b2.png" && fail "export --band 2 shows band 1"
"$cli" export "$m/pds3_3bands.IMG" "$work/b4.png" --band 4 >/dev/null 2>&1
[ $? -eq 2 ] || fail "export --band 4 is not a usage error"
"$cli" info "$m/FF01.LBL" --band 2 >/dev/null 2>&1
[ $? -eq 2 ] || fail "--band 2 of a one-band image is not a usage error"

# --samples: the normalised 16-bit samples of the float image, s = trunc(v * 65535 / 148.5 + 0.5).
"$cli" info "$m/pds3_1band_float.IMG" --samples "$work/s.pgm" >/dev/null || fail "--samples failed"
python3 - "$work/s.pgm" "$m/expected/pds3_1band_float.IMG.npy" <<'PY' || fail "--samples values"
import sys, struct, math
pgm = open(sys.argv[1], "rb").read()
head = b"P5\n10 10\n65535\n"
assert pgm.startswith(head)
s = struct.unpack(">100H", pgm[len(head):])
npy = open(sys.argv[2], "rb").read()
v = struct.unpack("<100f", npy[128:])
lo, hi = min(v), max(v)
assert s == tuple(int(math.trunc((x - lo) * 65535.0 / (hi - lo) + 0.5)) for x in v)
PY

# An SFDU file keeps its JSON and gains `data` and --values.
"$cli" info "$src/samples/FF17.IMG" --json --values "$work/sfdu.npy" >"$work/sfdu.json" || fail "SFDU info failed"
python3 - "$work/sfdu.json" "$work/sfdu.npy" <<'PY' || fail "SFDU data member"
import json, sys
j = json.load(open(sys.argv[1]))
d = j["data"]
assert d["format"] == "pds3-sfdu" and d["label_file"].endswith("FF17.LBL"), d
assert j["layout"] is not None and j["label"] is not None
npy = open(sys.argv[2], "rb").read()
shape = "'shape': (1, %d, %d)" % (d["lines"], d["line_samples"])
assert b"'descr': '|u1'" in npy[:128] and shape.encode() in npy[:128], npy[:128]
assert len(npy) == 128 + d["lines"] * d["line_samples"]
PY

# A missing data file is named; a label claiming 10^5 x 10^5 64-bit samples is refused at once.
printf 'PDS_VERSION_ID = PDS3\r\n^IMAGE = "GONE.IMG"\r\nOBJECT = IMAGE\r\nLINES = 1\r\nLINE_SAMPLES = 1\r\nSAMPLE_TYPE = MSB_INTEGER\r\nSAMPLE_BITS = 8\r\nEND_OBJECT = IMAGE\r\nEND\r\n' >"$work/gone.lbl"
"$cli" info "$work/gone.lbl" --json >"$work/gone.json"
grep -q 'GONE.IMG' "$work/gone.json" || fail "missing data file not named"
printf 'PDS_VERSION_ID = PDS3\r\nRECORD_BYTES = 100\r\n^IMAGE = 2\r\nOBJECT = IMAGE\r\nLINES = 100000\r\nLINE_SAMPLES = 100000\r\nSAMPLE_TYPE = PC_REAL\r\nSAMPLE_BITS = 64\r\nEND_OBJECT = IMAGE\r\nEND\r\n' >"$work/huge.img"
"$cli" info "$work/huge.img" --json >"$work/huge.json"
grep -q 'memory' "$work/huge.json" || fail "huge image not refused with a message"

# A data file shorter than the image opens and says how many lines it lacks.
head -c 740 "$m/pds3_1band.IMG" >"$work/short.img"
"$cli" info "$work/short.img" --json >"$work/short.json" || fail "short file did not open"
grep -q '5 of 10 lines are missing' "$work/short.json" || fail "short file message"

# A pointer reaches only into the label's folder: "../" or an absolute name is refused, and named.
mkdir -p "$work/vol"
head -c 100 /dev/urandom >"$work/outside.img"
printf 'PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = 10\r\n^IMAGE = ("../outside.img", 1)\r\nOBJECT = IMAGE\r\nLINES = 10\r\nLINE_SAMPLES = 10\r\nSAMPLE_TYPE = UNSIGNED_INTEGER\r\nSAMPLE_BITS = 8\r\nEND_OBJECT = IMAGE\r\nEND\r\n' >"$work/vol/up.lbl"
sed "s|\.\./outside.img|$work/outside.img|" "$work/vol/up.lbl" >"$work/vol/abs.lbl"
for l in up abs; do
    if "$cli" info "$work/vol/$l.lbl" >/dev/null 2>"$work/err"; then
        fail "$l.lbl: a pointer out of the label's folder was followed"
    fi
    grep -q "lies outside the label's folder" "$work/err" || fail "$l.lbl: $(cat "$work/err")"
done

[ $failures -eq 0 ] && echo "all modern checks passed"
exit $((failures > 0))
