#!/usr/bin/env bash
# keldan-cli on PDS4 products: --values gives byte for byte what GDAL read, from the label and from the
# data file opened itself; `data` tells format "pds4" and the arrays, `label` the elements by path;
# --array picks an array and refuses a wrong one with a usage error; the display direction turns the
# drawn and exported image while --values keeps the stored order; what is no PDS4 product is refused.
# Args: $1 keldan-cli, $2 source dir.
set -u
cli=$1
src=$2
m=$src/samples/modern
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

while read -r name expected type bands storage; do
    for file in "$name.xml" "$name.img"; do
        if ! "$cli" info "$m/pds4/$file" --json --values "$work/v.npy" >"$work/o.json"; then
            fail "$file: info failed"
            continue
        fi
        cmp -s "$work/v.npy" "$m/expected/$expected" || fail "$file: --values differs from expected/$expected"
        python3 - "$work/o.json" "$m/pds4/$name" "$type" "$bands" "$storage" <<'PY' || fail "$file: data and label"
import json, sys
j = json.load(open(sys.argv[1]))
d = j["data"]
base, dtype, bands, storage = sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
assert d["format"] == "pds4", d["format"]
assert d["label_file"] == base + ".xml" and d["data_file"] == base + ".img", d
assert d["sample_type"] == dtype and d["bands"] == bands and d["band_storage"] == storage, d
assert d["offset"] == 0 and d["line_prefix_bytes"] == 0 and d["line_suffix_bytes"] == 0
assert d["byte_order"] == (None if dtype == "uint8" else "lsb"), d["byte_order"]
assert d["arrays"] == [{"name": "image", "element": "Array_3D_Image", "shape": d["arrays"][0]["shape"]}]
assert len(d["arrays"][0]["shape"]) == 3
assert d["normalized"] == (dtype != "uint8")
label = j["label"]
assert label[0] == {"keyword": "Identification_Area/logical_identifier", "value": "${LOGICAL_IDENTIFIER}",
                    "comment": ""}, label[0]
keys = [e["keyword"] for e in label]
assert "File_Area_Observational/Array_3D_Image/Element_Array/data_type" in keys
assert "Title: " in j["summary"] and "Image size: " in j["summary"]
PY
    done
done <<'LIST'
ff01 FF01.LBL.npy uint8 1 bsq
flb_hazcam FLB_431397159EDR_F0141262FHAZ00323M1.IMG.npy int16 1 bsq
float32 pds3_1band_float.IMG.npy float32 1 bsq
three_bands_bil pds3_3bands.IMG.npy int16 3 bil
LIST

# The missing constant of the 16-bit product and GDAL's valid range.
"$cli" info "$m/pds4/flb_hazcam.xml" --json >"$work/flb.json"
python3 - "$work/flb.json" <<'PY' || fail "flb_hazcam specials"
import json, sys
d = json.load(open(sys.argv[1]))["data"]
assert d["special_values"] == [0.0] and d["valid_range"] == [31.0, 2588.0], d
PY

# Two arrays in two files: --array 2 shows the second, 3 and x are usage errors, the PDS3 file has one.
python3 - "$work" <<'PY'
import struct, sys
w = sys.argv[1]
open(w + "/a.img", "wb").write(bytes(range(6)))
open(w + "/b.img", "wb").write(struct.pack(">12h", *range(-6, 6)))
def array(ident, dtype, lines, samples):
    return ("<Array_2D_Image><local_identifier>%s</local_identifier><offset unit='byte'>0</offset><axes>2</axes>"
            "<axis_index_order>Last Index Fastest</axis_index_order><Element_Array><data_type>%s</data_type>"
            "</Element_Array><Axis_Array><axis_name>Line</axis_name><elements>%d</elements><sequence_number>1"
            "</sequence_number></Axis_Array><Axis_Array><axis_name>Sample</axis_name><elements>%d</elements>"
            "<sequence_number>2</sequence_number></Axis_Array></Array_2D_Image>" % (ident, dtype, lines, samples))
