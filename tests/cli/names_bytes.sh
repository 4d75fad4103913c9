#!/bin/bash
# Names that are not UTF-8 round-trip through walk --json and export --to --jsonl: beside the text (with
# U+FFFD) a *_bytes member holds the exact bytes, percent-escaped, which a script turns back into the
# name and opens.
# $1 = keldan-cli, $2 = source directory.
set -u
cli=$1
src=$2
tmp=$(mktemp -d /tmp/keldan-names-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export KELDAN_INI=$tmp/KELDAN.INI
mkdir "$tmp/in"
for name in $'a_caf\xe9.IMQ' 'b_100%.IMQ' 'c_plain.IMQ' $'d_\xff\xfe.IMQ'; do
    cp "$src/samples/C2064910.IMQ" "$tmp/in/$name"
done
"$cli" walk "$tmp/in/0.IMQ" --top "$tmp/in" --json >"$tmp/walk.json" || { echo "FAIL: walk"; exit 1; }
"$cli" export --to "$tmp/out" --jsonl --quiet "$tmp/in" >"$tmp/export.jsonl" 2>"$tmp/err" ||
    { echo "FAIL: export --to: $(cat "$tmp/err")"; exit 1; }
python3 - "$tmp" <<'PY'
import json, os, sys
from urllib.parse import unquote_to_bytes
tmp = sys.argv[1]
def exact(text, escaped):
    return unquote_to_bytes(escaped) if escaped is not None else text.encode()
names = []
for e in json.load(open(tmp + "/walk.json", encoding="utf-8")):
    p = exact(e, None) if isinstance(e, str) else exact(e["path"], e["path_bytes"])
    names.append(os.path.basename(p))
    assert os.path.isfile(p), p
want = sorted(os.listdir(os.fsencode(tmp + "/in")))
assert names == want, (names, want)
seen = []
for line in open(tmp + "/export.jsonl", encoding="utf-8"):
    j = json.loads(line)
    f, o = exact(j["file"], j.get("file_bytes")), exact(j["output"], j.get("output_bytes"))
    assert os.path.isfile(f) and os.path.isfile(o), (f, o, j)
    assert ("file_bytes" in j) == (b"\xe9" in f or b"\xff" in f), j
    seen.append(os.path.basename(f))
assert sorted(seen) == want, (seen, want)
PY
[ $? -eq 0 ] && echo "all name checks passed"
