#!/bin/bash
# Images read on demand against gdal_translate and gdallocationinfo, whole processes side by side:
# probe of one pixel, export of a 1024 x 1024 region and of the whole reduced 32 times, to PNG, on the
# sparse images of bench/make_huge_images.py (16 384², 40 000² 16-bit, 100 000 x 50 000 8-bit). Each
# line: median wall seconds and peak resident MB of keldan-cli, then of the peer (GNU time).
#
#   bench/compare_huge.sh [-n RUNS] [-b BUILD_DIR] [-d DIR]
set -u
here=$(cd "$(dirname "$0")" && pwd)
runs=5
build=$(dirname "$here")/build
dir=/tmp/keldan-huge
while [ $# -gt 0 ]; do
    case $1 in
    -n) runs=$2; shift ;;
    -b) build=$2; shift ;;
    -d) dir=$2; shift ;;
    *) echo "usage: $0 [-n RUNS] [-b BUILD_DIR] [-d DIR]" >&2; exit 2 ;;
    esac
    shift
done
cli=$build/keldan-cli
python3 "$here/make_huge_images.py" "$dir" >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Median wall seconds and peak MB of RUNS runs of a command.
measure() {
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1
    done | sort -n | awk '{ w[NR] = $1; m[NR] = $2 } END { i = int((NR + 1) / 2); printf "%6.3f s %7.1f MB", w[i], m[i] / 1024 }'
}
row() { # title keldan-command... -- peer-command...
    local title=$1
    shift
    local k=() p=()
    while [ "$1" != "--" ]; do k+=("$1"); shift; done
    shift
    p=("$@")
    printf "%-44s keldan %s   peer %s\n" "$title" "$(measure "${k[@]}")" "$(command -v "${p[0]}" >/dev/null && measure "${p[@]}" || echo absent)"
}

for spec in "huge16_16384 16384 16384" "huge16_40000 40000 40000" "huge8_100000x50000 100000 50000"; do
    set -- $spec
    f=$dir/$1.lbl
    cols=$(($2 / 32))
    rows=$(($3 / 32))
    row "$1 probe" "$cli" probe "$f" 12001 3001 -- gdallocationinfo -valonly "$f" 3000 12000
    row "$1 region 1024 (sampled)" "$cli" export "$f" "$out/k.png" --region 12001 3001 1024 1024 --sampled \
        -- gdal_translate -q -of PNG -srcwin 3000 12000 1024 1024 "$f" "$out/g.png"
    row "$1 region 1024 (exact histogram)" "$cli" export "$f" "$out/k.png" --region 12001 3001 1024 1024 \
        -- gdal_translate -q -of PNG -srcwin 3000 12000 1024 1024 "$f" "$out/g.png"
    row "$1 reduce 32 (sampled)" "$cli" export "$f" "$out/k.png" --reduce 32 --sampled \
        -- gdal_translate -q -of PNG -r nearest -outsize "$cols" "$rows" "$f" "$out/g.png"
done