open(w + "/two.xml", "w").write(
    "<Product_Observational xmlns='http://pds.nasa.gov/pds4/pds/v1'>"
    "<File_Area_Observational><File><file_name>a.img</file_name></File>" + array("first", "UnsignedByte", 2, 3) +
    "</File_Area_Observational><File_Area_Observational><File><file_name>b.img</file_name></File>" +
    array("second", "SignedMSB2", 3, 4) + "</File_Area_Observational></Product_Observational>")
PY
"$cli" info "$work/two.xml" --json --array 2 --values "$work/two.npy" >"$work/two.json" || fail "--array 2 failed"
python3 - "$work/two.json" "$work/two.npy" <<'PY' || fail "--array 2 data"
import json, struct, sys
d = json.load(open(sys.argv[1]))["data"]
assert d["data_file"].endswith("/b.img") and d["sample_type"] == "int16" and d["lines"] == 3, d
assert d["arrays"] == [{"name": "first", "element": "Array_2D_Image", "shape": [2, 3]},
                       {"name": "second", "element": "Array_2D_Image", "shape": [3, 4]}], d["arrays"]
npy = open(sys.argv[2], "rb").read()
assert struct.unpack("<12h", npy[128:]) == tuple(range(-6, 6))
PY
"$cli" info "$work/two.xml" --json --array 1 >"$work/one.json" || fail "--array 1 failed"
grep -q '"data_file": "[^"]*/a.img"' "$work/one.json" || fail "--array 1 does not show a.img"
for bad in 0 3 x; do
    "$cli" info "$work/two.xml" --array $bad >/dev/null 2>&1
    [ $? -eq 2 ] || fail "--array $bad is not a usage error"
done
"$cli" export "$work/two.xml" "$work/two.png" --array 2 || fail "export --array 2 failed"
"$cli" export "$work/two.xml" "$work/bad.png" --array 3 >/dev/null 2>&1
[ $? -eq 2 ] || fail "export --array 3 is not a usage error"
"$cli" info "$m/pds3_1band.IMG" --array 1 >/dev/null || fail "--array 1 of a PDS3 file failed"
"$cli" info "$m/pds3_1band.IMG" --array 2 >/dev/null 2>&1
[ $? -eq 2 ] || fail "--array 2 of a PDS3 file is not a usage error"

# 8-byte integers and a real's missing constant written as its bit pattern, through to --values.
python3 - "$work" <<'PY'
import struct, sys
w = sys.argv[1]
def label(name, dtype, constant):
    return ("<Product_Observational xmlns='http://pds.nasa.gov/pds4/pds/v1'><File_Area_Observational><File>"
            "<file_name>%s.img</file_name></File><Array_2D_Image><offset unit='byte'>8</offset><axes>2</axes>"
            "<axis_index_order>Last Index Fastest</axis_index_order><Element_Array><data_type>%s</data_type>"
            "</Element_Array><Axis_Array><axis_name>Line</axis_name><elements>2</elements><sequence_number>1"
            "</sequence_number></Axis_Array><Axis_Array><axis_name>Sample</axis_name><elements>2</elements>"
            "<sequence_number>2</sequence_number></Axis_Array><Special_Constants><missing_constant>%s"
            "</missing_constant></Special_Constants></Array_2D_Image></File_Area_Observational>"
            "</Product_Observational>" % (name, dtype, constant))
