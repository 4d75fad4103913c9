#!/usr/bin/env bash
# PDS3 ^QUBE products and ISIS2 cubes against GDAL 3.6 (gdal_translate -of ENVI through its ISIS2
# driver) as the independent reader: the real ISIS2 cube of tests/fixtures/isis; cubes GDAL writes
# (Byte, Int16, UInt16, Float32, Float64, attached and detached); QUBEs in every order of the three
# axes, with and without suffix planes, of several core types (VAX reals among them) made by
# make_qube.py and checked against the values it wrote and, where GDAL reads the cube (no suffix
# planes), against GDAL's; the special values named; BAND_BIN in data.band_info; bad labels.
# Args: $1 keldan-cli, $2 source dir.
set -u
cli=$1
src=$2
fx=$src/tests/fixtures/isis
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KELDAN_INI=$work/KELDAN.INI
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pairs=$work/pairs
same_values() { echo "$3|$1|$2" >>"$pairs"; }

# The real ISIS2 cube: an SFDU-marked label, SUN_REAL with the ISIS special values.
"$cli" info "$fx/arvidson_original_truncated.cub" --json --values "$work/a.npy" >"$work/a.json" || fail "ISIS2 cube: info"
cmp -s "$work/a.npy" "$fx/arvidson_original_truncated.npy" || fail "ISIS2 cube: values differ from GDAL's"
python3 - "$work/a.json" <<'PY' || fail "ISIS2 cube: data member"
import json, sys
d = json.load(open(sys.argv[1]))["data"]
assert d["format"] == "qube" and d["sample_type"] == "float32" and d["byte_order"] == "msb", d
assert d["offset"] == 7 * 512 and len(d["special_values"]) == 5, d
assert d["band_info"][0]["center"] == 1.0, d
PY
r=$("$cli" probe "$fx/arvidson_original_truncated.cub" 1 1)
case "$r" in *"NULL"*"lat -5.544936 lon 96.806475 E"*) ;; *) fail "ISIS2 cube probe: $r" ;; esac
theirs=$(echo "39.5 0.5" | gdaltransform "$fx/arvidson_original_truncated.cub" -t_srs "+proj=longlat +R=6051000 +no_defs")
ours=$("$cli" probe "$fx/arvidson_original_truncated.cub" 1 40 --json | sed -n 's/.*"l[a-z]*itude": \([^,]*\),*$/\1/p' | tr '\n' ' ')
python3 -c "
import sys
lat, lon = map(float, '$ours'.split()); glon, glat = map(float, '$theirs'.split()[:2])
sys.exit(0 if abs(lat - glat) < 1e-6 and abs(lon - glon) < 1e-6 else 1)" || fail "ISIS2 coordinates: ours $ours, gdaltransform $theirs"

# Cubes GDAL's ISIS2 driver writes.
python3 - "$work/src" <<'PY'
import struct, sys
w, h, b = 23, 17, 3
open(sys.argv[1] + ".raw", "wb").write(b"".join(struct.pack("<h", ((i * 37 + k * 1000) % 3000) - 1000)
                                              for k in range(b) for i in range(w * h)))
open(sys.argv[1] + ".hdr", "w").write("ENVI\nsamples = %d\nlines = %d\nbands = %d\nheader offset = 0\n"
                                      "file type = ENVI Standard\ndata type = 2\ninterleave = bsq\nbyte order = 0\n" % (w, h, b))
PY
for type in Byte Int16 UInt16 Float32 Float64; do
    for how in ATTACHED DETACHED; do
        name=g_${type}_$how
        open=$work/$name.cub
        [ $how = DETACHED ] && open=$work/$name.lbl
        gdal_translate -q -of ISIS2 -ot $type -co LABELING_METHOD=$how "$work/src.raw" "$open" || { fail "$name: gdal_translate"; continue; }
        [ -f "$open" ] || { fail "$name: no $open"; continue; }
        gdal_translate -q -of ENVI "$open" "$work/$name.img" || { fail "$name: GDAL read"; continue; }
        "$cli" info "$open" --values "$work/$name.npy" >/dev/null || { fail "$name: info"; continue; }
        same_values "$work/$name.npy" "$work/$name.img" "$name"
    done
done

# Every axis order, with and without suffixes, several core types.
for axes in SLB SBL BSL LSB LBS BLS; do
    for type in MSB_INTEGER:2 LSB_INTEGER:2 MSB_UNSIGNED_INTEGER:1 IEEE_REAL:4 PC_REAL:4 IEEE_REAL:8 VAX_REAL:4; do
        for suffix in 0,0,0 1,2,1; do
            echo "$work/q_${axes}_${type%%:*}${type##*:}_${suffix//,/}.cub $type $axes $suffix"
        done
    done
