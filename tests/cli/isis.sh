#!/usr/bin/env bash
# ISIS3 cubes against GDAL (gdal_translate -of ENVI, gdaltransform 3.6) as the independent reader:
# the real cubes of tests/fixtures/isis; cubes GDAL writes (Byte, Int16, UInt16, Float32; tiled with
# tiles that do not divide the image, and band sequential; attached and detached; one and three bands);
# cubes of every pixel type and byte order made by make_isis_cube.py, each read by GDAL where GDAL
# reads the type, else checked against the values the maker wrote; the special pixels named by probe;
# BandBin in `data.band_info`; coordinates for each projection and longitude direction; bad cubes.
# Args: $1 keldan-cli, $2 source dir.
set -u
cli=$1
src=$2
fx=$src/tests/fixtures/isis
make=$src/tests/cli/make_isis_cube.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KELDAN_INI=$work/KELDAN.INI
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# Our --values payload (the .npy without its header) against a raw little-endian file: the pairs are
# gathered and compared in one run at the end (name, ours, theirs).
same_values() {
    echo "$3|$1|$2" >>"$work/pairs"
}
check_pairs() {
    [ -f "$work/pairs" ] || return 0
    python3 - "$work/pairs" <<'PY'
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
}

# The real cubes: values as GDAL read them.
for f in isis3_detached.lbl isis3_detached.cub isis3_unit_test.cub; do
    "$cli" info "$fx/$f" --values "$work/v.npy" >/dev/null || { fail "$f: info failed"; continue; }
    cmp -s "$work/v.npy" "$fx/${f%.*}.npy" || fail "$f: --values differs from GDAL's"
done
"$cli" info "$fx/isis3_unit_test.cub" --json >"$work/u.json" || fail "unit test cube: info --json"
python3 - "$work/u.json" <<'PY' || fail "unit test cube: data member"
import json, sys
d = json.load(open(sys.argv[1]))["data"]
assert d["format"] == "isis3" and d["sample_type"] == "int16" and d["byte_order"] == "lsb", d
assert d["offset"] == 65536 and d["scaling_factor"] == 0.25006486667989, d
assert d["offset_value"] == 8190.1245134999, d
assert d["band_info"] == [{"band": 1, "center": 700.0, "width": 300.0, "unit": "NANOMETERS", "name": "Red"}], d
assert -32768.0 in d["special_values"], d
PY

# Cubes GDAL writes: its own values through ENVI against ours.
python3 - "$work/src" <<'PY'
import struct, sys
w, h, b = 75, 53, 3
vals = [((i * 37 + k * 1000) % 3000) - 1000 for k in range(b) for i in range(w * h)]
open(sys.argv[1] + ".raw", "wb").write(b"".join(struct.pack("<h", v) for v in vals))
open(sys.argv[1] + ".hdr", "w").write(
    "ENVI\nsamples = %d\nlines = %d\nbands = %d\nheader offset = 0\nfile type = ENVI Standard\n"
    "data type = 2\ninterleave = bsq\nbyte order = 0\n" % (w, h, b))
