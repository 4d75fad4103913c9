#!/usr/bin/env bash
# keldan-cli export --to and sheet over small trees made from the real samples: which files are taken
# and in what order, the output names, the same outputs and --jsonl lines whatever -j, each output the
# same bytes as a single export, skipping and --overwrite, --shard, the progress line only on a
# terminal, and the bad cases: a damaged file, an unreadable directory, link loops, files that vanish
# while the run goes on, a full disk, Ctrl+C.
# Args: $1 keldan-cli, $2 source dir.
set -u
cli=$1
src=$2
samples=$src/samples
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The tree: files in a directory come before its subdirectories, names in NameLess order, hidden
# entries, other extensions and links to directories left out.
tree=$work/vol
mkdir -p "$tree/b_dir/deep" "$tree/A_dir" "$tree/.hidden"
cp "$samples/C2064910.IMQ" "$tree/z.IMQ"
cp "$samples/C2064910.IMG" "$tree/Y.img"
cp "$samples/F427A03.IMQ" "$tree/b_dir/f.imq"
cp "$samples/F427A03.IMQ" "$tree/b_dir/deep/g.IMQ"
cp "$samples/C2064910.IMQ" "$tree/A_dir/h.IMQ"
cp "$samples/C2064910.IMQ" "$tree/.hidden/x.IMQ"
cp "$samples/C2064910.IMQ" "$tree/.dot.IMQ"
echo text >"$tree/notes.txt"
cp "$samples/FF17.IMG" "$samples/FF17.LBL" "$tree/A_dir/"
ln -s .. "$tree/b_dir/deep/up"          # a loop through a directory link
ln -s loop2.IMQ "$tree/A_dir/loop1.IMQ" # a loop of file links
ln -s loop1.IMQ "$tree/A_dir/loop2.IMQ"
ln -s ../z.IMQ "$tree/A_dir/link.IMQ"   # a link to a file is a file

