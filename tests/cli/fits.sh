#!/usr/bin/env bash
# FITS images through CFITSIO against GDAL 3.6 (gdal_translate -of FITS to write them, -of ENVI to read
# them back) as the independent reader: every BITPIX GDAL writes, one and three bands (NAXIS3), the
# unsigned 16- and 32-bit conventions (BZERO), BSCALE/BZERO scaling, BLANK and NaN as special values,
# the first row drawn at the bottom (GDAL gives the rows top-down: its first row is FITS's last), the
# header cards in the label, IMAGE extensions as arrays (--array), tile-compressed .fz, bad files.
# Args: $1 keldan-cli, $2 source dir.
set -u
cli=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KELDAN_INI=$work/KELDAN.INI
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pairs=$work/pairs
# ours (.npy, storage order), GDAL's ENVI file (rows top-down), the image's samples, lines, bands and bytes per value.
same_values() { echo "$3|$1|$2|$4" >>"$pairs"; }

python3 - "$work/src" <<'PY'
import struct, sys
w, h, b = 29, 17, 3
open(sys.argv[1] + ".raw", "wb").write(b"".join(struct.pack("<h", ((i * 37 + k * 1000) % 3000) - 1000)
                                              for k in range(b) for i in range(w * h)))
open(sys.argv[1] + ".hdr", "w").write("ENVI\nsamples = %d\nlines = %d\nbands = %d\nheader offset = 0\n"
                                      "file type = ENVI Standard\ndata type = 2\ninterleave = bsq\nbyte order = 0\n" % (w, h, b))
PY
for type in Byte:1 Int16:2 UInt16:2 Int32:4 UInt32:4 Float32:4 Float64:8; do
    t=${type%:*} size=${type#*:}
    for bands in 1 3; do
        name=g_${t}_$bands
        opts=()
        [ $bands = 1 ] && opts=(-b 2)
        gdal_translate -q -of FITS -ot $t "${opts[@]}" "$work/src.raw" "$work/$name.fits" || { fail "$name: gdal_translate"; continue; }
        gdal_translate -q -of ENVI "$work/$name.fits" "$work/$name.img" || { fail "$name: GDAL read"; continue; }
        "$cli" info "$work/$name.fits" --json --values "$work/$name.npy" >"$work/$name.json" || { fail "$name: info"; continue; }
        same_values "$work/$name.npy" "$work/$name.img" "$name" "29 17 $bands $size"
    done
done
python3 - "$work/g_UInt16_1.json" "$work/g_Int16_3.json" <<'PY' || fail "data member"
import json, sys
u = json.load(open(sys.argv[1]))
d = u["data"]
assert d["format"] == "fits" and d["sample_type"] == "uint16" and d["byte_order"] == "msb", d
assert d["scaling_factor"] is None and d["lines"] == 17 and d["line_samples"] == 29, d
keys = [e["keyword"] for e in u["label"]]
assert keys[:3] == ["SIMPLE", "BITPIX", "NAXIS"] and "BZERO" in keys, keys
d = json.load(open(sys.argv[2]))["data"]
assert d["bands"] == 3 and d["sample_type"] == "int16", d
PY

# BSCALE/BZERO scaling, BLANK and NaN: files written here card by card.
python3 - "$work" <<'PY'
import struct, sys
def card(k, v):
    return ("%-8s= %20s" % (k, v)).ljust(80).encode()
def fits(path, cards, data):
    h = b"".join(card(k, v) for k, v in cards) + b"END".ljust(80)
    h = h.ljust((len(h) + 2879) // 2880 * 2880, b" ")
    data = data.ljust((len(data) + 2879) // 2880 * 2880, b"\0")
    open(path, "wb").write(h + data)
w, h = 5, 4
base = [("SIMPLE", "T"), ("NAXIS", "2"), ("NAXIS1", str(w)), ("NAXIS2", str(h))]
vals = [i * 3 - 20 for i in range(w * h)]
fits(sys.argv[1] + "/scaled.fits", [base[0], ("BITPIX", "16")] + base[1:] + [("BSCALE", "0.5"), ("BZERO", "100.0"), ("BLANK", "-20")],
     b"".join(struct.pack(">h", v) for v in vals))
f = [float(v) / 4 for v in vals]
f[7] = float("nan")
fits(sys.argv[1] + "/nan.fits", [base[0], ("BITPIX", "-32")] + base[1:], b"".join(struct.pack(">f", v) for v in f))
# Two IMAGE extensions after an empty primary HDU.
prim = b"".join(card(k, v) for k, v in [("SIMPLE", "T"), ("BITPIX", "8"), ("NAXIS", "0"), ("EXTEND", "T")]) + b"END".ljust(80)
prim = prim.ljust(2880, b" ")
def ext(bitpix, w, h, data, name):
    c = [("XTENSION", "'IMAGE   '"), ("BITPIX", str(bitpix)), ("NAXIS", "2"), ("NAXIS1", str(w)), ("NAXIS2", str(h)),
         ("PCOUNT", "0"), ("GCOUNT", "1"), ("EXTNAME", "'%s'" % name)]
    hh = b"".join(card(k, v) for k, v in c) + b"END".ljust(80)
    return hh.ljust((len(hh) + 2879) // 2880 * 2880, b" ") + data.ljust((len(data) + 2879) // 2880 * 2880, b"\0")
open(sys.argv[1] + "/ext.fits", "wb").write(prim + ext(8, 3, 2, bytes(range(6)), "SCI") +
                                             ext(-64, 2, 2, struct.pack(">4d", 1.5, 2.5, 3.5, 4.5), "ERR"))
PY
r=$("$cli" probe "$work/scaled.fits" 1 1)
case "$r" in *"raw -20"*"BLANK"*) ;; *) fail "BLANK: $r" ;; esac
r=$("$cli" probe "$work/scaled.fits" 1 2)
case "$r" in *"raw -17  scaled 91.5"*) ;; *) fail "BSCALE/BZERO: $r" ;; esac
gdal_translate -q -of ENVI "$work/scaled.fits" "$work/scaled.img" && "$cli" info "$work/scaled.fits" --values "$work/scaled.npy" >/dev/null &&
    same_values "$work/scaled.npy" "$work/scaled.img" "scaled" "5 4 1 2 scaled"
