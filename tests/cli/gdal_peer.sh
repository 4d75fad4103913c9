#!/usr/bin/env bash
# keldan-cli against GDAL on files made here: VICAR band-interleaved-by-pixel (a record per pixel) and
# a label written `LBLSIZE = `, read to the same values as GDAL reads; VICAR files with BASIC and
# BASIC2 compressed records (written by GDAL) refused with a message naming COMPRESS; a PDS4 array
# stored sample by sample (values in storage order, the picture as GDAL shows it), a PDS4 label named
# .lblx, and a Product_Ancillary.
# Args: $1 keldan-cli, $2 source dir.
set -u
cli=$1
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
if ! command -v gdal_translate >/dev/null; then
    echo "gdal_translate is not installed: the GDAL comparisons are skipped"
    exit 0
fi


# VICAR BIP: NB = N1 = 2 bands per record, NS x NL records; one with `LBLSIZE = ` and tight records,
# one with a 2-byte binary prefix and padding in each pixel's record (not read by GDAL: its values
# are checked against the numbers written).
python3 - "$work" <<'PY'
import struct, sys
w = sys.argv[1]
def vic(name, items, data, head="LBLSIZE=%d"):
    size = 200
    text = (head % size + "  " + "  ".join(items)).ljust(size)
    open(w + "/" + name, "wb").write(text.encode() + data)
def value(b, l, s):
    return 100 * b + 10 * l + s
common = ["TYPE='IMAGE'", "FORMAT='HALF'", "ORG='BIP'", "NL=2", "NS=3", "NB=2", "N1=2", "N2=3", "N3=2",
          "INTFMT='LOW'"]
tight = b"".join(struct.pack("<2h", value(0, l, s), value(1, l, s)) for l in range(2) for s in range(3))
vic("bip.vic", common + ["RECSIZE=4"], tight, head="LBLSIZE = %d")
padded = b"".join(b"\xAA\xBB" + struct.pack("<2h", value(0, l, s), value(1, l, s)) + b"\xCC\xDD"
                  for l in range(2) for s in range(3))
vic("bip_nbb.vic", common + ["RECSIZE=8", "NBB=2"], padded)
open(w + "/bip_expected.raw", "wb").write(
    b"".join(struct.pack("<h", value(b, l, s)) for b in range(2) for l in range(2) for s in range(3)))
PY
gdal_translate -q -of ENVI -co INTERLEAVE=BSQ "$work/bip.vic" "$work/bip_gdal.raw" || fail "GDAL did not read bip.vic"
cmp -s "$work/bip_gdal.raw" "$work/bip_expected.raw" || fail "GDAL reads bip.vic otherwise than written"
for f in bip bip_nbb; do
    if ! "$cli" info "$work/$f.vic" --json --values "$work/$f.npy" >"$work/$f.json"; then
        fail "$f.vic did not open: $(head -c 300 "$work/$f.json")"
        continue
    fi
    npy_payload "$work/$f.npy" | cmp -s - "$work/bip_expected.raw" || fail "$f.vic: --values differ from GDAL's"
    python3 - "$work/$f.json" <<'PY' || fail "$f.vic: data member"
import json, sys
d = json.load(open(sys.argv[1]))["data"]
assert d["format"] == "vicar" and d["band_storage"] == "bip" and d["bands"] == 2, d
assert d["lines"] == 2 and d["line_samples"] == 3, d
PY
done

# BASIC and BASIC2 compression, byte and int16: refused, COMPRESS named, nothing written.
printf 'P5\n20 20\n255\n' >"$work/b.pgm"
head -c 400 /dev/urandom >>"$work/b.pgm"
gdal_translate -q -ot Int16 "$work/b.pgm" "$work/h.tif"
for c in BASIC BASIC2; do
    for src in b.pgm h.tif; do
        out=$work/$c-${src%.*}.vic
        if ! gdal_translate -q -of VICAR -co COMPRESS=$c "$work/$src" "$out" 2>/dev/null; then
            echo "GDAL cannot write COMPRESS=$c here: that case is skipped"
            continue
        fi
        "$cli" info "$out" --pixels "$work/c.pgm" >"$work/c.out" 2>&1
        [ $? -eq 1 ] || fail "$c $src: a compressed VICAR file opened"
        grep -q "COMPRESS = '$c'" "$work/c.out" || fail "$c $src: message does not name COMPRESS: $(cat "$work/c.out")"
        [ -e "$work/c.pgm" ] && fail "$c $src: a picture was written"
        rm -f "$work/c.pgm"
    done