open(w + "/i64.xml", "w").write(label("i64", "SignedMSB8", "0x8000000000000000"))
open(w + "/i64.img", "wb").write(b"HEADER..." [:8] + struct.pack(">4q", -2**63, -5, 7, 2**62))
open(w + "/u64.xml", "w").write(label("u64", "UnsignedLSB8", "18446744073709551615"))
open(w + "/u64.img", "wb").write(b"\0" * 8 + struct.pack("<4Q", 2**64 - 1, 3, 2**63, 9))
open(w + "/f32.xml", "w").write(label("f32", "IEEE754MSBSingle", "0xFF7FFFFB"))
open(w + "/f32.img", "wb").write(b"\0" * 8 + struct.pack(">4I", 0xFF7FFFFB, 0x3F800000, 0x40000000, 0x40400000))
PY
for t in i64 u64 f32; do
    "$cli" info "$work/$t.xml" --json --values "$work/$t.npy" >"$work/$t.json" || fail "$t: info failed"
done
python3 - "$work" <<'PY' || fail "8-byte integers and bit-pattern constants"
import json, struct, sys
w = sys.argv[1]
def data(t):
    return json.load(open("%s/%s.json" % (w, t)))["data"]
def values(t, fmt):
    return struct.unpack(fmt, open("%s/%s.npy" % (w, t), "rb").read()[128:])
d = data("i64")
assert d["sample_type"] == "int64" and d["byte_order"] == "msb" and d["offset"] == 8, d
assert d["special_values"] == [-2.0**63] and d["valid_range"] == [-5.0, 2.0**62], d
assert values("i64", "<4q") == (-2**63, -5, 7, 2**62)
d = data("u64")
assert d["sample_type"] == "uint64" and d["valid_range"] == [3.0, 2.0**63], d
assert values("u64", "<4Q") == (2**64 - 1, 3, 2**63, 9)
d = data("f32")
assert d["special_values"] == [-3.4028226550889045e+38] and d["valid_range"] == [1.0, 3.0], d
assert values("f32", "<4f")[1:] == (1.0, 2.0, 3.0)
PY

# Display direction: the same array drawn right to left and bottom to top is the picture turned
# half round; its values stay as stored.
for dir in plain turned; do
    h="Left to Right" v="Top to Bottom"
    [ $dir = turned ] && h="Right to Left" v="Bottom to Top"
    sed -e "s/<disp:horizontal_display_direction>Left to Right/<disp:horizontal_display_direction>$h/" \
        -e "s/<disp:vertical_display_direction>Top to Bottom/<disp:vertical_display_direction>$v/" \
        -e "s/float32.img/data.img/" "$m/pds4/float32.xml" >"$work/$dir.xml"
done
cp "$m/pds4/float32.img" "$work/data.img"
for dir in plain turned; do
    "$cli" info "$work/$dir.xml" --pixels "$work/$dir.pgm" --values "$work/$dir.npy" >/dev/null ||
        fail "$dir: info failed"
    "$cli" export "$work/$dir.xml" "$work/$dir.bmp" --no-auto || fail "$dir: export failed"
done
cmp -s "$work/plain.npy" "$work/turned.npy" || fail "display direction changed --values"
python3 - "$work/plain.pgm" "$work/turned.pgm" "$work/plain.bmp" "$work/turned.bmp" <<'PY' || fail "display direction"
import sys
def pgm(p):
    b = open(p, "rb").read()
    head = b"P5\n10 10\n255\n"
    assert b.startswith(head)
    return b[len(head):]
plain, turned = pgm(sys.argv[1]), pgm(sys.argv[2])
assert plain != turned and turned == plain[::-1]
bmp = [open(p, "rb").read() for p in sys.argv[3:]]
assert bmp[0] != bmp[1]
off = int.from_bytes(bmp[0][10:14], "little")
rows = lambda b: [b[off + 12 * r: off + 12 * r + 10] for r in range(10)]
assert [r[::-1] for r in reversed(rows(bmp[0]))] == rows(bmp[1])
PY

