#!/usr/bin/env bash
# keldan-cli export and info with --region and --reduce: the values (.npy) are the stored ones by the
# rule (sample i*F + F/2 of each cell, within the region), for several sample types, byte orders and
# band storages, read whole and read on demand (a cache smaller than the file); the picture (.bmp) is
# the whole picture's crop or subsample, since the stretch stays the whole band's; GDAL's
# gdal_translate -srcwin / -outsize -r nearest cuts the same values; a region outside the image is a
# usage error that names the image's size; info tells its window and where its histogram came from.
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

# Images of several types, byte orders and band storages, with their values as the host holds them.
python3 - "$work" <<'PY'
import array, random, sys
work = sys.argv[1]
random.seed(22)
cases = [
    ("u8", 301, 257, 1, "BAND_SEQUENTIAL", "UNSIGNED_INTEGER", 8, "B", False, 0),
    ("i16lsb", 203, 311, 1, "BAND_SEQUENTIAL", "LSB_INTEGER", 16, "h", False, 0),
    ("u16msb", 190, 200, 2, "BAND_SEQUENTIAL", "MSB_UNSIGNED_INTEGER", 16, "H", True, 0),
    ("f32bil", 97, 130, 3, "LINE_INTERLEAVED", "IEEE_REAL", 32, "f", True, 0),
    ("i32bip", 64, 99, 3, "SAMPLE_INTERLEAVED", "MSB_INTEGER", 32, "i", True, 0),
    ("f64", 70, 80, 1, "BAND_SEQUENTIAL", "PC_REAL", 64, "d", False, 0),
]
for name, L, S, B, storage, stype, bits, code, swap, _ in cases:
    truth = []
    for b in range(B):
        if code in "fd":
            truth.append(array.array(code, [random.uniform(-1e3, 1e3) for _ in range(L * S)]))
        else:
            lo, hi = {"B": (0, 255), "h": (-32768, 32767), "H": (0, 65535), "i": (-2**31, 2**31 - 1)}[code]
            truth.append(array.array(code, [random.randint(lo, hi) for _ in range(L * S)]))
    w = bits // 8
    out = bytearray()
    def sample(b, y, x):
        a = array.array(code, [truth[b][y * S + x]])
        if swap:
            a.byteswap()
        return a.tobytes()
    if storage == "BAND_SEQUENTIAL":
        for b in range(B):
            a = array.array(code, truth[b])
            if swap:
                a.byteswap()
            out += a.tobytes()
    elif storage == "LINE_INTERLEAVED":
        for y in range(L):
            for b in range(B):
                a = array.array(code, truth[b][y * S:(y + 1) * S])
                if swap:
                    a.byteswap()
                out += a.tobytes()
    else:
        for y in range(L):
            for x in range(S):
                for b in range(B):
                    out += sample(b, y, x)
    label = "\r\n".join([
        "PDS_VERSION_ID = PDS3", "RECORD_TYPE = FIXED_LENGTH", f"RECORD_BYTES = {S * w}",
        f'^IMAGE = "{name}.raw"', "OBJECT = IMAGE", f"LINES = {L}", f"LINE_SAMPLES = {S}",
        f"BANDS = {B}", f"BAND_STORAGE_TYPE = {storage}", f"SAMPLE_TYPE = {stype}", f"SAMPLE_BITS = {bits}",
        "END_OBJECT = IMAGE", "END", ""])
    open(f"{work}/{name}.lbl", "w").write(label)
    open(f"{work}/{name}.raw", "wb").write(bytes(out))
    with open(f"{work}/{name}.truth", "wb") as f:
        for t in truth:
            f.write(t.tobytes())
    with open(f"{work}/cases", "a") as f:
        f.write(f"{name} {L} {S} {B} {code}\n")
PY

# The checks are gathered and made by one Python run at the end: (values file, its expectation) each.
check_npy() { # npy truth L S B code band(0-based or -1 for all) l0 s0 h w f tag
    local copy="$work/check$((++checks)).npy"
    cp "$1" "$copy"
    shift
    echo "npy $copy $*" >>"$work/checks"
}
check_bmp() { # window.bmp whole.bmp l0 s0 h w f tag
    local copy="$work/check$((++checks)).bmp"
    cp "$1" "$copy"
    local whole="$work/check$((++checks)).bmp"
    cp "$2" "$whole"
    shift 2
    echo "bmp $copy $whole $*" >>"$work/checks"
}
checks=0
: >"$work/checks"

