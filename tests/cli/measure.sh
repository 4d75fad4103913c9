#!/usr/bin/env bash
# keldan-cli spectrum, profile and stats against GDAL as an independent reader, run here on the same
# files: every band's value at a pixel equals gdallocationinfo -valonly; a box's mean, population
# sigma and count equal a direct computation over GDAL's values of the box (special values left
# out); a profile's points follow the rule (one per step along the longer axis, the nearest pixel,
# distance along the line, in metres from the map scale) and carry GDAL's values; region statistics
# equal gdalinfo -stats on a gdal_translate -srcwin crop of the region (1e-12 relative; GDAL's
# deviation is the population one). Products GDAL writes (PDS4 and VICAR, BSQ/BIL/BIP, integer and
# real) are made here from the samples. Also: CSV members, usage errors, points outside.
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
if ! command -v gdallocationinfo >/dev/null || ! command -v gdal_translate >/dev/null; then
    echo "GDAL's tools are not installed"
    exit 1
fi

# A file of the list: @W/ names one made here, others lie in the source tree.
where() {
    case $1 in
    @W/*) echo "$work/${1#@W/}" ;;
    *) echo "$src/$1" ;;
    esac
}

m=$src/samples/modern
map=$src/tests/fixtures/map/map_cylindrical.img
# Products of several bands, in each storage and in real values, written by GDAL.
gdal_translate -q -of PDS4 -co INTERLEAVE=BIP -ot Float32 -scale 0 20000 -1.5 3.25 "$m/pds3_3bands.IMG" \
    "$work/bip_float.xml" || fail "gdal_translate bip_float"
gdal_translate -q -of PDS4 -co INTERLEAVE=BIL -ot Float64 -scale 0 4095 0.0123 0.987654321 \
    "$m/FLB_431397159EDR_F0141262FHAZ00323M1.IMG" "$work/flb_f64.xml" || fail "gdal_translate flb_f64"
gdal_translate -q -of VICAR "$m/pds3_3bands.IMG" "$work/three.vic" || fail "gdal_translate three.vic"
gdal_translate -q -of VICAR -ot Float32 -scale 0 255 -10 10 "$m/FF01.LBL" "$work/ff01_real.vic" ||
    fail "gdal_translate ff01_real.vic"

# ---- spectrum: every band against gdallocationinfo --------------------------------------------------
# file line sample
while read -r file line sample; do
    f=$(where "$file")
    "$cli" spectrum "$f" "$line" "$sample" --json >"$work/s.json" || {
        fail "spectrum $file $line $sample failed"
        continue
    }
    gdallocationinfo -valonly "$f" $((sample - 1)) $((line - 1)) >"$work/g.txt" 2>/dev/null ||
        fail "gdallocationinfo $file"
    python3 - "$work/s.json" "$work/g.txt" "$line" "$sample" <<'PY' || fail "spectrum $file $line $sample: $(cat "$work/s.json" | head -c 600)"
import json, sys
d = json.load(open(sys.argv[1]))
g = [float(x) for x in open(sys.argv[2]).read().split()]
assert d["line"] == int(sys.argv[3]) and d["sample"] == int(sys.argv[4]), d
assert [b["band"] for b in d["bands"]] == list(range(1, len(g) + 1)), (d["bands"], g)
for b, want in zip(d["bands"], g):
    assert set(["band", "wavelength", "unit", "value", "sigma", "n"]) <= set(b), b
    if b["special"] is None:
        # gdallocationinfo writes 15 significant digits.
        assert float("%.15g" % b["value"]) == want and b["n"] == 1 and b["sigma"] is None, (b, want)
    else:
        assert b["value"] is None and b["n"] == 0, b
PY
done <<'LIST'
samples/modern/pds3_3bands.IMG 3 4
samples/modern/pds3_3bands.IMG 10 10
samples/modern/pds4/three_bands_bil.xml 7 2
samples/modern/pds3_1band_float.IMG 5 6
samples/modern/pds4/float32.xml 10 1
samples/modern/FLB_431397159EDR_F0141262FHAZ00323M1.IMG 500 500
samples/modern/vicar/ff01.vic 1000 17
@W/bip_float.xml 2 9
@W/bip_float.xml 1 1
@W/flb_f64.xml 777 123
@W/three.vic 6 4
@W/ff01_real.vic 33 1024
tests/fixtures/map/map_cylindrical.img 21 41
tests/fixtures/map/map_cylindrical.img 2 3
LIST
# The special pixel is a gap, named, where GDAL reads the stored constant.
"$cli" spectrum "$map" 3 4 --json | python3 -c '
import json, sys
b = json.load(sys.stdin)["bands"][0]
assert b["value"] is None and b["special"] == "HIGH SATURATION" and b["n"] == 0, b' || fail "spectrum special"
# Scaled values: stored x 0.5 - 100, in the label's unit.
"$cli" spectrum "$map" 21 41 --json | python3 -c '
import json, sys
d = json.load(sys.stdin)
b = d["bands"][0]
assert b["value"] == 2141 and b["scaled"] == 970.5 and d["value_unit"] == "KELVIN", d' || fail "spectrum scaled"

# ---- spectrum --box: mean, population sigma and count over GDAL's values of the box ------------------
# file line sample H W  (the box from line - (H-1)/2, sample - (W-1)/2, clipped to the image)
while read -r file line sample h w; do
    f=$(where "$file")
    "$cli" spectrum "$f" "$line" "$sample" --box "$h" "$w" --json >"$work/s.json" || {
        fail "spectrum --box $file"
        continue
    }
    bands=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["bands"]))' "$work/s.json")
    read -r x0 y0 cw ch < <(python3 - "$f" "$line" "$sample" "$h" "$w" "$work/s.json" <<'PY'
import json, sys
line, sample, h, w = map(int, sys.argv[2:6])
d = json.load(open(sys.argv[6]))
fl = max(1, line - (h - 1) // 2); fs = max(1, sample - (w - 1) // 2)
box = d["box"]
assert box["first_line"] == fl and box["first_sample"] == fs, box
print(fs - 1, fl - 1, box["last_sample"] - fs + 1, box["last_line"] - fl + 1)
PY
    )
    for ((b = 1; b <= bands; b++)); do
        gdal_translate -q -of ENVI -ot Float64 -b "$b" -srcwin "$x0" "$y0" "$cw" "$ch" "$f" "$work/b$b.bin" || fail "XYZ $file"
    done
    python3 - "$work/s.json" "$work" "$bands" <<'PY' || fail "spectrum --box $file $line $sample $h $w"
import json, math, struct, sys
def values(path):
    data = open(path, "rb").read()
    return list(struct.unpack(f"<{len(data) // 8}d", data))
d = json.load(open(sys.argv[1]))
specials = {-32768.0, 32767.0}  # the fixture's MISSING and HIGH SATURATION constants
for b in range(1, int(sys.argv[3]) + 1):
    vals = values(f"{sys.argv[2]}/b{b}.bin")
    vals = [v for v in vals if v not in specials and math.isfinite(v)]
    got = d["bands"][b - 1]
    assert got["n"] == len(vals), (got, len(vals))
    if not vals:
        assert got["value"] is None and got["sigma"] is None, got
        continue
    mean = math.fsum(vals) / len(vals)
    sigma = math.sqrt(math.fsum((v - mean) ** 2 for v in vals) / len(vals))
    assert abs(got["value"] - mean) <= 1e-12 * max(1.0, abs(mean)), (got, mean)
    assert abs(got["sigma"] - sigma) <= 1e-12 * max(1.0, sigma), (got, sigma)
PY
done <<'LIST'
samples/modern/pds3_3bands.IMG 5 5 3 3
samples/modern/pds3_3bands.IMG 1 1 4 5
samples/modern/pds3_3bands.IMG 10 10 2 2
@W/bip_float.xml 5 6 7 3
@W/flb_f64.xml 512 300 9 11
tests/fixtures/map/map_cylindrical.img 3 3 3 3
tests/fixtures/map/map_cylindrical.img 2 3 3 1
LIST

# ---- profile: the rule, and GDAL's values along it ----------------------------------------------------
# file band L1 S1 L2 S2 metres-per-pixel(- for none)
while read -r file band l1 s1 l2 s2 mpp; do
    f=$(where "$file")
    "$cli" profile "$f" "$l1" "$s1" "$l2" "$s2" --band "$band" --json >"$work/p.json" || {
        fail "profile $file"
        continue
    }
    gdal_translate -q -of ENVI -ot Float64 -b "$band" "$f" "$work/all.bin" || fail "XYZ $file"
    python3 - "$work/p.json" "$work/all.bin" "$l1" "$s1" "$l2" "$s2" "$mpp" "$f" <<'PY' || fail "profile $file $band $l1 $s1 $l2 $s2"
import json, math, struct, subprocess, sys
d = json.load(open(sys.argv[1]))
l1, s1, l2, s2 = map(int, sys.argv[3:7])
mpp = None if sys.argv[7] == "-" else float(sys.argv[7])
# GDAL's values of the band as doubles, line by line.
data = open(sys.argv[2], "rb").read()
vals = struct.unpack(f"<{len(data) // 8}d", data)
samples = json.loads(subprocess.run(["gdalinfo", "-json", sys.argv[8]], capture_output=True, text=True,
                                   check=True).stdout)["size"][0]
def nearest(x):
    return int(math.floor(abs(x) + 0.5)) * (1 if x >= 0 else -1)
n = max(abs(l2 - l1), abs(s2 - s1))
length = math.hypot(l2 - l1, s2 - s1)
pts = d["points"]
assert len(pts) == n + 1, len(pts)
for i, p in enumerate(pts):
    t = i / n if n else 0.0
    assert p["line"] == nearest(l1 + (l2 - l1) * t) and p["sample"] == nearest(s1 + (s2 - s1) * t), (i, p)
    assert abs(p["distance_px"] - length * t) <= 1e-9 * max(1, length), (i, p)
    if mpp is None:
        assert p["distance_m"] is None, p
    else:
        assert abs(p["distance_m"] - length * t * mpp) <= 1e-6 * max(1, length * mpp), (i, p, mpp)
    want = vals[(p["line"] - 1) * samples + p["sample"] - 1]
    if p["special"] is None:
        assert p["value"] == want, (i, p, want)
    else:
        assert p["value"] is None, p
assert (pts[0]["line"], pts[0]["sample"], pts[-1]["line"], pts[-1]["sample"]) == (l1, s1, l2, s2), pts
PY
done <<'LIST'
samples/modern/pds3_3bands.IMG 2 1 1 4 10 -
samples/modern/pds3_3bands.IMG 3 10 1 1 10 -
samples/modern/FLB_431397159EDR_F0141262FHAZ00323M1.IMG 1 10 900 700 37 -
@W/flb_f64.xml 1 1000 3 3 1024 -
@W/bip_float.xml 2 5 5 5 5 -
tests/fixtures/map/map_cylindrical.img 1 1 1 21 41 10000
tests/fixtures/map/map_cylindrical.img 1 2 1 4 7 10000
LIST

# ---- stats: gdalinfo -stats on a -srcwin crop ---------------------------------------------------------
# file band LINE SAMPLE HEIGHT WIDTH (- - - - for the whole image)
while read -r file band line sample h w; do
    f=$(where "$file")
    if [ "$line" = - ]; then
        "$cli" stats "$f" --band "$band" --json >"$work/t.json" || fail "stats $file"
        gdal_translate -q -of GTiff -b "$band" "$f" "$work/crop.tif" || fail "crop $file"
    else
        "$cli" stats "$f" --band "$band" --region "$line" "$sample" "$h" "$w" --json >"$work/t.json" ||
            fail "stats $file"
        gdal_translate -q -of GTiff -b "$band" -srcwin $((sample - 1)) $((line - 1)) "$w" "$h" "$f" \
            "$work/crop.tif" || fail "crop $file"
    fi
    rm -f "$work/crop.tif.aux.xml"
    gdalinfo -stats -json "$work/crop.tif" >"$work/g.json" 2>/dev/null || fail "gdalinfo -stats $file"
    python3 - "$work/t.json" "$work/g.json" <<'PY' || fail "stats $file $band $line $sample $h $w: $(cat "$work/t.json")"
import json, sys
d = json.load(open(sys.argv[1]))
g = json.load(open(sys.argv[2]))
b = g["bands"][0]
md = b["metadata"][""]
w, h = g["size"]
valid = round(float(md["STATISTICS_VALID_PERCENT"]) * w * h / 100)
assert d["valid"] == valid, (d["valid"], valid)
assert d["valid"] + sum(d["specials"].values()) == w * h, d
for ours, theirs in (("min", "STATISTICS_MINIMUM"), ("max", "STATISTICS_MAXIMUM"), ("mean", "STATISTICS_MEAN"),
                     ("std", "STATISTICS_STDDEV")):
    want = float(md[theirs])
    # GDAL writes 14 significant digits.
    assert abs(d[ours] - want) <= 1e-12 * max(abs(want), 1e-300) or d[ours] == want, (ours, d[ours], want)
assert d["min"] <= d["median"] <= d["max"], d
PY
done <<'LIST'
samples/modern/pds3_3bands.IMG 1 - - - -
samples/modern/pds3_3bands.IMG 2 3 2 5 7
samples/modern/pds3_1band_float.IMG 1 2 2 8 8
samples/modern/pds4/three_bands_bil.xml 3 - - - -
samples/modern/FLB_431397159EDR_F0141262FHAZ00323M1.IMG 1 - - - -
samples/modern/FLB_431397159EDR_F0141262FHAZ00323M1.IMG 1 100 200 301 77
samples/modern/vicar/ff01.vic 1 1 1 1024 1024
@W/bip_float.xml 3 - - - -
@W/flb_f64.xml 1 - - - -
@W/flb_f64.xml 1 17 33 500 401
@W/ff01_real.vic 1 10 10 1000 1000
tests/fixtures/map/map_cylindrical.img 1 1 1 2 41
LIST

# Specials counted by kind, the median, and the physical statistics of a scaled image (x 0.5 - 100).
"$cli" stats "$map" --json | python3 -c '
import json, sys
d = json.load(sys.stdin)
assert d["specials"] == {"MISSING": 1, "HIGH SATURATION": 1}, d["specials"]
assert d["valid"] == 21 * 41 - 2, d
s = d["scaled"]
assert s["unit"] == "KELVIN", s
for k in ("min", "max", "mean", "median"):
    assert abs(s[k] - (d[k] * 0.5 - 100)) < 1e-9, (k, s, d)
assert abs(s["std"] - d["std"] * 0.5) < 1e-9, s' || fail "stats specials and scaling"
# An even count's median is the mean of the two middle values: 0 ... 99 gives 49.5.
"$cli" stats "$m/pds3_1band.IMG" --json | python3 -c '
import json, sys
d = json.load(sys.stdin)
assert d["median"] == 49.5 and d["min"] == 0 and d["max"] == 99 and d["scaled"] is None, d' || fail "stats median"

# ---- CSV, errors --------------------------------------------------------------------------------------
"$cli" spectrum "$m/pds3_3bands.IMG" 5 5 --box 3 3 --csv >"$work/s.csv" || fail "spectrum --csv"
head -1 "$work/s.csv" | grep -q '^band,wavelength,unit,value,sigma,n,' || fail "spectrum CSV header: $(head -1 "$work/s.csv")"
[ "$(wc -l <"$work/s.csv")" -eq 4 ] || fail "spectrum CSV rows"
"$cli" profile "$m/pds3_1band.IMG" 1 1 1 10 --csv >"$work/p.csv" || fail "profile --csv"
head -1 "$work/p.csv" | grep -q '^line,sample,distance_px,distance_m,value' || fail "profile CSV header"
[ "$(wc -l <"$work/p.csv")" -eq 11 ] || fail "profile CSV rows"
"$cli" stats "$map" --csv >"$work/t.csv" || fail "stats --csv"
grep -q '^MISSING,1,$' "$work/t.csv" || fail "stats CSV specials: $(cat "$work/t.csv")"
"$cli" stats "$map" >/dev/null || fail "stats text"
"$cli" spectrum "$m/pds3_3bands.IMG" 1 1 >/dev/null || fail "spectrum text"
"$cli" profile "$map" 1 1 5 5 >/dev/null || fail "profile text"

"$cli" spectrum "$m/pds3_3bands.IMG" 11 1 2>"$work/e" >/dev/null
[ $? -eq 1 ] && grep -q "outside the image" "$work/e" || fail "spectrum outside: $(cat "$work/e")"
"$cli" profile "$m/pds3_3bands.IMG" 1 1 1 11 2>"$work/e" >/dev/null
[ $? -eq 1 ] && grep -q "outside the image" "$work/e" || fail "profile outside: $(cat "$work/e")"
"$cli" stats "$m/pds3_3bands.IMG" --region 5 5 7 2 2>"$work/e" >/dev/null
[ $? -eq 1 ] && grep -q "does not lie inside the image" "$work/e" || fail "stats outside: $(cat "$work/e")"
"$cli" stats "$m/pds3_3bands.IMG" --band 4 2>"$work/e" >/dev/null
[ $? -eq 2 ] && grep -q "has 3 bands" "$work/e" || fail "stats --band 4: $(cat "$work/e")"
for args in "spectrum F 1" "spectrum F 1 1 --box 0 3" "spectrum F 1 1 --box 3" "profile F 1 1 1" \
    "stats F --region 1 1 2" "stats F 3" "stats F --band 0" "spectrum F 1 x" "stats F --frobnicate"; do
    # shellcheck disable=SC2086
    "$cli" ${args/F/$m/pds3_3bands.IMG} >/dev/null 2>&1
    [ $? -eq 2 ] || fail "$args is not a usage error"
done
"$cli" stats "$work/nothing.img" >/dev/null 2>&1
[ $? -eq 1 ] || fail "a missing file does not exit 1"

# An SFDU image: its pixels as stored.
"$cli" stats "$src/samples/C2064910.IMG" --region 1 1 800 800 --json | python3 -c '
import json, sys
d = json.load(sys.stdin)
assert d["valid"] == 640000 and 0 <= d["min"] <= d["max"] <= 255, d' || fail "stats SFDU"

[ "$failures" -eq 0 ] || exit 1
echo "measure: all checks passed"