done | python3 "$src/tests/cli/make_qube.py" || fail "make_qube.py"
for f in "$work"/q_*.cub; do
    name=$(basename "$f" .cub)
    "$cli" info "$f" --values "$work/$name.npy" >/dev/null || { fail "$name: info"; continue; }
    same_values "$work/$name.npy" "$f.values" "$name"
    # GDAL 3.6's ISIS2 driver reads band-sequential cores without suffixes only, takes CORE_ITEMS as
    # (samples, lines, bands) whatever AXIS_NAME says, and reads LSB_INTEGER and VAX_REAL as if they
    # were most significant byte first IEEE: it is the peer for the rest.
    case $name in
    q_SLB_MSB_INTEGER2_000 | q_SLB_MSB_UNSIGNED_INTEGER1_000 | q_SLB_IEEE_REAL4_000 | q_SLB_IEEE_REAL8_000 | q_SLB_PC_REAL4_000)
        gdal_translate -q -of ENVI "$f" "$work/$name.img" || { fail "$name: GDAL read"; continue; }
        same_values "$work/$name.npy" "$work/$name.img" "$name (GDAL)"
        ;;
    esac
done

# The ISIS2 form with special values, and the band bins.
echo "$work/i2.cub IEEE_REAL:4 SBL 0,0,0 isis2" | python3 "$src/tests/cli/make_qube.py"
"$cli" info "$work/i2.cub" --json --values "$work/i2.npy" >"$work/i2.json" || fail "ISIS2 form: info"
same_values "$work/i2.npy" "$work/i2.cub.values" "ISIS2 form"
r=$("$cli" probe "$work/i2.cub" 1 1)
case "$r" in *NULL*) ;; *) fail "ISIS2 form NULL: $r" ;; esac
python3 - "$work/i2.json" <<'PY' || fail "ISIS2 form: data member"
import json, sys
d = json.load(open(sys.argv[1]))["data"]
assert d["band_storage"] == "bil" and d["bands"] == 3 and d["lines"] == 5 and d["line_samples"] == 7, d
assert [b["center"] for b in d["band_info"]] == [0.35, 0.45, 0.55], d["band_info"]
assert [b["width"] for b in d["band_info"]] == [0.1, 0.1, 0.1] and d["band_info"][0]["unit"] == "MICROMETER"
PY

# Bad labels: a clear message, exit 1.
bad() { # name, python expression on the label text s, message part
    echo "$work/bad.cub MSB_INTEGER:2 SLB 0,0,0" | python3 "$src/tests/cli/make_qube.py"
    python3 - "$work/bad.cub" "$2" <<'PY'
import sys
d = open(sys.argv[1], "rb").read()
s = d[:2048].decode()
s = eval(sys.argv[2])
open(sys.argv[1], "wb").write(s.encode().ljust(2048, b" ")[:2048] + d[2048:])
PY
    "$cli" info "$work/bad.cub" >"$work/bad.out" 2>&1
    local rc=$?
    [ $rc = 1 ] || fail "$1: exit $rc"
    grep -q "$3" "$work/bad.out" || fail "$1: message: $(head -3 "$work/bad.out")"
}
bad "two SAMPLE axes" 's.replace("(SAMPLE, LINE, BAND)", "(SAMPLE, SAMPLE, BAND)")' "not an order of SAMPLE"
bad "unknown type" 's.replace("MSB_INTEGER", "MSB_QUATERNION")' "not a type this reader knows"
bad "bytes and type" 's.replace("CORE_ITEM_BYTES = 2", "CORE_ITEM_BYTES = 3")' "does not fit"
bad "sizes and axes" 's.replace("CORE_ITEMS = (7, 5, 3)", "CORE_ITEMS = (7, 5)   ")' "do not describe"
bad "huge core" 's.replace("CORE_ITEMS = (7, 5, 3)", "CORE_ITEMS = (2000000000, 2000000000, 3)")' "too large\|more memory"
bad "negative suffix" 's.replace("SUFFIX_ITEMS = (0, 0, 0)", "SUFFIX_ITEMS = (0, -1, 0)")' "SUFFIX_ITEMS"
bad "past the end" 's.replace("^QUBE = 5", "^QUBE = 99")' "past the end"

python3 - "$pairs" <<'PY' || failures=$((failures + 1))
import sys
bad = 0
for line in open(sys.argv[1]):
    name, ours, theirs = line.rstrip("\n").split("|")
    d = open(ours, "rb").read()
    n = d[8] | d[9] << 8
    if d[10 + n:] != open(theirs, "rb").read():
        print("FAIL: %s: values differ from %s" % (name, theirs))
        bad += 1
sys.exit(1 if bad else 0)
PY
echo "qube: $failures failure(s)"
[ $failures = 0 ]