windows="5 7 40 60 1
1 1 0 0 5
3 2 50 70 4
10 20 1 1 1
1 1 0 0 64"
while read -r name L S B code; do
    while read -r line sample h w f; do
        [ "$h" = 0 ] && h=$L
        [ "$w" = 0 ] && w=$S
        # Read whole, and on demand through a cache smaller than the file for the larger windows.
        caches=""
        [ "$h" -gt 1 ] && caches="1"
        for cache in "" $caches; do
            tag="$name region $line $sample $h $w reduce $f cache ${cache:-default}"
            if ! KELDAN_CACHE_MB=$cache "$cli" export "$work/$name.lbl" "$work/w.npy" --region "$line" "$sample" "$h" "$w" \
                --reduce "$f" 2>"$work/err"; then
                fail "$tag: export .npy failed: $(cat "$work/err")"
                continue
            fi
            check_npy "$work/w.npy" "$work/$name.truth" "$L" "$S" "$B" "$code" -1 $((line - 1)) $((sample - 1)) "$h" "$w" "$f" \
                "${tag// /_}"
        done
        # The picture: the whole picture's crop or subsample, the same colours.
        KELDAN_CACHE_MB=1 "$cli" export "$work/$name.lbl" "$work/w.bmp" --region "$line" "$sample" "$h" "$w" --reduce "$f" &&
            "$cli" export "$work/$name.lbl" "$work/whole.bmp" &&
            check_bmp "$work/w.bmp" "$work/whole.bmp" $((line - 1)) $((sample - 1)) "$h" "$w" "$f" \
                "${name}_picture_region_${line}_${sample}_${h}_${w}_reduce_$f" ||
            fail "$name region $line $sample $h $w reduce $f: picture export"
    done <<<"$windows"
done <"$work/cases"

# A band of several: --band with a region (the values file holds every band, as --values does).
"$cli" export "$work/u16msb.lbl" "$work/b2.bmp" --band 2 --region 3 4 20 30 --reduce 3 &&
    "$cli" export "$work/u16msb.lbl" "$work/b2whole.bmp" --band 2 &&
    check_bmp "$work/b2.bmp" "$work/b2whole.bmp" 2 3 20 30 3 band_2_picture || fail "band 2 region picture export"
"$cli" export "$work/u16msb.lbl" "$work/b2.npy" --band 2 --region 3 4 20 30 &&
    check_npy "$work/b2.npy" "$work/u16msb.truth" 190 200 2 H -1 2 3 20 30 1 band_2_values || fail "band 2 values export"

# The same values as gdal_translate cuts (an independent reader), where it is installed.
if command -v gdal_translate >/dev/null; then
    for spec in "u8 1 257 301" "i16lsb 2 311 203"; do
        set -- $spec
        name=$1
        S=$3
        L=$4
        # -srcwin xoff yoff xsize ysize; our --region LINE SAMPLE HEIGHT WIDTH from 1.
        gdal_translate -q -of ENVI -srcwin 17 9 120 80 "$work/$name.lbl" "$work/g.raw" >/dev/null 2>&1
        "$cli" export "$work/$name.lbl" "$work/k.npy" --region 10 18 80 120
        python3 - "$work/g.raw" "$work/k.npy" <<'PY' || fail "$name: --region differs from gdal_translate -srcwin"
import sys
g = open(sys.argv[1], "rb").read()
k = open(sys.argv[2], "rb").read()
hl = int.from_bytes(k[8:10], "little")
assert k[10 + hl:] == g, (len(g), len(k) - 10 - hl)
PY
        for f in 2 4 8 32; do
            cols=$((S / f))
            rows=$((L / f))
            # The whole cells only, so that GDAL's ratio is exactly F.
            gdal_translate -q -of ENVI -r nearest -srcwin 0 0 $((cols * f)) $((rows * f)) -outsize "$cols" "$rows" \
                "$work/$name.lbl" "$work/g.raw" >/dev/null 2>&1
            "$cli" export "$work/$name.lbl" "$work/k.npy" --reduce "$f"
            python3 - "$work/g.raw" "$work/k.npy" <<'PY' || fail "$name: --reduce $f differs from gdal_translate -outsize -r nearest"
import sys
g = open(sys.argv[1], "rb").read()
k = open(sys.argv[2], "rb").read()
hl = int.from_bytes(k[8:10], "little")
assert k[10 + hl:] == g, (len(g), len(k) - 10 - hl)
PY
        done
    done
fi

# info: its window, its histogram's source, and the pixels of the window.
"$cli" info "$work/u8.lbl" --json --region 5 7 40 60 --reduce 2 --pixels "$work/p.pgm" >"$work/i.json" || fail "info --region"
python3 - "$work/i.json" "$work/p.pgm" <<'PY' || fail "info --region members"
import json, sys
j = json.load(open(sys.argv[1]))
d = j["data"]
assert d["window"] == {"line": 5, "sample": 7, "lines": 40, "line_samples": 60, "reduce": 2}, d["window"]
assert d["image_lines"] == 301 and d["image_line_samples"] == 257, d
assert d["histogram_source"] == "computed" and j["histogram"]["source"] == "computed"
assert (j["image"]["width"], j["image"]["height"]) == (30, 20)
assert open(sys.argv[2], "rb").read().startswith(b"P5\n30 20\n255\n")
PY
"$cli" info "$work/u8.lbl" --json >"$work/i.json" &&
    python3 -c "import json,sys; assert json.load(open(sys.argv[1]))['data']['histogram_source'] == 'computed'" "$work/i.json" ||
    fail "info: histogram_source"