r=$("$cli" probe "$work/nan.fits" 2 3)
case "$r" in *INVALID*) ;; *) fail "NaN: $r" ;; esac
# The first row is drawn at the bottom: the top-left pixel of the picture is the last row's first value.
"$cli" export "$work/nan.fits" "$work/nan.png" --no-auto >/dev/null || fail "export of a FITS file"
"$cli" info "$work/ext.fits" --json >"$work/e1.json" || fail "extensions: info"
"$cli" info "$work/ext.fits" --json --array 2 --values "$work/e2.npy" >"$work/e2.json" || fail "extensions: --array 2"
python3 - "$work/e1.json" "$work/e2.json" "$work/e2.npy" <<'PY' || fail "IMAGE extensions as arrays"
import json, struct, sys
d1, d2 = (json.load(open(p))["data"] for p in sys.argv[1:3])
assert d1["sample_type"] == "uint8" and d1["lines"] == 2 and d1["line_samples"] == 3, d1
assert d2["sample_type"] == "float64" and d2["lines"] == 2, d2
v = open(sys.argv[3], "rb").read()
n = v[8] | v[9] << 8
assert struct.unpack("<4d", v[10 + n:]) == (1.5, 2.5, 3.5, 4.5)
PY
"$cli" info "$work/ext.fits" | grep -q "EXTNAME" || fail "header cards in the label"

# Tile-compressed (.fz, written by CFITSIO's fpack where it is installed).
if command -v fpack >/dev/null; then
    fpack -S "$work/g_Int16_3.fits" >"$work/c.fits.fz" && "$cli" info "$work/c.fits.fz" --values "$work/c.npy" >/dev/null &&
        cmp -s "$work/c.npy" "$work/g_Int16_3.npy" || fail ".fz values differ from the uncompressed file's"
fi

# Bad files: a clear message, exit 1.
head -c 3000 "$work/g_Int16_3.fits" >"$work/cut.fits"
"$cli" info "$work/cut.fits" >"$work/cut.out" 2>&1
[ $? = 1 ] && grep -qi "fits\|read" "$work/cut.out" || fail "truncated FITS: $(head -3 "$work/cut.out")"
printf 'SIMPLE  =                    T / not a FITS file at all, no END card%*s' 2900 "" >"$work/junk.fits"
"$cli" info "$work/junk.fits" >"$work/junk.out" 2>&1
[ $? = 1 ] || fail "junk FITS: exit not 1: $(head -3 "$work/junk.out")"

python3 - "$pairs" <<'PY' || failures=$((failures + 1))
import sys
bad = 0
for line in open(sys.argv[1]):
    name, ours, theirs, shape = line.rstrip("\n").split("|")
    w, h, b, size = map(int, shape.split()[:4])
    d = open(ours, "rb").read()
    n = d[8] | d[9] << 8
    mine = d[10 + n:]
    if shape.endswith("scaled"):
        # GDAL 3.6 applies BSCALE/BZERO and keeps the 16-bit type (truncating), while it also reports
        # the scale and offset; the stored values times the scaling give its numbers.
        import struct
        mine = struct.pack("<%dh" % (w * h), *(int(v * 0.5 + 100.0) for v in struct.unpack("<%dh" % (w * h), mine)))
    g = open(theirs, "rb").read()
    row = w * size
    flipped = b"".join(g[(k * h + (h - 1 - r)) * row:(k * h + (h - 1 - r) + 1) * row] for k in range(b) for r in range(h))
    if mine != flipped:
        print("FAIL: %s: values differ from GDAL's (rows flipped)" % name)
        bad += 1
sys.exit(1 if bad else 0)
PY
echo "fits: $failures failure(s)"
[ $failures = 0 ]
