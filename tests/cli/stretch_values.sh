#!/usr/bin/env bash
# keldan-cli export --ends-value LO HI and --stretch zscale: the line's ends at typed values (physical
# where the label scales) export exactly what --ends at the levels those values stand for exports;
# zscale's ends are those of IRAF's algorithm (1000 evenly spaced valid values, line fit with
# contrast 0.25, 2.5-sigma rejection grown over 1 % of the samples, at most 5 passes, stop below
# half of the samples or 5), computed here over GDAL's values of the band. Usage errors.
# Args: $1 keldan-cli, $2 source dir.
set -u
cli=$1
src=$2
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
command -v gdal_translate >/dev/null || {
    echo "GDAL's tools are not installed"
    exit 1
}
m=$src/samples/modern
map=$src/tests/fixtures/map/map_cylindrical.img
gdal_translate -q -of PDS4 -ot Float64 -scale 0 4095 0.0123 0.987654321 \
    "$m/FLB_431397159EDR_F0141262FHAZ00323M1.IMG" "$work/flb_f64.xml" 2>/dev/null || fail "gdal_translate"

# The level a typed value stands for, as the graph counts them: a normalised band's valid range in
# 255 steps (the nearest), an 8-bit band's value itself.
levels() { # file lo hi -> "LOW HIGH"
    "$cli" info "$1" --json | python3 -c '
import json, sys
d = json.load(sys.stdin)["data"]
lo, hi = float(sys.argv[1]), float(sys.argv[2])
f = d.get("scaling_factor") or 1.0
o = d.get("offset_value") or 0.0
if d.get("scaling_factor") is not None or d.get("offset_value") is not None:
    lo, hi = (lo - o) / f, (hi - o) / f
a, b = sorted((lo, hi))
def level(v):
    if d["normalized"]:
        r0, r1 = d["valid_range"]
        x = (v - r0) * 255 / (r1 - r0)
        x = int(abs(x) + 0.5) * (1 if x >= 0 else -1)
    else:
        x = int(v // 1)
    return min(255, max(0, x))
print(level(a), level(b))' "$2" "$3"
}

# file lo hi (as typed)
while read -r file lo hi; do
    f=$file
    [ "${f#@W/}" != "$f" ] && f=$work/${f#@W/} || f=$src/$file
    read -r l h < <(levels "$f" "$lo" "$hi")
    "$cli" export "$f" "$work/v.png" --no-auto --ends-value "$lo" "$hi" || fail "--ends-value $file"
    "$cli" export "$f" "$work/e.png" --no-auto --ends "$l" "$h" || fail "--ends $file $l $h"
    cmp -s "$work/v.png" "$work/e.png" || fail "$file --ends-value $lo $hi differs from --ends $l $h"
done <<'LIST'
tests/fixtures/map/map_cylindrical.img -40 900
tests/fixtures/map/map_cylindrical.img -49.5 970.5
samples/modern/FF01.LBL 10 200
samples/modern/FLB_431397159EDR_F0141262FHAZ00323M1.IMG 300 900.5
@W/flb_f64.xml 0.03 0.32
LIST

# zscale over GDAL's values. file specials(comma-separated, - for none)
while read -r file specials; do
    f=$file
    [ "${f#@W/}" != "$f" ] && f=$work/${f#@W/} || f=$src/$file
    gdal_translate -q -of ENVI -ot Float64 -b 1 "$f" "$work/all.bin" || fail "ENVI $file"
    read -r z1 z2 < <(python3 - "$work/all.bin" "$specials" <<'PY'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
specials = set() if sys.argv[2] == "-" else {float(x) for x in sys.argv[2].split(",")}
vals = [v for v in struct.unpack(f"<{len(data) // 8}d", data) if math.isfinite(v) and v not in specials]
stride = max(1, len(vals) // 1000)
s = sorted(vals[::stride][:1000])
n = len(s)
vmin, vmax = s[0], s[-1]
minpix = max(5, int(n * 0.5))
grow = max(1, int(n * 0.01))
bad = [False] * n
good, last = n, n + 1
slope = 0.0
for _ in range(5):
    if good >= last or good < minpix:
        break
    xs = [i for i in range(n) if not bad[i]]
    mx = sum(xs) / len(xs)
    my = math.fsum(s[i] for i in xs) / len(xs)
    sxx = math.fsum((i - mx) ** 2 for i in xs)
    slope = math.fsum((i - mx) * (s[i] - my) for i in xs) / sxx if sxx else 0.0
    icpt = my - slope * mx
    flat = [s[i] - (slope * i + icpt) for i in range(n)]
    fg = [flat[i] for i in xs]
    mf = math.fsum(fg) / len(fg)
    thr = 2.5 * math.sqrt(math.fsum((v - mf) ** 2 for v in fg) / len(fg))
    marked = [bad[i] or flat[i] < -thr or flat[i] > thr for i in range(n)]
    bad = [any(marked[max(0, i - grow // 2): i + (grow - 1) // 2 + 1]) for i in range(n)]
    last, good = good, bad.count(False)
if good >= minpix:
    slope /= 0.25
    c = (n - 1) // 2
    med = s[n // 2] if n % 2 else (s[n // 2 - 1] + s[n // 2]) / 2
    vmin = max(vmin, med - (c - 1) * slope)
    vmax = min(vmax, med + (n - c) * slope)
print(repr(vmin), repr(vmax))
PY
    )
    # zscale works on stored values: the ends as levels of those.
    read -r l h < <("$cli" info "$f" --json | python3 -c '
import json, sys
d = json.load(sys.stdin)["data"]
a, b = float(sys.argv[1]), float(sys.argv[2])
def level(v):
    if d["normalized"]:
        r0, r1 = d["valid_range"]
        x = (v - r0) * 255 / (r1 - r0)
        x = int(abs(x) + 0.5) * (1 if x >= 0 else -1)
    else:
        x = int(v // 1)
    return min(255, max(0, x))
print(level(a), level(b))' "$z1" "$z2")
    "$cli" export "$f" "$work/z.png" --no-auto --stretch zscale || fail "--stretch zscale $file"
    "$cli" export "$f" "$work/e.png" --no-auto --ends "$l" "$h" || fail "--ends $file $l $h"
    cmp -s "$work/z.png" "$work/e.png" || fail "$file: zscale ($z1 $z2) is not --ends $l $h"
done <<'LIST'
samples/modern/FLB_431397159EDR_F0141262FHAZ00323M1.IMG 0
samples/modern/FF01.LBL -
tests/fixtures/map/map_cylindrical.img -32768,32767
@W/flb_f64.xml -
samples/modern/pds3_1band_float.IMG -
LIST

# Values out of order or not numbers are refused as --ends refuses its own (exit 1), a missing one is
# a usage error (exit 2).
for args in "--ends-value 5 1:1" "--ends-value a 1:1" "--ends-value nan 2:1" "--ends-value 1:2"; do
    # shellcheck disable=SC2086
    "$cli" export "$map" "$work/x.png" ${args%:*} >/dev/null 2>"$work/err"
    rc=$?
    [ $rc -eq "${args#*:}" ] || fail "export ${args%:*} exits $rc, not ${args#*:}"
done
grep -q "ends-value" "$work/err" || fail "no message for a missing value: $(cat "$work/err")"

[ "$failures" -eq 0 ] || exit 1
echo "stretch_values: all checks passed"