# A sample of lines: every ceil(lines / 2048)-th; a file of 4100 lines takes every third.
python3 - "$work" <<'PY'
import sys
w = sys.argv[1]
open(f"{w}/tall.lbl", "w").write("\r\n".join(["PDS_VERSION_ID = PDS3", "RECORD_TYPE = FIXED_LENGTH",
    "RECORD_BYTES = 4", '^IMAGE = "tall.raw"', "OBJECT = IMAGE", "LINES = 4100", "LINE_SAMPLES = 4",
    "SAMPLE_TYPE = UNSIGNED_INTEGER", "SAMPLE_BITS = 8", "END_OBJECT = IMAGE", "END", ""]))
open(f"{w}/tall.raw", "wb").write(bytes((y % 7) * 30 + x for y in range(4100) for x in range(4)))
PY
"$cli" info "$work/tall.lbl" --json --sampled >"$work/i.json" &&
    python3 - "$work/i.json" <<'PY' || fail "info --sampled"
import json, sys
j = json.load(open(sys.argv[1]))
assert j["data"]["histogram_source"] == "sampled"
c = j["histogram"]["counts"]
# Lines 0, 3, 6 ...: 1367 lines of 4 samples.
assert sum(c) == 1367 * 4, sum(c)
want = [0] * 256
for y in range(0, 4100, 3):
    for x in range(4):
        want[(y % 7) * 30 + x] += 1
assert c == want
PY

# A region outside the image: a usage error naming the image's size; nothing written.
rm -f "$work/out.png"
"$cli" export "$work/u8.lbl" "$work/out.png" --region 300 1 3 1 2>"$work/err"
[ $? -eq 2 ] || fail "region outside: exit status"
grep -q "301 lines of 257 samples" "$work/err" || fail "region outside: message $(cat "$work/err")"
[ ! -e "$work/out.png" ] || fail "region outside: an output was written"
"$cli" info "$work/u8.lbl" --region 1 258 1 1 >/dev/null 2>&1
[ $? -eq 2 ] || fail "info region outside: exit status"
for bad in "--reduce 0" "--reduce x" "--region 1 1 0 4" "--region 1 1 4"; do
    # shellcheck disable=SC2086
    "$cli" export "$work/u8.lbl" "$work/out.png" $bad >/dev/null 2>&1
    [ $? -eq 2 ] || fail "$bad: not a usage error"
done
# The whole image asked as a region is the export of the whole.
"$cli" export "$work/u8.lbl" "$work/a.png" --region 1 1 301 257 && "$cli" export "$work/u8.lbl" "$work/b.png" &&
    cmp -s "$work/a.png" "$work/b.png" || fail "the whole as a region differs from the whole"

python3 - "$work/checks" <<'PY' || fail "the values or pictures above"
import array, ast, sys

def npy(args):
    path, truth, L, S, B, code, band, l0, s0, h, w, f, tag = args
    L, S, B, band, l0, s0, h, w, f = map(int, (L, S, B, band, l0, s0, h, w, f))
    d = open(path, "rb").read()
    hl = int.from_bytes(d[8:10], "little")
    head = ast.literal_eval(d[10:10 + hl].decode())
    got = array.array(code)
    got.frombytes(d[10 + hl:])
    t = array.array(code)
    t.frombytes(open(truth, "rb").read())
    rows, cols = max(1, h // f), max(1, w // f)
    bands = range(B) if band < 0 else [band]
    want = [t[b * L * S + min(l0 + i * f + f // 2, l0 + h - 1) * S + min(s0 + j * f + f // 2, s0 + w - 1)]
            for b in bands for i in range(rows) for j in range(cols)]
    if head["shape"] != (len(bands), rows, cols):
        return "shape %s, not %s" % (head["shape"], (len(bands), rows, cols))
    return None if list(got) == want else "values differ"

def rows(p):
    d = open(p, "rb").read()
    off = int.from_bytes(d[10:14], "little")
    w = int.from_bytes(d[18:22], "little", signed=True)
    h = int.from_bytes(d[22:26], "little", signed=True)
    stride = (w + 3) & ~3
    return w, h, [d[off + (h - 1 - y) * stride: off + (h - 1 - y) * stride + w] for y in range(h)], d[54:off]

def bmp(args):
    win, whole, l0, s0, h, w, f, tag = args
    l0, s0, h, w, f = map(int, (l0, s0, h, w, f))
    ww, wh, wr, wpal = rows(win)
    _, _, r, pal = rows(whole)
    n, m = max(1, h // f), max(1, w // f)
    if (ww, wh) != (m, n):
        return "size %dx%d, not %dx%d" % (ww, wh, m, n)
    if wpal != pal:
        return "colour tables differ"
    for i in range(n):
        y = min(l0 + i * f + f // 2, l0 + h - 1)
        if wr[i] != bytes(r[y][min(s0 + j * f + f // 2, s0 + w - 1)] for j in range(m)):
            return "row %d differs" % i
    return None

bad = 0
for line in open(sys.argv[1]):
    kind, *args = line.split()
    problem = (npy if kind == "npy" else bmp)(args)
    if problem:
        print("FAIL: %s: %s" % (args[-1], problem))
        bad += 1
sys.exit(1 if bad else 0)
PY

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "region: all passed"
