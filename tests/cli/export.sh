#!/usr/bin/env bash
# keldan-cli export on the real samples and small generated images: the bitmap's layout and pixels,
# the colour table each option set leads to (worked out here from info's transfer table, the palette
# file and the transfer line), PNG against the bitmap, the refusals, and the profile left alone.
# (tests/cli/test_export_matches.cpp compares the bitmaps with Save As after the same dialog changes.)
# Args: $1 keldan-cli, $2 source dir.
set -u
cli=$1
src=$2
samples=$src/samples
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Reading bitmaps and PNGs into (width, height, colours, top-down indices); shared by the checks.
cat >"$work/images.py" <<'PY'
import struct, zlib

def bmp(path):
    d = open(path, "rb").read()
    assert d[:2] == b"BM", "not a bitmap"
    size, off = struct.unpack_from("<I", d, 2)[0], struct.unpack_from("<I", d, 10)[0]
    assert size == len(d), "file size field"
    hsize, w, h, planes, bits = struct.unpack_from("<IiiHH", d, 14)
    used = struct.unpack_from("<I", d, 46)[0] or (1 << bits)
    assert off == 14 + hsize + 4 * used, "pixel offset"
    colours = [(d[54 + 4 * i + 2], d[54 + 4 * i + 1], d[54 + 4 * i]) for i in range(used)]
    stride = (w * bits + 31) // 32 * 4
    assert len(d) == off + stride * h, "pixel bytes"
    rows = [d[off + (h - 1 - y) * stride:off + (h - y) * stride] for y in range(h)]
    return w, h, colours, [unpack(r, w, bits) for r in rows]