done

# PDS4 written by GDAL, then its axes reordered: Band, Sample, Line (samples slower than lines).
printf 'P5\n4 3\n255\n\001\002\003\004\005\006\007\010\011\012\013\014' >"$work/a.pgm"
if gdal_translate -q -of PDS4 -ot Int16 "$work/a.pgm" "$work/p.xml" 2>/dev/null; then
    python3 - "$work" <<'PY'
import re, sys
w = sys.argv[1]
x = open(w + "/p.xml").read()
def seq(name, n):
    global x
    x = re.sub(r"(<axis_name>%s</axis_name>\s*<elements>\d+</elements>\s*<sequence_number>)\d+" % name,
               r"\g<1>%d" % n, x)
seq("Sample", 2)
seq("Line", 3)
open(w + "/t.xml", "w").write(x.replace("<file_name>p.img<", "<file_name>t.img<"))
open(w + "/t.img", "wb").write(open(w + "/p.img", "rb").read())
# The same product named .lblx, and as a Product_Ancillary with its file area.
p = open(w + "/p.xml").read().replace("<file_name>p.img<", "<file_name>l.img<")
open(w + "/l.lblx", "w").write(p)
open(w + "/l.img", "wb").write(open(w + "/p.img", "rb").read())
anc = p.replace("<file_name>l.img<", "<file_name>anc.img<").replace("Product_Observational", "Product_Ancillary")
open(w + "/anc.xml", "w").write(anc.replace("File_Area_Observational", "File_Area_Ancillary"))
open(w + "/anc.img", "wb").write(open(w + "/p.img", "rb").read())
PY
    gdal_translate -q -of ENVI "$work/t.xml" "$work/t_gdal.raw" 2>/dev/null || fail "GDAL did not read t.xml"
    if "$cli" info "$work/t.xml" --json --values "$work/t.npy" --pixels "$work/t.pgm" >"$work/t.json"; then
        python3 - "$work" <<'PY' || fail "sample-first PDS4 differs from GDAL"
import json, struct, sys
w = sys.argv[1]
b = open(w + "/t.npy", "rb").read()
n = int.from_bytes(b[8:10], "little")
assert "'shape': (1, 4, 3)" in b[10:10 + n].decode(), b[10:10 + n]  # storage order: Sample, Line
stored = struct.unpack("<12h", b[10 + n:])
assert stored == tuple(range(1, 13)), stored
gdal = struct.unpack("<12h", open(w + "/t_gdal.raw", "rb").read())
assert gdal == tuple(stored[s * 3 + l] for l in range(3) for s in range(4)), gdal
pgm = open(w + "/t.pgm", "rb").read()
assert pgm.startswith(b"P5\n4 3\n255\n"), pgm[:12]
pixels = pgm[len(b"P5\n4 3\n255\n"):]
order = sorted(range(12), key=lambda i: gdal[i])
assert [pixels[i] for i in order] == sorted(pixels) and pixels[order[0]] == 0 and pixels[order[-1]] == 255
PY
    else
        fail "sample-first PDS4 refused: $(head -c 300 "$work/t.json")"
    fi
    for f in l.lblx l.img anc.xml; do
        "$cli" info "$work/$f" --json --values "$work/l.npy" >"$work/l.json" || fail "$f did not open"
        npy_payload "$work/l.npy" | cmp -s - "$work/p.img" || fail "$f: --values differ from the data file"
    done
    "$cli" info "$work/anc.xml" --json >"$work/anc.json"
    grep -q 'Product class: Product_Ancillary' "$work/anc.json" || fail "Image Info does not name the class"
else
    echo "GDAL cannot write PDS4 here: those cases are skipped"
fi

[ $failures -eq 0 ] && echo "all GDAL peer checks passed"
exit $((failures > 0))
