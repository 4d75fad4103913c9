#!/bin/bash
# No writer of keldan-cli replaces a file that the open read (the image, its label, its data file, a
# detached label), named directly or through a link: info --values/--pixels/--samples, export (png, bmp,
# npy), export --to with --overwrite, sheet. Each is refused with a message naming both, and the file
# stays as it was.
# $1 = keldan-cli, $2 = source directory.
set -u
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$2
tmp=$(mktemp -d /tmp/keldan-outin-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export KELDAN_INI=$tmp/KELDAN.INI
fail=0
bad() {
    echo "FAIL: $*"
    fail=1
}
# refused NAME FILE COMMAND...: exit 1 within 20 s, a message naming FILE's kind, FILE unchanged.
refused() {
    local name=$1 file=$2
    shift 2
    local before
    before=$(sha256sum <"$file")
    timeout 20 "$@" >/dev/null 2>"$tmp/err"
    local got=$?
    [ "$got" = 1 ] || bad "$name: exit $got, wanted 1 ($(head -c 300 "$tmp/err"))"
    grep -q 'which the image was read from' "$tmp/err" || bad "$name: no message ($(head -c 300 "$tmp/err"))"
    [ "$(sha256sum <"$file")" = "$before" ] || bad "$name: $file was replaced"
}
mkdir "$tmp/p"
cp "$src/samples/modern/pds4/float32.xml" "$src/samples/modern/pds4/float32.img" "$tmp/p/"
cp "$src/samples/FF17.IMG" "$src/samples/FF17.LBL" "$tmp/p/"
cp "$src/samples/C2064910.IMQ" "$tmp/p/"
x=$tmp/p/float32.xml d=$tmp/p/float32.img

for opt in --values --pixels --samples; do
    refused "info $opt over the label" "$x" "$cli" info "$x" $opt "$x"
    refused "info $opt over the data file" "$d" "$cli" info "$x" $opt "$d"
done
refused "info --pixels over the SFDU image" "$tmp/p/C2064910.IMQ" "$cli" info "$tmp/p/C2064910.IMQ" --pixels "$tmp/p/C2064910.IMQ"
refused "info --values over a detached label" "$tmp/p/FF17.LBL" "$cli" info "$tmp/p/FF17.IMG" --values "$tmp/p/FF17.LBL"

# Links to the data file, under the names of the outputs.
for ext in png bmp npy; do
    ln -sf "$d" "$tmp/p/D.$ext"
    refused "export to a $ext link to the data file" "$d" "$cli" export "$x" "$tmp/p/D.$ext"
done
ln -f "$d" "$tmp/p/hard.png"
refused "export to a hard link of the data file" "$d" "$cli" export "$x" "$tmp/p/hard.png"
ln -sf "$tmp/p/FF17.LBL" "$tmp/p/L.pgm"
refused "info --pixels to a link to the detached label" "$tmp/p/FF17.LBL" "$cli" info "$tmp/p/FF17.IMG" --pixels "$tmp/p/L.pgm"

# export --to --overwrite where an output is a link to its own source.
mkdir -p "$tmp/out"
ln -s "$d" "$tmp/out/float32.xml.png"
refused "export --to --overwrite over a link to the source" "$d" "$cli" export --to "$tmp/out" --overwrite --top "$tmp/p" "$x"

# sheet over a link to an image's data file, and over an image itself.
ln -s "$d" "$tmp/sheet.png"
refused "sheet over a link to a data file" "$d" "$cli" sheet "$tmp/sheet.png" "$x"
ln -s "$x" "$tmp/sheet2.png"
refused "sheet over a link to an image" "$x" "$cli" sheet "$tmp/sheet2.png" "$x"

[ $fail -eq 0 ] && echo "all output-is-input checks passed"
exit $fail