def unpack(row, w, bits):
    if bits == 8:
        return list(row[:w])
    per = 8 // bits
    return [(row[x // per] >> (8 - bits - bits * (x % per))) & ((1 << bits) - 1) for x in range(w)]

def png(path):
    d = open(path, "rb").read()
    assert d[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, plte = 8, b"", []
    while pos < len(d):
        n, kind = struct.unpack_from(">I4s", d, pos)
        body = d[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, bits, ctype = struct.unpack_from(">IIBB", body)
            assert ctype == 3, "indexed colour"
        elif kind == b"PLTE":
            plte = [tuple(body[i:i + 3]) for i in range(0, n, 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, rows = zlib.decompress(idat), []
    rb = (w * bits + 7) // 8
    prev = bytearray(rb)
    for y in range(h):
        f, line = raw[y * (rb + 1)], bytearray(raw[y * (rb + 1) + 1:(y + 1) * (rb + 1)])
        for x in range(rb):
            a = line[x - 1] if x else 0
            b, c = prev[x], (prev[x - 1] if x else 0)
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(unpack(bytes(line), w, bits))
        prev = line
    return w, h, plte, rows

def fractint(path):
    out = []
    for line in open(path):
        parts = line.split()
        try:
            out.append(tuple(int(v) for v in parts[:3]))
        except ValueError:
            continue
    return out[:256]

def stretch_line(lo, hi):
    return [0 if d < lo else 255 if d > hi else int((d - lo) / (hi - lo) * 255 + 0.5) for d in range(256)]
PY
export PYTHONPATH=$work

# expect_colours NAME BMP PYTHON-EXPRESSION: the bitmap's colour table is the list the expression
# makes; `table` is info's transfer table of the input, `grey(v)` a grey entry, `fractint(p)` a map.
expect_colours() {
    local name=$1 bmp=$2 expr=$3
    python3 - "$bmp" "$work/table.json" "$expr" <<'PY' || fail "$name colours"
import json, sys
from images import *
w, h, colours, rows = bmp(sys.argv[1])
table = json.load(open(sys.argv[2]))["transfer_table"]
grey = lambda v: (v, v, v)
want = eval(sys.argv[3])
if colours != want:
    bad = [i for i in range(len(want)) if colours[i] != want[i]][:5]
    sys.exit("entries %s: got %s, want %s" % (bad, [colours[i] for i in bad], [want[i] for i in bad]))
PY
}

# pixels_match NAME BMP PGM: the bitmap's pixels are the expected decoded pixels.
pixels_match() {
    python3 - "$2" "$3" <<'PY' || fail "$1 pixels"
import sys
from images import *
w, h, colours, rows = bmp(sys.argv[1])
d = open(sys.argv[2], "rb").read()
assert [v for r in rows for v in r] == list(d[-w * h:]), "pixels differ"
PY
}

# same_image NAME PNG BMP: the PNG holds the bitmap's pixels and colours.
same_image() {
    python3 - "$2" "$3" <<'PY' || fail "$1 PNG against bitmap"
import sys
from images import *
pw, ph, plte, prow = png(sys.argv[1])
bw, bh, colours, brow = bmp(sys.argv[2])
assert (pw, ph) == (bw, bh), "size"
assert plte == colours, "colours"
assert prow == brow, "pixels"
PY
}

imq=$samples/C2064910.IMQ
"$cli" info "$imq" --json >"$work/table.json" || fail "info for the transfer table"

# A fresh profile: auto-bright on, so the colour table is the grey palette through the stretch.
"$cli" export "$imq" "$work/auto.bmp" || fail "default export exit $?"
pixels_match "IMQ" "$work/auto.bmp" "$samples/expected/C2064910.pgm"
expect_colours "auto" "$work/auto.bmp" "[grey(t) for t in table]"
"$cli" export "$imq" "$work/auto2.bmp" --no-auto --auto || fail "--auto exit $?"
cmp -s "$work/auto.bmp" "$work/auto2.bmp" || fail "--auto is the default"
"$cli" export "$samples/C2064910.IMG" "$work/img.bmp" || fail "IMG export exit $?"
pixels_match "IMG" "$work/img.bmp" "$samples/expected/C2064910.pgm"
"$cli" export "$samples/F427A03.IMQ" "$work/viking.bmp" || fail "Viking export exit $?"
pixels_match "Viking" "$work/viking.bmp" "$samples/expected/F427A03.pgm"
"$cli" export "$samples/FF17.IMG" "$work/ff17.bmp" || fail "FF17 export exit $?"
pixels_match "FF17" "$work/ff17.bmp" "$samples/expected/ff17_cropped.pgm"

# Each option on its own, then together, in the order the program applies them.
run() { # name, then the options; writes $work/NAME.bmp
    local name=$1
    shift
    "$cli" export "$imq" "$work/$name.bmp" "$@" || fail "$name exit $?"
}
run plain --no-auto
expect_colours "--no-auto" "$work/plain.bmp" "[grey(j) for j in range(256)]"
run neg --no-auto --negative
expect_colours "--no-auto --negative" "$work/neg.bmp" "[grey(255 - j) for j in range(256)]"
run autoneg --negative
expect_colours "--negative" "$work/autoneg.bmp" "[grey(255 - t) for t in table]"
pal=$samples/palettes/default.map
run pal --palette "$pal"
expect_colours "--palette" "$work/pal.bmp" "[fractint('$pal')[t] for t in table]"
run palplain --no-auto --palette "$pal"
expect_colours "--no-auto --palette" "$work/palplain.bmp" "fractint('$pal')"
run ends --ends 30 200
expect_colours "--ends" "$work/ends.bmp" "[grey(v) for v in stretch_line(30, 200)]"
run endsneg --no-auto --palette "$pal" --ends 0 127 --negative
expect_colours "--ends --palette --negative" "$work/endsneg.bmp" \
    "[fractint('$pal')[255 - v] for v in stretch_line(0, 127)]"
# Brightness 50 and contrast 50 are the untouched line.
run middle --ends 30 200 --brightness 50 --contrast 50
expect_colours "--brightness 50 --contrast 50" "$work/middle.bmp" "[grey(j) for j in range(256)]"
# Contrast 100 stands the line upright; brightness then says where.
run step --brightness 50 --contrast 100
expect_colours "contrast 100" "$work/step.bmp" "[grey(0 if j < 128 else 255) for j in range(256)]"
run black --brightness 0 --contrast 50
expect_colours "brightness 0" "$work/black.bmp" "[grey(0)] * 256"
for name in plain neg autoneg pal palplain ends endsneg middle step black; do
    cmp -s <(tail -c 640000 "$work/$name.bmp") <(tail -c 640000 "$work/auto.bmp") || fail "$name changed the pixels"
done

# Values typed into the fields are checked as the dialog checks them; nothing is written then.
for pair in "--brightness:abc:Please enter an integer." "--contrast::Please enter an integer." \
    "--brightness:101:Please enter an integer between 0 and 100." \
    "--contrast:-1:Please enter an integer between 0 and 100." "--brightness:5x:Please enter an integer."; do
    opt=${pair%%:*} rest=${pair#*:}
    value=${rest%%:*} message=${rest#*:}
    "$cli" export "$imq" "$work/refused.bmp" "$opt" "$value" 2>"$work/err"
    rc=$?
    [ $rc -eq 1 ] || fail "$opt '$value' exit $rc"
    grep -qxF "keldan-cli: $message" "$work/err" || fail "$opt '$value' message: $(cat "$work/err")"
    [ -e "$work/refused.bmp" ] && fail "$opt '$value' left a file" && rm -f "$work/refused.bmp"
done
"$cli" export "$imq" "$work/ok.bmp" --brightness " 40 " --contrast +60 || fail "blanks and a sign are accepted"

for ends in "10 300" "-1 20" "200 100" "x 5" "5 7.5"; do
    # shellcheck disable=SC2086
    "$cli" export "$imq" "$work/refused.bmp" --ends $ends 2>/dev/null
    rc=$?
    [ $rc -eq 1 ] || fail "--ends $ends exit $rc"
    [ -e "$work/refused.bmp" ] && fail "--ends $ends left a file" && rm -f "$work/refused.bmp"
done

# Palettes go through Load Palette's readers and checks.
"$cli" export "$imq" "$work/refused.bmp" --palette "$samples/palettes/16.map" 2>"$work/err"
[ $? -eq 1 ] || fail "16.map on a 256-colour image should exit 1"
grep -qxF "keldan-cli: Can't use a 16 color palette with a 256 color file" "$work/err" || fail "16.map message"
"$cli" export "$imq" "$work/refused.bmp" --palette "$work/none.map" 2>"$work/err"
[ $? -eq 1 ] || fail "missing palette should exit 1"
grep -qF "Can't open $work/none.map" "$work/err" || fail "missing palette message: $(cat "$work/err")"
"$cli" export "$imq" "$work/refused.bmp" --palette "$src/tests/fixtures/pal_2.pal" 2>"$work/err"
[ $? -eq 1 ] || fail "2-colour .pal on a 256-colour image should exit 1"
grep -qxF "keldan-cli: Can't use a 2 color palette with a 256 color file" "$work/err" || fail ".pal reader"
[ -e "$work/refused.bmp" ] && fail "a refused palette left a file"
"$cli" export "$imq" "$work/chroma.bmp" --palette "$samples/palettes/chroma.map" --no-auto || fail "chroma.map"

# Small images of 4 and 1 bits, and 16 bits mapped from its samples.
python3 - "$work" <<'PY' || fail "making the generated images"
import os, sys
work = sys.argv[1]
def image(name, bits, w, h, extra=""):
    lb = 2 * w if bits == 16 else (w * bits + 7) // 8
    label = ("CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL\r\nRECORD_BYTES = %d\r\n^IMAGE = @\r\n"
             "LINES = %d\r\nLINE_SAMPLES = %d\r\nSAMPLE_BITS = %d\r\n%sEND\r\n") % (lb, h, w, bits, extra)
    records = (len(label) + 3 + lb - 1) // lb
    label = label.replace("@", str(records + 1)).ljust(records * lb)
    data = bytes((y * 41 + i * 97 + i * i // 5) & 255 for y in range(h) for i in range(lb))
    open(os.path.join(work, name), "wb").write(label.encode() + data)
image("g4.img", 4, 13, 9)
image("g1.img", 1, 21, 5)
image("g16.img", 16, 37, 23, "SAMPLE_TYPE = MSB_INTEGER\r\n")
PY
"$cli" export "$work/g4.img" "$work/g4.bmp" --palette "$samples/palettes/16.map" --brightness 40 ||
    fail "4-bit with 16.map exit $?"
"$cli" export "$work/g4.img" "$work/refused.bmp" --palette "$pal" 2>"$work/err"
grep -qxF "keldan-cli: Can't use a 256 color palette with a 16 color file" "$work/err" || fail "256 map on 4 bits"
"$cli" export "$work/g1.img" "$work/g1.bmp" --negative || fail "1-bit exit $?"
"$cli" export "$work/g16.img" "$work/g16.bmp" --palette "$pal" --ends 20 100 || fail "16-bit exit $?"
"$cli" export "$work/g16.img" "$work/g16plain.bmp" --no-auto || fail "16-bit --no-auto exit $?"
cmp -s "$work/g16.bmp" "$work/g16plain.bmp" && fail "16-bit options changed nothing"

# PNG: the bitmap's pixels and colours, at the image's own depth.
for set in "auto:$imq:" "pal:$imq:--palette $pal --negative" "g4:$work/g4.img:--palette $samples/palettes/16.map --brightness 40" \
    "g1:$work/g1.img:--negative" "g16:$work/g16.img:--palette $pal --ends 20 100"; do
    name=${set%%:*} rest=${set#*:}
    input=${rest%%:*} opts=${rest#*:}
    # shellcheck disable=SC2086
    "$cli" export "$input" "$work/$name.png" $opts || fail "$name PNG exit $?"
    # shellcheck disable=SC2086
    "$cli" export "$input" "$work/$name.ref.bmp" $opts || fail "$name bitmap exit $?"
    same_image "$name" "$work/$name.png" "$work/$name.ref.bmp"
done
"$cli" export "$imq" "$work/UPPER.PNG" || fail "upper-case .PNG"
same_image "UPPER.PNG" "$work/UPPER.PNG" "$work/auto.bmp"

# The profile is never read or written: a profile that turns auto-bright off changes nothing here.
printf '[Options]\r\nAutoBright=FALSE\r\n[Graph]\r\nDN=FALSE\r\n[Control]\r\nBCDlg=Part\r\n' >"$KELDAN_INI"
cp "$KELDAN_INI" "$work/ini.before"
"$cli" export "$imq" "$work/profile.bmp" --palette "$pal" --brightness 60 || fail "export with a profile"
"$cli" export "$imq" "$work/profile.ref.bmp" --palette "$pal" --brightness 60 || fail "export again"
cmp -s "$KELDAN_INI" "$work/ini.before" || fail "export changed the profile"
rm -f "$KELDAN_INI"
"$cli" export "$imq" "$work/noprofile.bmp" --palette "$pal" --brightness 60 || fail "export without a profile"
cmp -s "$work/profile.bmp" "$work/noprofile.bmp" || fail "the profile changed the export"
[ -e "$KELDAN_INI" ] && fail "export made a profile"

# Failures: the system's message, exit 1, no output file.
"$cli" export "$work/missing.IMQ" "$work/m.bmp" 2>"$work/err"
[ $? -eq 1 ] || fail "missing input exit"
grep -q "Cannot find this file" "$work/err" || fail "missing input message"
[ -e "$work/m.bmp" ] && fail "missing input left a file"
"$cli" export "$samples/ff17_cropped.img" "$work/c.png" 2>"$work/err"
[ $? -eq 1 ] || fail "short file exit"
grep -qxF "keldan-cli: Unexpected End Of File" "$work/err" || fail "short file message"
[ -e "$work/c.png" ] && fail "short file left a file"
for out in x.bmp x.png; do
    "$cli" export "$imq" "$work/no/dir/$out" 2>"$work/err"
    [ $? -eq 1 ] || fail "uncreatable $out exit"
    grep -qF "Invalid filename." "$work/err" || fail "uncreatable $out message: $(cat "$work/err")"
done
# The input itself is never written over.
for out in in.bmp in.png; do
    cp "$imq" "$work/$out"
    "$cli" export "$work/$out" "$work/$out" 2>"$work/err"
    [ $? -eq 1 ] || fail "export over its input ($out)"
    grep -qxF "keldan-cli: Cannot write $work/$out: it is $work/$out, which the image was read from" "$work/err" ||
        fail "over its input message ($out)"
    cmp -s "$imq" "$work/$out" || fail "export wrote over its input ($out)"
done
"$cli" export "$imq" "$work/x.gif" 2>/dev/null
[ $? -eq 1 ] || fail "unknown output kind exit"
[ -e "$work/x.gif" ] && fail "unknown output kind left a file"
for args in "" "$imq" "$imq $work/u.bmp --bogus" "$imq $work/u.bmp --ends 1" "$imq $work/u.bmp --palette" \
    "$imq $work/u.bmp --brightness" "$imq $work/u.bmp extra"; do
    # shellcheck disable=SC2086
    "$cli" export $args >/dev/null 2>&1
    rc=$?
    [ $rc -eq 2 ] || fail "usage error for '$args' exit $rc"
done
[ -e "$work/u.bmp" ] && fail "a usage error left a file"

if [ "$failures" -ne 0 ]; then
    echo "export: $failures check(s) failed"
    exit 1
fi
echo "export: all checks passed"
