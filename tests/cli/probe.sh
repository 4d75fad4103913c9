#!/usr/bin/env bash
# keldan-cli probe and export --stretch: the JSON members of a pixel, values and coordinates against the
# independent readers (gdallocationinfo / gdaltransform 3.6, run when the fixtures were made), a point
# outside the image, --band, usage errors; --stretch minmax exports what --ends at the histogram's
# lowest and highest counted levels exports.
# Args: $1 keldan-cli, $2 source dir.
set -u
cli=$1
src=$2
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# file line sample raw scaled unit special latitude longitude
while read -r file line sample raw scaled unit special lat lon; do
    if ! "$cli" probe "$src/$file" "$line" "$sample" --json >"$work/p.json"; then
        fail "$file $line $sample: probe failed"
        continue
    fi
    python3 - "$work/p.json" "$line" "$sample" "$raw" "$scaled" "$unit" "$special" "$lat" "$lon" <<'PY' ||
import json, sys
d = json.load(open(sys.argv[1]))
assert list(d) == ["line", "sample", "band", "raw", "scaled", "unit", "special", "level", "latitude",
                   "longitude"], list(d)
line, sample, raw, scaled, unit, special, lat, lon = sys.argv[2:]
assert d["line"] == int(line) and d["sample"] == int(sample) and d["band"] == 1, d
assert d["raw"] == int(raw) and isinstance(d["raw"], int), d["raw"]
assert d["scaled"] == (None if scaled == "-" else float(scaled)), d["scaled"]
assert d["unit"] == (None if unit == "-" else unit), d["unit"]
assert d["special"] == (None if special == "-" else special.replace("_", " ")), d["special"]
assert isinstance(d["level"], int) and 0 <= d["level"] <= 255, d["level"]
for key, want in (("latitude", lat), ("longitude", lon)):
    if want == "-":
        assert d[key] is None, (key, d[key])
    else:
        assert abs(d[key] - float(want)) < 1e-6, (key, d[key], want)
PY
        fail "$file $line $sample: $(cat "$work/p.json")"
done <<'LIST'
tests/fixtures/map/map_cylindrical.img 1 1 101 -49.5 KELVIN - 0.994074087045705 178.059188687196
tests/fixtures/map/map_cylindrical.img 21 41 2141 970.5 KELVIN - -0.899400364469924 181.846137590228
tests/fixtures/map/map_cylindrical.img 2 3 -32768 - - MISSING 0.8994003644699238 178.24853613234805
tests/fixtures/map/map_cylindrical.img 3 4 32767 - - HIGH_SATURATION 0.8047266876255 178.343209854924
tests/fixtures/map/map_polar_pds4.xml 8 4 804 302 - - 89.8420055692481 261.3843518158359
tests/fixtures/map/map_sinusoidal.img 5 11 511 155.5 KELVIN - -17.4552309156033 141.647247883938
samples/C2064910.IMG 400 400 41 - - - - -
samples/modern/FLB_431397159EDR_F0141262FHAZ00323M1.IMG 500 500 504 - - - - -
samples/modern/pds3_3bands.IMG 5 5 39 - - - - -
LIST

# The level is the grey export shows for the pixel.
"$cli" probe "$src/samples/C2064910.IMG" 400 400 --json >"$work/v.json" || fail "probe C2064910"
"$cli" export "$src/samples/C2064910.IMG" "$work/v.bmp" || fail "export C2064910"
python3 - "$work/v.json" "$work/v.bmp" <<'PY' || fail "level is not the exported grey"
import json, struct, sys
d = json.load(open(sys.argv[1]))
b = open(sys.argv[2], "rb").read()
off, = struct.unpack_from("<I", b, 10)
w, h = struct.unpack_from("<ii", b, 18)
stride = (w + 3) & ~3
index = b[off + (h - d["line"]) * stride + d["sample"] - 1]
grey = b[14 + 40 + 4 * index + 2]  # the colour table's red byte
assert grey == d["level"], (grey, d["level"])
PY

# The plain text is the readout pane's.
text=$("$cli" probe "$src/tests/fixtures/map/map_cylindrical.img" 2 3)
case "$text" in
"L 2 S 3  raw -32768  MISSING  level "*"  lat 0.899400 lon 178.248536 E") ;;
*) fail "probe text: $text" ;;
esac

# --band: the chosen band, counted from 1; a band the file lacks is a usage error.
"$cli" probe "$src/samples/modern/pds3_3bands.IMG" 5 5 --band 3 --json | grep -q '"band": 3' || fail "--band 3"
"$cli" probe "$src/samples/modern/pds3_3bands.IMG" 5 5 --band 4 >/dev/null 2>&1
[ $? -eq 2 ] || fail "--band 4 of three bands is not a usage error"

# Outside the image: exit 1 with a message.
"$cli" probe "$src/tests/fixtures/map/map_cylindrical.img" 22 1 >"$work/o" 2>"$work/e"
[ $? -eq 1 ] || fail "a line past the image does not exit 1"
grep -q "outside the image" "$work/e" || fail "no message for a point outside: $(cat "$work/e")"
"$cli" probe "$src/tests/fixtures/map/map_cylindrical.img" 1 0 >/dev/null 2>&1
[ $? -eq 1 ] || fail "sample 0 does not exit 1"
for args in "1" "1 x" "1 2 3"; do
    # shellcheck disable=SC2086
    "$cli" probe "$src/samples/C2064910.IMG" $args >/dev/null 2>&1
    [ $? -eq 2 ] || fail "probe $args is not a usage error"
done

# export --stretch: bad kinds and percent pairs are usage errors.
for kind in gamma percent:50,50 percent:1 percent:-1,50 percent:2,101; do
    "$cli" export "$src/samples/C2064910.IMG" "$work/s.bmp" --stretch "$kind" >/dev/null 2>&1
    [ $? -eq 2 ] || fail "--stretch $kind is not a usage error"
done
# min/max = the line's ends at the lowest and highest counted level.
read -r low high < <("$cli" info "$src/samples/C2064910.IMG" --json | python3 -c '
import json, sys
c = json.load(sys.stdin)["histogram"]["counts"]
n = [i for i, v in enumerate(c) if v]
print(n[0], n[-1])')
"$cli" export "$src/samples/C2064910.IMG" "$work/m.bmp" --stretch minmax || fail "--stretch minmax"
"$cli" export "$src/samples/C2064910.IMG" "$work/e.bmp" --ends "$low" "$high" || fail "--ends $low $high"
cmp -s "$work/m.bmp" "$work/e.bmp" || fail "--stretch minmax differs from --ends $low $high"
for kind in percent percent:1,99 equalize log sqrt; do
    "$cli" export "$src/samples/C2064910.IMG" "$work/k.png" --stretch "$kind" || fail "--stretch $kind"
done

[ "$failures" -eq 0 ] || exit 1
echo "probe: all checks passed"