# Refusals with the reason: XML that is no PDS4 product, malformed XML, a missing data file.
printf '<svg xmlns="http://www.w3.org/2000/svg"/>\n' >"$work/pic.xml"
"$cli" info "$work/pic.xml" --json >"$work/pic.json"
[ $? -eq 1 ] || fail "a non-PDS4 XML file opened"
grep -q 'This XML file is not a PDS4 product' "$work/pic.json" || fail "non-PDS4 XML message"
printf '<Product_Observational xmlns="http://pds.nasa.gov/pds4/pds/v1">\n<File_Area_Observational>\n' >"$work/cut.xml"
"$cli" info "$work/cut.xml" --json >"$work/cut.json"
grep -q 'The XML is malformed' "$work/cut.json" || fail "malformed XML message"
sed -e "s/float32.img/gone.img/" "$m/pds4/float32.xml" >"$work/gone.xml"
"$cli" info "$work/gone.xml" --json >"$work/gone.json"
grep -q 'The data file gone.img is missing' "$work/gone.json" || fail "missing data file not named"

# A data file shorter than the array opens and says how many lines it lacks.
head -c 250 "$m/pds4/float32.img" >"$work/data.img"
"$cli" info "$work/plain.xml" --json >"$work/short.json" || fail "short data file did not open"
grep -q '4 of 10 lines are missing' "$work/short.json" || fail "short data file message"

# Missing lines are black in --pixels and --samples, in no histogram bin, and the probe names them:
# int16 LSB (whose 0 would map to mid grey), 10 of 16 lines present.
python3 - "$work" <<'PY'
import struct, sys
w = sys.argv[1]
open(w + "/part.img", "wb").write(struct.pack("<40h", *[-100 + 5 * i for i in range(40)]))
open(w + "/part.xml", "w").write(
    "<Product_Observational xmlns='http://pds.nasa.gov/pds4/pds/v1'><File_Area_Observational><File>"
    "<file_name>part.img</file_name></File><Array_2D_Image><offset unit='byte'>0</offset><axes>2</axes>"
    "<axis_index_order>Last Index Fastest</axis_index_order><Element_Array><data_type>SignedLSB2</data_type>"
    "</Element_Array><Axis_Array><axis_name>Line</axis_name><elements>16</elements><sequence_number>1"
    "</sequence_number></Axis_Array><Axis_Array><axis_name>Sample</axis_name><elements>4</elements>"
    "<sequence_number>2</sequence_number></Axis_Array></Array_2D_Image></File_Area_Observational>"
    "</Product_Observational>")
PY
"$cli" info "$work/part.xml" --json --pixels "$work/part.pgm" --samples "$work/part16.pgm" >"$work/part.json" ||
    fail "short int16 product did not open"
"$cli" probe "$work/part.xml" 12 2 --json >"$work/probe_missing.json" || fail "probe of a missing line failed"
"$cli" probe "$work/part.xml" 10 2 --json >"$work/probe_present.json" || fail "probe of a present line failed"
python3 - "$work" <<'PY' || fail "missing lines not black or counted"
import json, sys
w = sys.argv[1]
j = json.load(open(w + "/part.json"))
assert any("6 of 16 lines are missing" in m["text"] for m in j["messages"]), j["messages"]
assert sum(j["histogram"]["counts"]) == 40, j["histogram"]["counts"]
assert j["data"]["valid_range"] == [-100.0, 95.0], j["data"]["valid_range"]
def body(path, n):
    b = open(path, "rb").read()
    return b[len(b) - n:]
pixels, samples = body(w + "/part.pgm", 64), body(w + "/part16.pgm", 128)
assert pixels[40:] == bytes(24) and samples[80:] == bytes(48), (pixels, samples)
assert pixels[0] == 0 and pixels[39] == 255
p = json.load(open(w + "/probe_missing.json"))
assert p["special"] == "MISSING LINE" and p["raw"] is None and p["level"] == 0, p
q = json.load(open(w + "/probe_present.json"))
assert q["special"] is None and q["raw"] == -100 + 5 * 37, q
PY

[ $failures -eq 0 ] && echo "all PDS4 checks passed"
exit $((failures > 0))