PY
for type in Byte Int16 UInt16 Float32; do
    for layout in tile bsq; do
        for bands_where in 1:LABEL 3:EXTERNAL 3:LABEL; do
            bands=${bands_where%:*} where=${bands_where#*:}
            name=g_${type}_${layout}_${bands}_$where
                co=(-co DATA_LOCATION=$where)
                [ $layout = tile ] && co+=(-co TILED=YES -co BLOCKXSIZE=32 -co BLOCKYSIZE=24)
                bandopts=()
                [ $bands = 1 ] && bandopts=(-b 2)
                if [ $where = EXTERNAL ]; then out=$work/$name.lbl; else out=$work/$name.cub; fi
                gdal_translate -q -of ISIS3 -ot $type "${bandopts[@]}" "${co[@]}" \
                    "$work/src.raw" "$out" || { fail "$name: gdal_translate"; continue; }
                gdal_translate -q -of ENVI "$out" "$work/$name.img" || { fail "$name: GDAL read"; continue; }
                "$cli" info "$out" --values "$work/$name.npy" >/dev/null || { fail "$name: info failed"; continue; }
                same_values "$work/$name.npy" "$work/$name.img" "$name"
        done
    done
done

# Every pixel type and byte order, tiled (16 x 10 tiles over 37 x 23) and band sequential, one and
# three bands, attached and detached.
for type in UnsignedByte SignedWord UnsignedWord SignedInteger UnsignedInteger Real Double; do
    for order in Lsb Msb; do
        for format in Tile BandSequential; do
            for bands in 1 3; do
                for attach in attached detached; do
                    echo "$work/m_${type}_${order}_${format}_${bands}_$attach.cub $type $order $format $bands $attach"
                done
            done
        done
    done
done | python3 "$make" - || fail "make_isis_cube.py"
for type in UnsignedByte SignedWord UnsignedWord SignedInteger UnsignedInteger Real Double; do
    for order in Lsb Msb; do
        for format in Tile BandSequential; do
            for bands in 1 3; do
                for attach in attached detached; do
                    name=m_${type}_${order}_${format}_${bands}_$attach
                    open=$work/$name.cub
                    [ $attach = detached ] && open=$work/$name.lbl
                    "$cli" info "$open" --values "$work/$name.npy" >/dev/null || { fail "$name: info failed"; continue; }
                    same_values "$work/$name.npy" "$work/$name.cub.values" "$name"
                    case $type in
                    SignedInteger | UnsignedInteger | Double) ;; # GDAL 3.6 reads none of these
                    *)
                        gdal_translate -q -of ENVI "$open" "$work/$name.img" || { fail "$name: GDAL read"; continue; }
                        same_values "$work/$name.npy" "$work/$name.img" "$name"
                        ;;
                    esac
                done
            done
        done
    done
done

# The special pixels of each type named by the readout (line 1, samples 1 ... 5 of the made cubes).
while read -r type names; do
    got=""
    for s in 1 2 3 4 5; do
        r=$("$cli" probe "$work/m_${type}_Lsb_Tile_1_attached.cub" 1 $s)
        got="$got $(echo "$r" | sed -n 's/.*  \([A-Z]*\)  level.*/\1/p')"
    done
    [ "$got" = " $names" ] || fail "$type specials: got '$got', want ' $names'"
done <<'LIST'
UnsignedByte NULL HRS NULL HRS NULL
SignedWord NULL LRS LIS HIS HRS
UnsignedWord NULL LRS LIS HIS HRS
SignedInteger NULL LRS LIS HIS HRS
UnsignedInteger NULL LRS LIS HIS HRS
Real NULL LRS LIS HIS HRS
Double NULL LRS LIS HIS HRS
LIST
"$cli" info "$work/m_Real_Lsb_Tile_3_attached.cub" --json >"$work/bb.json"
python3 - "$work/bb.json" <<'PY' || fail "three-band BandBin"
import json, sys
d = json.load(open(sys.argv[1]))["data"]
assert [b["center"] for b in d["band_info"]] == [0.5, 0.6, 0.7], d["band_info"]
assert all(b["unit"] == "micrometers" for b in d["band_info"]), d["band_info"]
assert d["special_values"][0] < -3.4e38 and d["format"] == "isis3", d
PY

