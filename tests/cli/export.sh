#!/usr/bin/env bash
# keldan-cli export on the real samples: the bitmap's bytes, the PNG's header and pixels, the palette
# and negative options, and the failures. Args: $1 keldan-cli, $2 source dir.
set -u
CLI=$1
SRC=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export KELDAN_INI=$WORK/KELDAN.INI
failures=0
passed=0

check() { # name, then a command that must succeed
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "FAIL: $name"
        failures=$((failures + 1))
    fi
}

u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
hex() { od -An -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }

# The bitmap's rows run bottom-up, padded to 4 bytes; the expected PGM runs top-down.
bmp_matches_pgm() { # bmp pgm width height
    local bmp=$1 pgm=$2 w=$3 h=$4 stride=$((($3 + 3) / 4 * 4))
    local off
    off=$(u32 "$bmp" 10)
    tail -c +$((off + 1)) "$bmp" >"$WORK/rows"
    : >"$WORK/flipped"
    for ((y = h - 1; y >= 0; y--)); do
        dd if="$WORK/rows" bs="$stride" skip="$y" count=1 status=none | head -c "$w" >>"$WORK/flipped"
    done
    tail -c $((w * h)) "$pgm" | cmp -s - "$WORK/flipped"
}

# Compressed and uncompressed Voyager frames: 800 x 800, 256 grey levels.
for src in C2064910.IMQ C2064910.IMG; do
    out=$WORK/$src.bmp
    check "$src exports" "$CLI" export "$SRC/samples/$src" "$out"
    check "$src BM" test "$(head -c 2 "$out")" = BM
    check "$src file size" test "$(u32 "$out" 2)" = $((14 + 40 + 1024 + 800 * 800))
    check "$src size on disk" test "$(stat -c %s "$out")" = $((14 + 40 + 1024 + 800 * 800))
    check "$src pixel offset" test "$(u32 "$out" 10)" = 1078
    check "$src grey table" test "$(hex "$out" 54 8)" = 0000000001010100
    check "$src pixels" bmp_matches_pgm "$out" "$SRC/samples/expected/C2064910.pgm" 800 800
done

# Magellan framelet with a detached label: 1024 x 1.
check "FF17 exports" "$CLI" export "$SRC/samples/FF17.IMG" "$WORK/ff17.bmp"
check "FF17 pixels" bmp_matches_pgm "$WORK/ff17.bmp" "$SRC/samples/expected/ff17_cropped.pgm" 1024 1

# Negative: the colour table turns round, the pixels stay.
check "negative exports" "$CLI" export "$SRC/samples/C2064910.IMQ" "$WORK/neg.bmp" --negative
check "negative entry 0 white" test "$(hex "$WORK/neg.bmp" 54 4)" = ffffff00
check "negative entry 255 black" test "$(hex "$WORK/neg.bmp" $((54 + 1020)) 4)" = 00000000
check "negative pixels unchanged" cmp -s <(tail -c 640000 "$WORK/neg.bmp") <(tail -c 640000 "$WORK/C2064910.IMQ.bmp")

# A Fractint map: entry 1 of default.map is blue 168 (stored blue, green, red, 0).
check "palette exports" "$CLI" export "$SRC/samples/C2064910.IMQ" "$WORK/pal.bmp" --palette "$SRC/samples/palettes/default.map"
check "palette entry 1" test "$(hex "$WORK/pal.bmp" 58 4)" = a8000000
check "palette entry 2" test "$(hex "$WORK/pal.bmp" 62 4)" = 00a80000

# A 16-colour map does not fit a 256-colour image.
"$CLI" export "$SRC/samples/C2064910.IMQ" "$WORK/bad.bmp" --palette "$SRC/samples/palettes/16.map" 2>"$WORK/err"
check "16.map refused" test $? = 1
check "16.map message" grep -q "Can't use a 16 color palette with a 256 color file" "$WORK/err"
check "16.map no file" test ! -e "$WORK/bad.bmp"

# PNG: indexed colour at 8 bits, the colour table as PLTE.
check "png exports" "$CLI" export "$SRC/samples/C2064910.IMQ" "$WORK/out.png"
check "png signature" test "$(hex "$WORK/out.png" 0 8)" = 89504e470d0a1a0a
check "png IHDR" test "$(hex "$WORK/out.png" 12 17)" = 4948445200000320000003200803000000
check "png PLTE" test "$(hex "$WORK/out.png" 33 8)" = 00000300504c5445
if command -v python3 >/dev/null 2>&1; then
    png_matches_pgm() {
        python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
png = open(sys.argv[1], 'rb').read()
pos, idat, w, h = 8, b'', 0, 0
while pos < len(png):
    n, kind = struct.unpack('>I4s', png[pos:pos + 8])
    body = png[pos + 8:pos + 8 + n]
    if kind == b'IHDR':
        w, h = struct.unpack('>II', body[:8])
    elif kind == b'IDAT':
        idat += body
    pos += 12 + n
raw, rows, prev = zlib.decompress(idat), [], bytearray(w)
for y in range(h):
    f, line = raw[y * (w + 1)], bytearray(raw[y * (w + 1) + 1:(y + 1) * (w + 1)])
    for x in range(w):
        a = line[x - 1] if x else 0
        b, c = prev[x], (prev[x - 1] if x else 0)
        if f == 1: line[x] = (line[x] + a) & 255
        elif f == 2: line[x] = (line[x] + b) & 255
        elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line)); prev = line
pgm = open(sys.argv[2], 'rb').read()
sys.exit(0 if b''.join(rows) == pgm[-w * h:] else 1)
PY
    }
    check "png pixels" png_matches_pgm "$WORK/out.png" "$SRC/samples/expected/C2064910.pgm"
fi

# Failures: exit 1 with the reason on standard error, no output file left.
"$CLI" export "$WORK/missing.IMQ" "$WORK/m.bmp" 2>"$WORK/err"
check "missing input exit" test $? = 1
check "missing input message" grep -q "Cannot find this file" "$WORK/err"
check "missing input no file" test ! -e "$WORK/m.bmp"

"$CLI" export "$SRC/samples/ff17_cropped.img" "$WORK/c.png" 2>"$WORK/err"
check "short file exit" test $? = 1
check "short file message" grep -q "Unexpected End Of File" "$WORK/err"
check "short file no file" test ! -e "$WORK/c.png"

"$CLI" export "$SRC/samples/C2064910.IMQ" "$WORK/no/dir/x.bmp" 2>"$WORK/err"
check "uncreatable output exit" test $? = 1
check "uncreatable output message" grep -q "Invalid filename." "$WORK/err"

"$CLI" export "$SRC/samples/C2064910.IMQ" "$WORK/no/dir/x.png" 2>"$WORK/err"
check "uncreatable png exit" test $? = 1

"$CLI" export "$SRC/samples/C2064910.IMQ" "$WORK/x.gif" 2>/dev/null
check "unknown output kind refused" test $? -ne 0
check "unknown output kind no file" test ! -e "$WORK/x.gif"

echo "export: $passed passed, $failures failed"
test "$failures" = 0
