#!/usr/bin/env bash
# SFDU labels: a detached label opened itself opens its image (FF17.LBL -> FF17.IMG, also in lower
# case); the physical keywords of an SFDU label (SCALING_FACTOR = 0.2 <DB>, OFFSET, MISSING) reach
# `data` and `probe`, while the drawn image stays exactly as it was.
# Args: $1 keldan-cli, $2 source dir.
set -u
cli=$1
src=$2
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

cp "$src/samples/FF17.LBL" "$src/samples/FF17.IMG" "$work/"
mkdir "$work/lower" && cp "$src/samples/FF17.LBL" "$work/lower/ff17.lbl" && cp "$src/samples/FF17.IMG" "$work/lower/ff17.img"
"$cli" info "$work/FF17.IMG" --json --values "$work/img.npy" --pixels "$work/img.pgm" >"$work/img.json" ||
    fail "FF17.IMG did not open"
for label in "$work/FF17.LBL" "$work/lower/ff17.lbl"; do
    if ! "$cli" info "$label" --json --values "$work/lbl.npy" --pixels "$work/lbl.pgm" >"$work/lbl.json"; then
        fail "$label did not open: $(head -c 300 "$work/lbl.json")"
        continue
    fi
    cmp -s "$work/img.npy" "$work/lbl.npy" || fail "$label: values differ from its image's"
    cmp -s "$work/img.pgm" "$work/lbl.pgm" || fail "$label: pixels differ from its image's"
    python3 - "$work/lbl.json" "$label" <<'PY' || fail "$label: data member"
import json, os, sys
j = json.load(open(sys.argv[1]))
d = j["data"]
assert j["ok"] and d["format"] == "pds3-sfdu", j
assert os.path.basename(d["data_file"]).lower() == "ff17.img", d
assert d["label_file"] == os.path.abspath(sys.argv[2]), d
PY
    "$cli" probe "$label" 1 1 >/dev/null || fail "$label: probe failed"
done

# The Magellan product with its physical keywords in the IMAGE object; sample 1 holds the MISSING value.
python3 - "$work" <<'PY'
import sys
w = sys.argv[1]
label = open(w + "/FF17.LBL", "rb").read()
label = label.replace(b"  SAMPLE_BITS = 8\r\n",
                      b"  SAMPLE_BITS = 8\r\n  SCALING_FACTOR = 0.2 <DB>\r\n  OFFSET = -20.2 <DB>\r\n  MISSING = 7\r\n")
assert b"SCALING_FACTOR" in label
open(w + "/MG.LBL", "wb").write(label)
image = bytearray(open(w + "/FF17.IMG", "rb").read())
image[0] = 7
image[1] = 111
open(w + "/MG.IMG", "wb").write(image)
PY
"$cli" info "$work/MG.IMG" --json --pixels "$work/mg.pgm" >"$work/mg.json" || fail "MG.IMG did not open"
"$cli" probe "$work/MG.IMG" 1 1 --json >"$work/p1.json" || fail "probe 1 1"
"$cli" probe "$work/MG.IMG" 1 2 --json >"$work/p2.json" || fail "probe 1 2"
"$cli" probe "$work/MG.IMG" 1 2 >"$work/p2.txt" || fail "probe 1 2 text"
python3 - "$work" <<'PY' || fail "SFDU physical keywords"
import json, sys
w = sys.argv[1]
d = json.load(open(w + "/mg.json"))["data"]
assert d["scaling_factor"] == 0.2 and d["offset_value"] == -20.2 and d["unit"] == "DB", d
assert d["special_values"] == [7.0], d
p1, p2 = json.load(open(w + "/p1.json")), json.load(open(w + "/p2.json"))
assert p1["raw"] == 7 and p1["special"] == "MISSING" and p1["scaled"] is None, p1
assert p2["raw"] == 111 and p2["special"] is None and abs(p2["scaled"] - 2.0) < 1e-9 and p2["unit"] == "DB", p2
assert "scaled 2" in open(w + "/p2.txt").read()
PY
# The SFDU display is unchanged by the keywords: the same pixels as without them.
cp "$work/MG.IMG" "$work/PLAIN.IMG" && cp "$work/FF17.LBL" "$work/PLAIN.LBL"
"$cli" info "$work/PLAIN.IMG" --pixels "$work/plain.pgm" >/dev/null || fail "PLAIN.IMG did not open"
cmp -s "$work/mg.pgm" "$work/plain.pgm" || fail "the physical keywords changed the SFDU picture"

[ $failures -eq 0 ] && echo "all SFDU label checks passed"
exit $((failures > 0))