# Coordinates: each projection GDAL writes into a Mapping group, against gdaltransform on the same
# sphere (pixel centres). A PositiveWest map is the same map with its longitudes counted westwards
# from the same CenterLongitude (GDAL 3.6 reads LongitudeDirection as east always: its longitude for
# the west-positive map is the east-positive one's), so west = 2 CenterLongitude - east.
while IFS="|" read -r name srs ullr; do
    gdal_translate -q -of GTiff -b 1 -ot Int16 -a_srs "$srs" -a_ullr $ullr "$work/src.raw" "$work/$name.tif" || { fail "$name: GTiff"; continue; }
    gdal_translate -q -of ISIS3 "$work/$name.tif" "$work/$name.cub" || { fail "$name: ISIS3"; continue; }
    radius=$(gdalsrsinfo -o proj4 "$work/$name.cub" | tr ' ' '\n' | sed -n 's/^+R=//p;s/^+a=//p' | head -1)
    [ -n "$radius" ] || { fail "$name: no radius from gdalsrsinfo"; continue; }
    for direction in PositiveEast PositiveWest; do
        cube=$work/$name.cub
        if [ $direction = PositiveWest ]; then
            cube=$work/${name}_w.cub
            python3 - "$work/$name.cub" "$cube" <<'PY'
import re, sys
d = open(sys.argv[1], "rb").read()
w, n = re.subn(rb"(LongitudeDirection *= *)PositiveEast", rb"\1PositiveWest", d, count=1)
assert n == 1
open(sys.argv[2], "wb").write(w)
PY
        fi
        clon=$(grep -a -m1 "CenterLongitude" "$work/$name.cub" | sed 's/.*= *//')
        for p in "1 1" "53 75" "20 40"; do
            set -- $p
            ours=$("$cli" probe "$cube" $1 $2 --json | sed -n 's/.*"l[a-z]*itude": \([^,]*\),*$/\1/p' | tr '\n' ' ')
            theirs=$(echo "$(($2 - 1)).5 $(($1 - 1)).5" | gdaltransform "$work/$name.cub" -t_srs "+proj=longlat +R=$radius +no_defs")
            echo "$name $direction at $p|$ours|$theirs|$direction|$clon" >>"$work/points"
        done
    done
done <<'LIST'
eqc|+proj=eqc +lat_ts=20 +lon_0=40 +R=3396190 +units=m|100000 -200000 175000 -253000
simple|+proj=eqc +lat_ts=0 +lon_0=300 +R=3396190 +units=m|-400000 900000 -325000 847000
sinu|+proj=sinu +lon_0=100 +R=1737400 +units=m|30000 -100000 105000 -153000
polar|+proj=stere +lat_0=90 +lat_ts=90 +lon_0=0 +k=1 +R=3376200 +units=m|-37500 26500 37500 -26500
spolar|+proj=stere +lat_0=-90 +lat_ts=-90 +lon_0=45 +k=1 +R=3376200 +units=m|-37500 26500 37500 -26500
LIST
python3 - "$work/points" <<'PY' || failures=$((failures + 1))
import sys
bad = 0
for line in open(sys.argv[1]):
    what, ours, theirs, direction, clon = line.rstrip("\n").split("|")
    try:
        lat, lon = (float(x) for x in ours.split())
        glon, glat = (float(x) for x in theirs.split()[:2])
    except ValueError:
        print("FAIL: %s: ours '%s', gdaltransform '%s'" % (what, ours, theirs))
        bad += 1
        continue
    if direction == "PositiveWest":
        glon = 2 * float(clon) - glon
    d = (lon - glon) % 360.0
    if not (abs(lat - glat) < 1e-6 and min(d, 360 - d) < 1e-6):
        print("FAIL: %s: ours %s, gdaltransform %s" % (what, ours, theirs))
        bad += 1
sys.exit(1 if bad else 0)
PY
# The real detached cube (PositiveWest) at its first pixel's centre, and LongitudeDomain = 180.
r=$("$cli" probe "$fx/isis3_detached.lbl" 1 1)
case "$r" in *"lat -14.727741 lon 184.496256 W"*) ;; *) fail "detached cube coordinates: $r" ;; esac
sed 's/LongitudeDomain      = 360/LongitudeDomain      = 180/' "$fx/isis3_detached.lbl" >"$work/d180.lbl"
cp "$fx/isis3_detached.cub" "$work/"
r=$("$cli" probe "$work/d180.lbl" 1 1)
case "$r" in *"lon -175.503744 W"*) ;; *) fail "LongitudeDomain 180: $r" ;; esac