want="vol/Y.img vol/z.IMQ vol/A_dir/FF17.IMG vol/A_dir/h.IMQ vol/A_dir/link.IMQ vol/b_dir/f.imq vol/b_dir/deep/g.IMQ"
names() { python3 -c '
import json, sys
print(" ".join(json.loads(l)["output"][len(sys.argv[1]) + 1:-4] for l in open(sys.argv[2])))' "$1" "$2"; }

"$cli" export --to "$work/o1" --jsonl -j 1 "$tree" >"$work/j1" 2>"$work/e1"
rc=$?
[ $rc -eq 0 ] || fail "-j 1 exit $rc: $(cat "$work/e1")"
got=$(names "$work/o1" "$work/j1")
[ "$got" = "$want" ] || fail "walk order: got '$got', want '$want'"
grep -q "7 converted, 0 skipped, 0 failed" "$work/e1" || fail "summary: $(cat "$work/e1")"
grep -q $'\r' "$work/e1" && fail "a progress line on a file"

"$cli" export --to "$work/o4" --jsonl -j 4 "$tree" >"$work/j4" 2>/dev/null
strip() { sed 's/"seconds":[0-9.e+-]*//' "$1"; }
[ "$(strip "$work/j1" | sed "s#$work/o1#O#g")" = "$(strip "$work/j4" | sed "s#$work/o4#O#g")" ] ||
    fail "--jsonl differs between -j 1 and -j 4"
diff -r "$work/o1" "$work/o4" >/dev/null || fail "outputs differ between -j 1 and -j 4"

# Each output is what a single export writes, also with display options and as BMP.
"$cli" export "$tree/b_dir/deep/g.IMQ" "$work/single.png"
cmp -s "$work/single.png" "$work/o1/vol/b_dir/deep/g.IMQ.png" || fail "tree PNG differs from single export"
"$cli" export --to "$work/ob" --format bmp --negative --ends 20 200 -j 3 "$tree/A_dir/h.IMQ" 2>/dev/null
"$cli" export "$tree/A_dir/h.IMQ" "$work/single.bmp" --negative --ends 20 200
cmp -s "$work/single.bmp" "$work/ob/h.IMQ.bmp" || fail "a file argument: DIR/name.bmp with the options"

# --format npy: the values as the independent reader read them, byte for byte; a detached label beside
# its image is converted once (as the image), one without its image as itself.
mkdir -p "$work/modern"
cp "$samples/modern/FF01.IMG" "$samples/modern/FF01.LBL" "$samples/modern/pds3_3bands.IMG" "$work/modern/"
cp "$samples/modern/FF01.LBL" "$work/modern/ALONE.LBL"
"$cli" export --to "$work/onpy" --format npy --jsonl -j 2 "$work/modern" >"$work/jn" 2>"$work/en"
rc=$?
[ $rc -eq 0 ] || fail "npy exit $rc: $(cat "$work/en")"
[ "$(names "$work/onpy" "$work/jn")" = "modern/ALONE.LBL modern/FF01.IMG modern/pds3_3bands.IMG" ] ||
    fail "npy files: $(names "$work/onpy" "$work/jn")"
cmp -s "$work/onpy/modern/FF01.IMG.npy" "$samples/modern/expected/FF01.LBL.npy" || fail "FF01 values"
cmp -s "$work/onpy/modern/ALONE.LBL.npy" "$samples/modern/expected/FF01.LBL.npy" || fail "a label alone"
cmp -s "$work/onpy/modern/pds3_3bands.IMG.npy" "$samples/modern/expected/pds3_3bands.IMG.npy" || fail "3 bands"
"$cli" export --to "$work/oband" --band 3 --jsonl "$work/modern" >"$work/jband" 2>/dev/null
[ "$(grep -c '"ok":true' "$work/jband")" = 1 ] || fail "--band 3: only the three-band image has it"
grep -q 'the image has 1 band' "$work/jband" || fail "--band 3: the reason is in --jsonl"

# Existing outputs are skipped, and converted again with --overwrite.
touch -d 2000-01-01 "$work/o1/vol/z.IMQ.png"
"$cli" export --to "$work/o1" --jsonl "$tree" >"$work/js" 2>"$work/es"
grep -q "0 converted, 7 skipped, 0 failed" "$work/es" || fail "second run: $(cat "$work/es")"
[ "$(grep -c '"skipped":true' "$work/js")" = 7 ] || fail "skipped files in --jsonl"
"$cli" export --to "$work/o1" --overwrite "$tree" 2>/dev/null
[ "$work/o1/vol/z.IMQ.png" -nt "$work/o4/vol/z.IMQ.png" ] || [ "$(stat -c %Y "$work/o1/vol/z.IMQ.png")" -gt 946684800 ] ||
    fail "--overwrite left the old output"

# The shards of the walk order, together, are the whole run, each file once.
for k in 1 2 3; do
    "$cli" export --to "$work/os" --shard $k/3 --jsonl "$tree" 2>/dev/null
done >"$work/jsh"
[ "$(names "$work/os" "$work/jsh" | tr ' ' '\n' | sort | tr '\n' ' ')" = "$(echo $want | tr ' ' '\n' | sort | tr '\n' ' ')" ] ||
    fail "shards: $(names "$work/os" "$work/jsh")"
[ "$(names "$work/os2" <("$cli" export --to "$work/os2" --shard 2/3 --jsonl "$tree" 2>/dev/null))" = "vol/z.IMQ vol/A_dir/link.IMQ" ] ||
    fail "--shard 2/3 takes positions 2, 5"

# Usage errors.
for args in "--to" "--to $work/u" "--to $work/u --shard 4/3 $tree" "--to $work/u --shard 0/2 $tree" \
    "--to $work/u -j 0 $tree" "--to $work/u --format tif $tree" "--to $work/u --bogus $tree" \
    "--to $work/u --top $tree/A_dir $tree"; do
    "$cli" export $args >/dev/null 2>&1
    rc=$?
    [ $rc -eq 2 ] || fail "export $args: exit $rc, want 2"
done

# A damaged file fails, the others go on.
bad=$work/bad
mkdir -p "$bad"
cp "$samples/ff17_cropped.img" "$samples/ff17_cropped.lbl" "$samples/F427A03.IMQ" "$bad/"
"$cli" export --to "$work/obad" --jsonl "$bad" >"$work/jb" 2>"$work/eb"
rc=$?
[ $rc -eq 1 ] || fail "damaged file: exit $rc"
grep -q "1 converted, 0 skipped, 1 failed" "$work/eb" || fail "damaged file summary: $(cat "$work/eb")"
python3 - "$work/jb" <<'PY' || fail "damaged file in --jsonl"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
assert [l["ok"] for l in lines] == [True, False], lines
assert lines[1]["messages"] and "Unexpected End Of File" in lines[1]["messages"][0], lines[1]
assert set(lines[0]) == {"file", "output", "ok", "skipped", "messages", "seconds"}
PY
ls -A "$work/obad/bad" | grep -q '^\.' && fail "damaged file left a temporary file"

# A directory that cannot be listed is a failure; the rest of the tree is converted. (As root the
# permission does not hold, so the run is made as nobody where that is possible.)
as_user=()
if [ "$(id -u)" = 0 ]; then
    if command -v setpriv >/dev/null; then
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        chmod 755 "$work"
    fi
fi
locked=$work/locked
mkdir -p "$locked/shut" "$locked/open"
cp "$samples/F427A03.IMQ" "$locked/shut/"
cp "$samples/F427A03.IMQ" "$locked/open/"
chmod 777 "$locked"
chmod 000 "$locked/shut"
# The dropped user may not reach the build tree (a clone in a private directory, such as /root):
# it runs a copy of the program placed where it can, or the case is skipped with the reason.
user_cli=$cli
if [ ${#as_user[@]} -gt 0 ]; then
    mkdir -m 755 "$work/bin"
    cp "$cli" "$work/bin/keldan-cli" && chmod 755 "$work/bin/keldan-cli"
    user_cli=$work/bin/keldan-cli
    # Without arguments the program answers with its usage (exit 2) once it runs at all.
    "${as_user[@]}" "$user_cli" >/dev/null 2>&1
    if [ $? -ne 2 ]; then
        echo "skip: unreadable directory (the unprivileged user cannot run $user_cli)"
        as_user=()
        user_cli=
    fi
fi
if [ -n "$user_cli" ] && { [ "$(id -u)" != 0 ] || [ ${#as_user[@]} -gt 0 ]; }; then
    mkdir -m 777 "$work/olocked"
    "${as_user[@]}" env KELDAN_INI=/dev/null "$user_cli" export --to "$work/olocked" --jsonl "$locked" >"$work/jl" 2>"$work/el"
    rc=$?
    [ $rc -eq 1 ] || fail "unreadable directory: exit $rc"
    grep -q "$locked/shut: this directory cannot be listed: Permission denied" "$work/el" || fail "unreadable directory not told: $(cat "$work/el")"
    [ -f "$work/olocked/locked/open/F427A03.IMQ.png" ] || fail "the readable part was not converted"
elif [ -n "$user_cli" ]; then
    echo "skip: unreadable directory (root without setpriv)"
fi
chmod 755 "$locked/shut"

# Files that vanish while the run goes on: each is a failure with its reason, no crash, the rest done.
many=$work/many
mkdir -p "$many"
for i in $(seq -w 1 60); do cp "$samples/F427A03.IMQ" "$many/f$i.IMQ"; done
( sleep 0.15; rm -f "$many"/f[3-6]*.IMQ ) &
"$cli" export --to "$work/omany" --jsonl -j 2 "$many" >"$work/jm" 2>"$work/em"
rc=$?
wait
python3 - "$work/jm" $rc <<'PY' || fail "vanishing files"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
assert len(lines) == 60, len(lines)
for l in lines:
    assert l["ok"] or any("Cannot find this file" in m or "find" in m for m in l["messages"]), l
failed = sum(not l["ok"] for l in lines)
assert int(sys.argv[2]) == (1 if failed else 0), (sys.argv[2], failed)
PY

# A full disk stops the run with a message; the outputs finished by then stay, whole.
if unshare -rm true 2>/dev/null; then
    full=$work/full
    mkdir -p "$full/src" "$full/disk"
    for i in 1 2 3 4 5 6 7 8; do cp "$samples/F427A03.IMQ" "$full/src/f$i.IMQ"; done
    unshare -rm bash -c 'mount -t tmpfs -o size=800k none "$1" && exec "${@:2}"' - "$full/disk" \
        bash -c '"$1" export --to "$2" --jsonl -j 2 "$3" >"$4" 2>"$5"; rc=$?; cp -r "$2" "$6"; exit $rc' - \
        "$cli" "$full/disk" "$full/src" "$full/j" "$full/e" "$full/kept"
    rc=$?
    [ $rc -eq 1 ] || fail "full disk: exit $rc"
    grep -q "stopped: No space left on device" "$full/e" || fail "full disk: $(tail -1 "$full/e")"
    n=$(find "$full/kept" -name '*.png' | wc -l)
    [ "$n" -ge 1 ] && [ "$n" -lt 8 ] || fail "full disk: $n outputs"
    for f in "$full/kept"/src/*.png; do
        cmp -s "$f" "$work/single.png" || fail "full disk: $f is not whole"
    done
    find "$full/kept" -name '.*' | grep -q . && fail "full disk left a temporary file"
else
    echo "skip: full disk (no user namespaces)"
fi

# Ctrl+C: the workers stop, exit 130, every output that is there is whole, none half-written.
long=$work/long
mkdir -p "$long"
for i in $(seq -w 1 300); do ln "$tree/b_dir/f.imq" "$long/f$i.IMQ"; done
"$cli" export --to "$work/oint" --jsonl -j 2 "$long" >"$work/ji" 2>"$work/ei" &
pid=$!
for _ in $(seq 100); do
    [ -n "$(find "$work/oint" -name '*.png' 2>/dev/null | head -1)" ] && break
    sleep 0.01
done
kill -INT $pid
wait $pid
rc=$?
[ $rc -eq 130 ] || fail "Ctrl+C: exit $rc"
grep -q "(interrupted)" "$work/ei" || fail "Ctrl+C: $(tail -1 "$work/ei")"
find "$work/oint" -name '.*' | grep -q . && fail "Ctrl+C left a temporary file"
for f in "$work/oint"/long/*.png; do
    cmp -s "$f" "$work/single.png" || fail "Ctrl+C: $f is not whole"
done
[ "$(grep -c '"ok":true' "$work/ji")" = "$(find "$work/oint" -name '*.png' | wc -l)" ] ||
    fail "Ctrl+C: --jsonl does not tell every output"

# The progress line: on a terminal only, and not with --quiet.
if command -v script >/dev/null; then
    script -qec "'$cli' export --to '$work/otty' '$many' 2>&1 >/dev/null" /dev/null >"$work/tty" 2>&1
    grep -q $'\r.*files.*MB/s.*left' "$work/tty" || fail "no progress line on a terminal"
    rm -rf "$work/otty"
    script -qec "'$cli' export --to '$work/otty' --quiet '$many' 2>&1 >/dev/null" /dev/null >"$work/tty" 2>&1
    grep -q "MB/s" "$work/tty" && fail "a progress line with --quiet"
fi

# The contact sheet: size from the layout, a square image at its own size drawn pixel for pixel.
"$cli" sheet "$work/s.png" --columns 2 --size 64 "$tree" 2>"$work/es"
rc=$?
[ $rc -eq 0 ] || fail "sheet exit $rc: $(cat "$work/es")"
python3 - "$work/s.png" <<'PY' || fail "sheet size"
import struct, sys
d = open(sys.argv[1], "rb").read()
w, h, bits, ctype = struct.unpack(">IIBB", d[16:26])
assert (w, h, bits, ctype) == (2 * (64 + 16), 4 * (64 + 16 + 8), 8, 2), (w, h, bits, ctype)
PY
"$cli" sheet "$work/one.png" --columns 1 --size 800 "$tree/z.IMQ" 2>/dev/null
"$cli" export "$tree/z.IMQ" "$work/z.png"
python3 - "$work/one.png" "$work/z.png" <<'PY' || fail "sheet pixels differ from export's"
import struct, sys, zlib

def png(path):
    d = open(path, "rb").read()
    pos, idat, plte = 8, b"", None
    while pos < len(d):
        n, kind = struct.unpack_from(">I4s", d, pos)
        body = d[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, bits, ctype = struct.unpack_from(">IIBB", body)
        elif kind == b"PLTE":
            plte = [tuple(body[i:i + 3]) for i in range(0, n, 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 3 if ctype == 2 else 1
    raw, rows, rb = zlib.decompress(idat), [], w * bpp
    prev = bytearray(rb)
    for y in range(h):
        f, line = raw[y * (rb + 1)], bytearray(raw[y * (rb + 1) + 1:(y + 1) * (rb + 1)])
        for x in range(rb):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], (prev[x - bpp] if x >= bpp else 0)
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([plte[v] for v in line] if plte else [tuple(line[i:i + 3]) for i in range(0, rb, 3)])
        prev = line
    return rows

sheet, image = png(sys.argv[1]), png(sys.argv[2])
cell = [r[8:8 + 800] for r in sheet[8:8 + 800]]
assert cell == image, "first differing row %d" % next(y for y in range(800) if cell[y] != image[y])
PY
"$cli" sheet "$work/bad.png" "$bad" 2>"$work/es"
rc=$?
[ $rc -eq 1 ] || fail "sheet with a damaged file: exit $rc"
[ -f "$work/bad.png" ] || fail "sheet with a damaged file: no sheet"
"$cli" sheet "$work/x.bmp" "$tree" 2>/dev/null
[ $? -eq 2 ] || fail "sheet to .bmp is a usage error"

[ $failures -eq 0 ] && echo "export --to and sheet: all checks passed"
exit $((failures > 0))
