#!/usr/bin/env bash
# keldan-cli export --rgb R,G,B and --rgb-files R G B: each channel of the 24-bit picture is exactly
# the grey picture export --band N (or the export of that file) writes, with the same display options
# (the automatic stretch of each channel by default); per-channel ends equal gdal_translate's -scale_N
# on 8-bit three-band PDS3 and PDS4 products made here from the Magellan framelet; a shift moves one
# channel only, the uncovered edge black; PNG and BMP hold the same pixels; usage errors.
# Args: $1 keldan-cli, $2 source dir.
set -u
cli=$1
src=$2
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
m=$src/samples/modern

# Pictures as "W H" then one line of R G B triples per row (grey and indexed files through their
# colour table), from PNG (python's zlib) or 24-bit BMP.
cat >"$work/pix.py" <<'PY'
import struct, sys, zlib
def png(path):
    b = open(path, "rb").read()
    assert b[:8] == b"\x89PNG\r\n\x1a\n", path
    i, data, plte = 8, b"", None
    while i < len(b):
        n, t = struct.unpack(">I4s", b[i:i + 8])
        c = b[i + 8:i + 8 + n]
        if t == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", c[:10])
        elif t == b"PLTE":
            plte = [tuple(c[k:k + 3]) for k in range(0, n, 3)]
        elif t == b"IDAT":
            data += c
        i += 12 + n
    raw = zlib.decompress(data)
    ch = {0: 1, 2: 3, 3: 1}[ctype]
    bpp = max(1, ch * depth // 8)
    stride = (w * ch * depth + 7) // 8
    rows, prev, p = [], bytearray(stride), 0
    for _ in range(h):
        f, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            up = prev[x]
            c0 = prev[x - bpp] if x >= bpp else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + up) & 255
            elif f == 3: line[x] = (line[x] + (a + up) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(up - c0), abs(a - c0), abs(a + up - 2 * c0)
                pr = a if pa <= pb and pa <= pc else up if pb <= pc else c0
                line[x] = (line[x] + pr) & 255
        prev = line
        if ctype == 2:
            rows.append([tuple(line[3 * x:3 * x + 3]) for x in range(w)])
        else:
            per = 8 // depth if depth < 8 else 1
            vals = [(line[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1) if depth < 8 else line[x]
                    for x in range(w)]
            rows.append([plte[v] if ctype == 3 else (v, v, v) for v in vals])
    return w, h, rows
def bmp(path):
    b = open(path, "rb").read()
    off, = struct.unpack("<I", b[10:14])
    w, h, _, bits = struct.unpack("<iiHH", b[18:30])
    assert bits == 24, bits
    stride = (w * 3 + 3) // 4 * 4
    rows = []
    for y in range(h):
        r = b[off + (h - 1 - y) * stride:]
        rows.append([(r[3 * x + 2], r[3 * x + 1], r[3 * x]) for x in range(w)])
    return w, h, rows
def load(path):
    return bmp(path) if path.lower().endswith(".bmp") else png(path)
PY
# compare.py COLOUR GREY_R|- GREY_G|- GREY_B|- [SHIFT_R SHIFT_G SHIFT_B as DX,DY]: each channel of
# COLOUR is channel 0 of its grey picture (a colour that is no grey: 0; -: black), moved by the shift.
compare() {
    python3 - "$work" "$@" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from pix import load
args = sys.argv[2:]
w, h, c = load(args[0])[0:3]
shifts = [tuple(map(int, s.split(","))) for s in args[4:7]] or [(0, 0)] * 3
bad = []
for k in range(3):
    g = None if args[1 + k] == "-" else load(args[1 + k])
    if g and (g[0], g[1]) != (w, h):
        sys.exit(f"channel {k}: {g[0]} x {g[1]}, the colour picture {w} x {h}")
    dx, dy = shifts[k]
    for y in range(h):
        for x in range(w):
            sx, sy = x - dx, y - dy
            want = 0
            if g and 0 <= sx < w and 0 <= sy < h:
                p = g[2][sy][sx]
                want = p[0] if p[0] == p[1] == p[2] else 0
            if c[y][x][k] != want:
                bad.append((k, x, y, c[y][x][k], want))
if bad:
    sys.exit(f"{len(bad)} differences (channel, x, y, got, want), first {bad[:5]}")
PY
}

# 8-bit three-band products from three 256 x 256 windows of the Magellan framelet (real values), as
# PDS3 (band sequential, label written here) and as PDS4 (by GDAL).
for k in 1 2 3; do
    gdal_translate -q -of ENVI -srcwin $((k * 200)) $((k * 150)) 256 256 "$m/FF01.LBL" "$work/w$k.raw" ||
        fail "gdal_translate window $k"
done
cat "$work/w1.raw" "$work/w2.raw" "$work/w3.raw" >"$work/f3.img"
printf '%s\r\n' "PDS_VERSION_ID = PDS3" "RECORD_TYPE = FIXED_LENGTH" "RECORD_BYTES = 256" \
    '^IMAGE = "f3.img"' "OBJECT = IMAGE" "LINES = 256" "LINE_SAMPLES = 256" "BANDS = 3" \
    "BAND_STORAGE_TYPE = BAND_SEQUENTIAL" "SAMPLE_TYPE = UNSIGNED_INTEGER" "SAMPLE_BITS = 8" \
    "END_OBJECT = IMAGE" "END" >"$work/f3.lbl"
gdal_translate -q -of PDS4 "$work/f3.lbl" "$work/p3.xml" 2>/dev/null || fail "GDAL did not write p3.xml"

# (a) Each channel equals the grey export of its band, automatic stretch and display options alike.
threeband="$m/pds3_3bands.IMG $m/pds4/three_bands_bil.xml $work/f3.lbl $work/p3.xml"
while read -r opts; do
    for f in $threeband; do
        # shellcheck disable=SC2086
        "$cli" export "$f" "$work/c.png" --rgb 1,2,3 $opts || {
            fail "--rgb 1,2,3 $opts $f: exit $?"
            continue
        }
        for b in 1 2 3; do
            # shellcheck disable=SC2086
            "$cli" export "$f" "$work/g$b.png" --band $b $opts || fail "--band $b $opts $f"
        done
        compare "$work/c.png" "$work/g1.png" "$work/g2.png" "$work/g3.png" || fail "--rgb 1,2,3 $opts $f"
    done
done <<'OPTS'

--negative
--no-auto
--no-auto --ends 20 200
--stretch percent:2,98
--stretch equalize
--stretch sqrt --brightness 60 --contrast 40
--region 2 3 6 5
OPTS
# Band order, a black channel, and the same pixels in a BMP.
f=$work/p3.xml
"$cli" export "$f" "$work/c.png" --rgb 3,0,2 || fail "--rgb 3,0,2"
"$cli" export "$f" "$work/c.bmp" --rgb 3,0,2 || fail "--rgb 3,0,2 bmp"
for b in 2 3; do "$cli" export "$f" "$work/g$b.png" --band $b || fail "--band $b"; done
compare "$work/c.png" "$work/g3.png" - "$work/g2.png" || fail "--rgb 3,0,2"
compare "$work/c.bmp" "$work/g3.png" - "$work/g2.png" || fail "--rgb 3,0,2 as BMP"
file "$work/c.bmp" | grep -q "x 24" || fail "the BMP is no 24-bit one: $(file "$work/c.bmp")"

# (b) Per-channel ends without the automatic stretch: GDAL's linear scale of the same bands.
for f in "$work/f3.lbl" "$work/p3.xml"; do
    while read -r r0 r1 g0 g1 b0 b1; do
        r="$r0 $r1" g="$g0 $g1" b="$b0 $b1"
        # shellcheck disable=SC2086
        "$cli" export "$f" "$work/c.png" --rgb 3,2,1 --no-auto --ends-r $r --ends-g $g --ends-b $b ||
            fail "--ends-r $r $f"
        # shellcheck disable=SC2086
        gdal_translate -q -b 3 -b 2 -b 1 -scale_1 $r 0 255 -scale_2 $g 0 255 -scale_3 $b 0 255 -ot Byte \
            -of PNG "$f" "$work/gdal.png" || fail "gdal_translate $f"
        python3 - "$work" "$work/c.png" "$work/gdal.png" <<'PY' || fail "$f ends $r / $g / $b differ from GDAL's"
import sys
sys.path.insert(0, sys.argv[1])
from pix import load
a, b = load(sys.argv[2]), load(sys.argv[3])
assert a[:2] == b[:2], (a[:2], b[:2])
bad = [(k, x, y, a[2][y][x][k], b[2][y][x][k]) for y in range(a[1]) for x in range(a[0]) for k in range(3)
       if a[2][y][x][k] != b[2][y][x][k]]
if bad:
    sys.exit(f"{len(bad)} differences (channel, x, y, keldan, gdal), first {bad[:5]}")
PY
    done <<'ENDS'
0 255 0 255 0 255
10 200 40 90 0 120
60 61 100 180 7 250
ENDS
done

# (c) Three files: the grey exports of each, stacked; the display options apply to each.
files="$m/pds3_1band.IMG $m/pds3_1band_float.IMG $m/pds4/float32.xml"
for opts in "" "--stretch percent:5,95 --negative"; do
    # shellcheck disable=SC2086
    "$cli" export --rgb-files $files "$work/c.png" $opts || fail "--rgb-files $opts: exit $?"
    k=0
    for f in $files; do
        k=$((k + 1))
        # shellcheck disable=SC2086
        "$cli" export "$f" "$work/g$k.png" $opts || fail "export $f $opts"
    done
    compare "$work/c.png" "$work/g1.png" "$work/g2.png" "$work/g3.png" || fail "--rgb-files $opts"
done
"$cli" export --rgb-files "$work/p3.xml" "$work/f3.lbl" "$work/p3.xml" "$work/c.png" --band 2 --ends-b 30 90 \
    --no-auto || fail "--rgb-files --band 2"
"$cli" export "$work/p3.xml" "$work/g1.png" --band 2 --no-auto || fail "--band 2"
"$cli" export "$work/p3.xml" "$work/g3.png" --band 2 --no-auto --ends 30 90 || fail "--band 2 --ends"
compare "$work/c.png" "$work/g1.png" "$work/g1.png" "$work/g3.png" || fail "--rgb-files --band 2 --ends-b"

# (d) A shift moves its channel only, right and down by DX and DY; the uncovered edge is black.
f=$work/f3.lbl
for b in 1 2 3; do "$cli" export "$f" "$work/g$b.png" --band $b || fail "--band $b"; done
for s in "0,0 5,-3 0,0" "-7,2 0,0 300,0" "0,0 0,0 0,1"; do
    read -r sr sg sb <<<"$s"
    "$cli" export "$f" "$work/c.png" --rgb 1,2,3 --shift-r "$sr" --shift-g "$sg" --shift-b "$sb" ||
        fail "--shift $s"
    compare "$work/c.png" "$work/g1.png" "$work/g2.png" "$work/g3.png" $s || fail "--shift $s"
done

# (e) Usage errors: exit 2, a message, nothing written.
refuse() { # what message-pattern args...
    local what=$1 pattern=$2
    shift 2
    rm -f "$work/r.png" "$work/r.bmp"
    "$cli" export "$@" >"$work/r.out" 2>&1
    rc=$?
    [ $rc -eq 2 ] || fail "$what: exit $rc"
    grep -q -- "$pattern" "$work/r.out" || fail "$what: no message matching '$pattern': $(head -c 300 "$work/r.out")"
    [ -e "$work/r.png" ] || [ -e "$work/r.bmp" ] && fail "$what: a file was written"
}
f=$m/pds3_3bands.IMG
refuse "band 4 of 3" "--band 4: the image has 3 bands" "$f" "$work/r.png" --rgb 1,4,2
refuse "band 4 of a PDS4 product" "the image has 3 bands" "$m/pds4/three_bands_bil.xml" "$work/r.bmp" --rgb 4,0,0
for list in 1,2 1,2,x 0,0,0 -1,2,3 1,,3 1,2,3,4 "" " 1,2,3" 1.5,2,3; do
    refuse "--rgb '$list'" "--rgb needs three band numbers" "$f" "$work/r.png" --rgb "$list"
done
refuse "different sizes" "$m/pds3_1band.IMG is 10 x 10, $m/FF01.LBL is 1024 x 1024" \
    --rgb-files "$m/pds3_1band.IMG" "$m/pds3_1band.IMG" "$m/FF01.LBL" "$work/r.png"
refuse "--shift-g 3" "--shift-g needs two whole numbers" "$f" "$work/r.png" --rgb 1,2,3 --shift-g 3
refuse "--ends-r 10 300" "--ends-r needs two whole numbers" "$f" "$work/r.png" --rgb 1,2,3 --ends-r 10 300
refuse "--ends-b 1" "--ends-b needs two values" "$f" "$work/r.png" --rgb 1,2,3 --ends-b 1
refuse "--ends-r alone" "need --rgb or --rgb-files" "$f" "$work/r.png" --ends-r 1 2
refuse "--rgb --band" "--band is not for it" "$f" "$work/r.png" --rgb 1,2,3 --band 1
refuse "--rgb --palette" "a palette does not apply" "$f" "$work/r.png" --rgb 1,2,3 --palette x.pal
refuse "--rgb .npy" "written as .png or .bmp" "$f" "$work/r.npy" --rgb 1,2,3
refuse "--rgb-files two" "usage:" --rgb-files "$f" "$f" "$work/r.png"
refuse "--rgb-files with FILE" "usage:" "$f" --rgb-files "$f" "$f" "$f" "$work/r.png"
# The output is never one of the files read.
cp "$m/pds3_1band.IMG" "$work/one.IMG"
"$cli" export --rgb-files "$work/one.IMG" "$work/one.IMG" "$work/one.IMG" "$work/one.IMG" 2>"$work/r.out"
[ $? -eq 1 ] || fail "an input as the output: exit"
cmp -s "$m/pds3_1band.IMG" "$work/one.IMG" || fail "an input was overwritten"

finish colour