# A cube larger than the cache is read on demand, tile line by tile line: the same values.
python3 "$make" "$work/big.cub" Real Msb Tile 2 attached 900 700 64 48
KELDAN_CACHE_MB=1 "$cli" info "$work/big.cub" --values "$work/big.npy" >/dev/null || fail "cube read on demand: info"
same_values "$work/big.npy" "$work/big.cub.values" "cube read on demand"
# A reduction and a region of it, read on demand and from the whole cube in memory: the same values.
for opt in "--reduce 3" "--region 40 70 300 333"; do
    "$cli" info "$work/big.cub" $opt --values "$work/w1.npy" >/dev/null || fail "$opt in memory"
    KELDAN_CACHE_MB=1 "$cli" info "$work/big.cub" $opt --values "$work/w2.npy" >/dev/null || fail "$opt on demand"
    cmp -s "$work/w1.npy" "$work/w2.npy" || fail "$opt: on demand differs from in memory"
done

# export --to: a detached cube (label and data) converted once, an attached one beside it.
mkdir -p "$work/tree"
cp "$fx/isis3_detached.lbl" "$fx/isis3_detached.cub" "$fx/isis3_unit_test.cub" "$work/tree/"
"$cli" export --to "$work/out" "$work/tree" >"$work/tree.out" 2>&1 || fail "export --to: $(cat "$work/tree.out")"
[ "$(find "$work/out" -name '*.png' | wc -l)" = 2 ] || fail "export --to: $(find "$work/out" -type f)"

# Bad cubes: a clear message, exit 1, never a crash.
bad() { # name, label edit (python expression on the text s), expected message part
    python3 "$make" "$work/bad.cub" SignedWord Lsb Tile 1 attached
    python3 - "$work/bad.cub" "$2" <<'PY'
import sys
d = open(sys.argv[1], "rb").read()
s, rest = d[:4096].decode(), d[4096:]
s = eval(sys.argv[2])
open(sys.argv[1], "wb").write(s.encode().ljust(4096, b" ")[:4096] + rest if len(s) <= 4096 else s.encode() + rest)
PY
    "$cli" info "$work/bad.cub" >"$work/bad.out" 2>&1
    local rc=$?
    [ $rc = 1 ] || fail "$1: exit $rc"
    grep -q "$3" "$work/bad.out" || fail "$1: message: $(cat "$work/bad.out")"
}
bad "core in the label" 's.replace("StartByte   = 4097", "StartByte   = 100 ")' "lies inside the label"
bad "unknown type" 's.replace("SignedWord", "SignedQuad")' "not a type this reader knows"
bad "unknown byte order" 's.replace("= Lsb", "= Xyz")' "neither Lsb nor Msb"
bad "zero tile" 's.replace("TileLines   = 10", "TileLines   = 0 ")' "TileLines"
bad "huge sizes" 's.replace("Samples = 37", "Samples = 3700000000")' "too large\|more memory"
bad "no core" 's.replace("Object = Core", "Object = Cora")' "no Core object"
# Tiles past the end of the file: the present lines are read, the missing ones told.
python3 "$make" "$work/short.cub" SignedWord Lsb Tile 1 attached
head -c $((4096 + 4 * 16 * 10 * 2 + 100)) "$work/short.cub" >"$work/cut.cub"
"$cli" info "$work/cut.cub" >"$work/cut.out" 2>&1 || fail "truncated cube: exit $?"
grep -q "13 of 23 lines are missing" "$work/cut.out" || fail "truncated cube: missing lines not told: $(head -5 "$work/cut.out")"

check_pairs || failures=$((failures + 1))
echo "isis: $failures failure(s)"
[ $failures = 0 ]
