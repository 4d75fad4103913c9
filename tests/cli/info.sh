#!/usr/bin/env bash
# keldan-cli info on the real samples and on small generated images: its JSON members, the buffer
# fingerprints against an independent computation from samples/expected, the PGM outputs, the
# document class the extension selects, and the failures. $1 = keldan-cli, $2 = source directory.
set -u
cli=$1
src=$2
samples=$src/samples
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# py NAME SCRIPT ARGS...: a Python check that exits non-zero (after saying why) when it fails.
py() {
    local name=$1 script=$2
    shift 2
    python3 -c "$script" "$@" || fail "$name"
}

# The display buffer as stored, from a top-down PGM: rows bottom-up, each padded to 4 bytes.
expected_sha='
import hashlib, sys
def pgm(path):
    d = open(path, "rb").read()
    magic, dims, maxval, px = d.split(b"\n", 3)
    w, h = map(int, dims.split())
    return w, h, px
w, h, px = pgm(sys.argv[1])
s = (w + 3) // 4 * 4
rows = [px[y * w:(y + 1) * w] + bytes(s - w) for y in range(h)]
print(hashlib.sha256(b"".join(reversed(rows))).hexdigest())
'

# check_sample FILE CLASS PGM HISTOGRAM-SOURCE: the members every good open has, and their values.
check_sample() {
    local file=$1 class=$2 pgm=$3 source=$4
    local json=$work/$(basename "$file").json
    "$cli" info "$file" --json >"$json" 2>"$work/err" || fail "$file --json exit $?"
    [ -s "$work/err" ] && fail "$file wrote to stderr: $(cat "$work/err")"
    local sha
    sha=$(python3 -c "$expected_sha" "$pgm")
    py "$file members" '
import json, sys
j = json.load(open(sys.argv[1]))
f, cls, sha, source = sys.argv[2:6]
members = ["file", "document_class", "ok", "messages", "status_text", "label", "layout", "product_name",
           "image", "histogram", "summary", "auto_stretch", "transfer_table", "data"]
layout = ["record_bytes", "image_histogram_record", "encoding_histogram_record", "engineering_table_record",
          "line_header_table_record", "image_record", "pointer_form", "lines", "line_samples", "sample_bits",
          "line_prefix_bytes", "line_suffix_bytes", "line_bytes", "colors", "product"]
image = ["width", "height", "bit_count", "stride", "colors_used", "pixels_sha256", "samples16_sha256"]
problems = []
def want(what, ok):
    if not ok:
        problems.append(what)
want("members %s" % list(j), list(j) == members)
want("layout members", list(j["layout"]) == layout)
want("image members", list(j["image"]) == image)
want("file", j["file"] == f)
want("class", j["document_class"] == cls)
want("ok", j["ok"] is True and j["messages"] == [] and j["status_text"] == "Ready")
want("label entries", all(list(e) == ["keyword", "value", "comment"] for e in j["label"]))
want("label ends with END", j["label"][-1]["keyword"] == "END")
im = j["image"]
want("pixels sha %s" % im["pixels_sha256"], im["pixels_sha256"] == sha)
want("no 16-bit samples", im["samples16_sha256"] is None)
want("size", (im["width"], im["height"]) == (j["layout"]["line_samples"], j["layout"]["lines"]))
want("stride", im["stride"] == (im["width"] * im["bit_count"] + 31) // 32 * 4)
want("histogram source", j["histogram"]["source"] == source and len(j["histogram"]["counts"]) == 256)
t = j["transfer_table"]
want("table", len(t) == 256 and all(0 <= v <= 255 for v in t))
st = j["auto_stretch"]
if st is not None:
    lo, hi = st["low"], st["high"]
    # The straight line from (low, black) to (high, white), flat outside.
    line = [0 if d < lo else 255 if d > hi else int((d - lo) / (hi - lo) * 255 + 0.5) for d in range(256)]
    want("table is the stretch line", t == line)
if problems:
    sys.exit("%s: %s" % (f, ", ".join(problems)))
' "$json" "$file" "$class" "$sha" "$source"
}

check_sample "$samples/C2064910.IMQ" CPDSCmprsDoc "$samples/expected/C2064910.pgm" file
check_sample "$samples/C2064910.IMG" CPDSImgDoc "$samples/expected/C2064910.pgm" file
check_sample "$samples/F427A03.IMQ" CPDSCmprsDoc "$samples/expected/F427A03.pgm" file
check_sample "$samples/FF17.IMG" CPDSImgDoc "$samples/expected/ff17_cropped.pgm" computed

py "Voyager values" '
import json, sys
j = json.load(open(sys.argv[1]))
L = j["layout"]
assert (L["record_bytes"], L["image_histogram_record"], L["encoding_histogram_record"],
        L["engineering_table_record"], L["line_header_table_record"], L["image_record"]) == (836, 55, 57, 60, 0, 61), L
assert (L["lines"], L["line_samples"], L["sample_bits"], L["line_suffix_bytes"], L["colors"]) == (800, 800, 8, 36, 256), L
assert L["pointer_form"] is False and L["product"] == 1 and j["product_name"] == "PRODUCT_VOYAGER"
assert {"keyword": "TARGET_NAME", "value": "EUROPA", "comment": ""} in j["label"]
assert {"keyword": "EDIT_MODE_ID", "value": "1:1", "comment": "FULL RESOLUTION*/"} in j["label"], j["label"][:30]
assert j["summary"].startswith("Target: EUROPA  Spacecraft: VOYAGER 2\r\n"), j["summary"][:80]
assert j["auto_stretch"] is not None
' "$work/C2064910.IMQ.json"

py "Viking values" '
import json, sys
j = json.load(open(sys.argv[1]))
L = j["layout"]
assert (L["record_bytes"], L["line_header_table_record"], L["lines"], L["line_samples"]) == (1946, 65, 1056, 1204), L
assert j["product_name"] == "PRODUCT_VO_EDR" and L["product"] == 2
assert j["image"]["stride"] == 1204
' "$work/F427A03.IMQ.json"

# The counted histogram holds exactly the pixels.
py "FF17 histogram and layout" '
import json, sys
j = json.load(open(sys.argv[1]))
px = open(sys.argv[2], "rb").read()[-1024:]
assert j["histogram"]["counts"] == [px.count(bytes([v])) for v in range(256)]
assert j["layout"]["product"] == 6 and j["product_name"] == "PRODUCT_MGN_MIDR"
' "$work/FF17.IMG.json" "$samples/expected/ff17_cropped.pgm"

# --pixels writes what the independent decoder produced.
"$cli" info "$samples/C2064910.IMQ" --pixels "$work/p.pgm" >/dev/null || fail "--pixels exit $?"
cmp -s "$work/p.pgm" "$samples/expected/C2064910.pgm" || fail "--pixels differs from expected/C2064910.pgm"
"$cli" info "$samples/F427A03.IMQ" --json --pixels "$work/v.pgm" >/dev/null || fail "--pixels F427A03 exit $?"
cmp -s "$work/v.pgm" "$samples/expected/F427A03.pgm" || fail "--pixels differs from expected/F427A03.pgm"

# The extension selects the class without regard to case; an unknown one gets the compressed class.
cp "$samples/C2064910.IMQ" "$work/lower.imq"
cp "$samples/C2064910.IMG" "$work/Mixed.ImG"
cp "$samples/C2064910.IMG" "$work/browse.IBG"
cp "$samples/C2064910.IMG" "$work/filter.Vio"
cp "$samples/C2064910.IMQ" "$work/noext"
for pair in lower.imq:CPDSCmprsDoc Mixed.ImG:CPDSImgDoc browse.IBG:CPDSBrowseDoc filter.Vio:CPDSImgDoc \
    noext:CPDSCmprsDoc; do
    name=${pair%%:*} class=${pair#*:}
    "$cli" info "$work/$name" --json >"$work/c.json" 2>/dev/null || fail "$name exit $?"
    py "$name is $class" 'import json, sys; c = json.load(open(sys.argv[1]))["document_class"]; sys.exit(0 if c == sys.argv[2] else "got " + c)' \
        "$work/c.json" "$class"
done
# The uncompressed frame read with the compressed reader fails: the class really comes from the name.
cp "$samples/C2064910.IMG" "$work/wrong.imq"
"$cli" info "$work/wrong.imq" >/dev/null 2>&1 && fail "an uncompressed file read as compressed opened"

# Small uncompressed images of 16, 4 and 1 bits, made here with their expected buffers.
python3 - "$work" <<'PY' || fail "making the generated images"
import hashlib, json, os, sys
work = sys.argv[1]
def image(name, bits, w, h, extra, data):
    lb = 2 * w if bits == 16 else (w * bits + 7) // 8
    label = ("CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL\r\nRECORD_BYTES = %d\r\n^IMAGE = @\r\n"
             "LINES = %d\r\nLINE_SAMPLES = %d\r\nSAMPLE_BITS = %d\r\n%sEND\r\n") % (lb, h, w, bits, extra)
    records = (len(label) + 3 + lb - 1) // lb
    label = label.replace("@", str(records + 1)).ljust(records * lb)
    lines = [data(y, lb) for y in range(h)]
    open(os.path.join(work, name), "wb").write(label.encode() + b"".join(lines))
    return lb, lines
expect = {}
# 16 bits, most significant byte first in the file.
w, h = 37, 23
lb, lines = image("g16.img", 16, w, h, "SAMPLE_TYPE = MSB_INTEGER\r\n",
                  lambda y, lb: b"".join(((x * 1777 + y * 2003) & 0xFFFF).to_bytes(2, "big") for x in range(lb // 2)))
stride = (w + 3) // 4 * 4
shown = [bytes(l[0::2]) + bytes(stride - w) for l in lines]
expect["g16"] = {
    "pixels": hashlib.sha256(b"".join(reversed(shown))).hexdigest(),
    # held least significant byte first, bottom line first
    "samples": hashlib.sha256(b"".join(bytes(b for i in range(0, lb, 2) for b in (l[i + 1], l[i])) for l in reversed(lines))).hexdigest(),
    "pixels_pgm": (b"P5\n%d %d\n255\n" % (w, h)) + b"".join(l[0::2] for l in lines),
    "samples_pgm": (b"P5\n%d %d\n65535\n" % (w, h)) + b"".join(lines)}
# 4 bits: 13 samples in 7 bytes, rows of 8.
w, h = 13, 9
lb, lines = image("g4.img", 4, w, h, "", lambda y, lb: bytes((y * 37 + i * 91) & 0xFF for i in range(lb)))
expect["g4"] = {
    "pixels": hashlib.sha256(b"".join(l + bytes(8 - lb) for l in reversed(lines))).hexdigest(),
    "pixels_pgm": (b"P5\n%d %d\n15\n" % (w, h)) + b"".join(bytes((l[x // 2] >> (0 if x % 2 else 4)) & 15 for x in range(w)) for l in lines)}
# 1 bit: 21 samples in 3 bytes, rows of 4.
w, h = 21, 5
lb, lines = image("g1.img", 1, w, h, "", lambda y, lb: bytes((y * 113 + i * 71 + 5) & 0xFF for i in range(lb)))
expect["g1"] = {
    "pixels": hashlib.sha256(b"".join(l + bytes(4 - lb) for l in reversed(lines))).hexdigest(),
    "pixels_pgm": (b"P5\n%d %d\n1\n" % (w, h)) + b"".join(bytes((l[x // 8] >> (7 - x % 8)) & 1 for x in range(w)) for l in lines)}
for k, v in expect.items():
    for what, data in v.items():
        open(os.path.join(work, "%s.%s" % (k, what)), "wb").write(data if isinstance(data, bytes) else data.encode())
PY

"$cli" info "$work/g16.img" --json --pixels "$work/g16.out.pixels" --samples "$work/g16.out.samples" \
    >"$work/g16.json" || fail "g16 exit $?"
cmp -s "$work/g16.out.pixels" "$work/g16.pixels_pgm" || fail "16-bit --pixels"
cmp -s "$work/g16.out.samples" "$work/g16.samples_pgm" || fail "16-bit --samples"
py "16-bit fingerprints" '
import json, sys
j = json.load(open(sys.argv[1]))
im = j["image"]
assert im["pixels_sha256"] == open(sys.argv[2]).read(), "pixels"
assert im["samples16_sha256"] == open(sys.argv[3]).read(), "samples"
assert (im["bit_count"], im["stride"], im["colors_used"]) == (8, 40, 256), im
assert j["layout"]["line_bytes"] == 74 and j["histogram"]["source"] == "computed"
' "$work/g16.json" "$work/g16.pixels" "$work/g16.samples"

for g in g4:4:16 g1:1:2; do
    name=${g%%:*} rest=${g#*:}
    bits=${rest%%:*} colours=${rest#*:}
    "$cli" info "$work/$name.img" --json --pixels "$work/$name.out.pixels" >"$work/$name.json" || fail "$name exit $?"
    cmp -s "$work/$name.out.pixels" "$work/$name.pixels_pgm" || fail "$name --pixels"
    py "$name fingerprint" '
import json, sys
im = json.load(open(sys.argv[1]))["image"]
assert im["pixels_sha256"] == open(sys.argv[2]).read(), "pixels"
assert im["samples16_sha256"] is None
assert (im["bit_count"], im["colors_used"]) == (int(sys.argv[3]), int(sys.argv[4])), im
' "$work/$name.json" "$work/$name.pixels" "$bits" "$colours"
done

"$cli" info "$samples/C2064910.IMQ" --samples "$work/none.pgm" >"$work/out" 2>"$work/err"
[ $? -eq 1 ] || fail "--samples of an 8-bit image should exit 1"
[ -e "$work/none.pgm" ] && fail "--samples of an 8-bit image wrote a file"
grep -q "has no 16-bit samples" "$work/err" || fail "--samples message: $(cat "$work/err")"

# Text form: the same facts for people; the checksums only with --checksums (hashing costs).
"$cli" info "$samples/C2064910.IMQ" >"$work/plain" 2>"$work/err" || fail "text exit $?"
grep -q "sha256" "$work/plain" && fail "text form without --checksums hashed the pixels"
"$cli" info "$samples/C2064910.IMQ" --checksums >"$work/out" 2>"$work/err" || fail "text exit $?"
grep -v "sha256" "$work/out" | cmp -s - "$work/plain" || fail "--checksums changed more than the checksum lines"
for line in "document class:    CPDSCmprsDoc" "status text:       Ready" "  TARGET_NAME = EUROPA" \
    "  image_histogram_record:    55" "  pointer_form:              false" "product name:      PRODUCT_VOYAGER" \
    "image:             800 x 800, 8 bits, stride 800, 256 colours" "histogram source:  file" \
    "samples16 sha256:  null" "  Target: EUROPA  Spacecraft: VOYAGER 2"; do
    grep -qxF -- "$line" "$work/out" || fail "text form lacks '$line'"
done
grep -qx "pixels sha256:     $(python3 -c "$expected_sha" "$samples/expected/C2064910.pgm")" "$work/out" ||
    fail "text form pixels sha256"

# The cropped framelet's label never ends: the reader's message, then the read-failure message.
crop=$samples/ff17_cropped.img
"$cli" info "$crop" >"$work/out" 2>"$work/err"
[ $? -eq 1 ] || fail "ff17_cropped.img should exit 1"
grep -qxF "keldan-cli: Unexpected End Of File" "$work/err" || fail "cropped: first message"
grep -qxF "keldan-cli: An unexpected error occurred while reading $crop." "$work/err" || fail "cropped: second message"
[ -s "$work/out" ] && fail "ff17_cropped.img text form wrote to stdout"
"$cli" info "$crop" --json >"$work/out" 2>/dev/null
[ $? -eq 1 ] || fail "ff17_cropped.img --json should exit 1"
py "failed open JSON" '
import json, sys
j = json.load(open(sys.argv[1]))
assert j["ok"] is False and j["file"] == sys.argv[2] and j["document_class"] == "CPDSImgDoc"
assert j["messages"] == [{"text": "Unexpected End Of File", "icon": "exclamation"},
                         {"text": "An unexpected error occurred while reading %s." % sys.argv[2], "icon": "exclamation"}], j["messages"]
assert j["status_text"] == "Ready", j["status_text"]
assert all(j[k] is None for k in ["label", "layout", "image", "histogram", "summary", "auto_stretch", "transfer_table"])
' "$work/out" "$crop"

"$cli" info "$samples/NO_SUCH.IMG" --json >"$work/out" 2>"$work/err"
[ $? -eq 1 ] || fail "missing file should exit 1"
grep -qF "Cannot find this file." "$work/err" || fail "missing file message: $(cat "$work/err")"
py "missing file JSON" '
import json, sys
j = json.load(open(sys.argv[1]))
assert j["ok"] is False and len(j["messages"]) == 1 and "Cannot find this file." in j["messages"][0]["text"]
assert j["messages"][0]["icon"] == "exclamation" and j["status_text"] is None
' "$work/out"

for args in "" "--json" "$samples/FF17.IMG --bogus" "$samples/FF17.IMG --pixels" "$samples/FF17.IMG $samples/FF17.IMG"; do
    # shellcheck disable=SC2086
    "$cli" info $args >/dev/null 2>&1
    rc=$?
    [ "$rc" -eq 2 ] || fail "usage error for '$args' exit $rc, expected 2"
done
[ -e "$KELDAN_INI" ] && fail "info wrote the profile"

if [ "$failures" -ne 0 ]; then
    echo "info: $failures check(s) failed"
    exit 1
fi
echo "info: all checks passed"
