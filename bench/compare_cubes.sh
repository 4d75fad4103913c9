#!/usr/bin/env bash
# Opening an 8192 x 8192 16-bit tiled ISIS3 cube (256 x 256 tiles) and a FITS image of the same size,
# side by side with GDAL reading them (gdal_translate -of ENVI), whole processes through farm-bench:
# keldan-cli info (values read whole, histogram and stretch), the same with the cube read on demand
# (KELDAN_CACHE_MB=64), and info --values (every value written out, as GDAL does).
# usage: bench/compare_cubes.sh [build-dir]   (about 1 GB of temporary files under $TMPDIR)
set -euo pipefail
build=${1:-build}
cli=$(realpath "$build/keldan-cli")
work=$(mktemp -d "${TMPDIR:-/tmp}/keldan-cubes-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
head -c $((8192 * 8192 * 2)) /dev/urandom >src.raw
printf 'ENVI\nsamples = 8192\nlines = 8192\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 2\ninterleave = bsq\nbyte order = 0\n' >src.hdr
gdal_translate -q -of ISIS3 -co TILED=YES -co BLOCKXSIZE=256 -co BLOCKYSIZE=256 src.raw cube.cub
gdal_translate -q -of FITS src.raw image.fits
for f in cube.cub image.fits; do
    echo "== open $f"
    farm-bench -n 5 --timeout 300 --vs "gdal_translate -q -of ENVI $f $work/g.img" -- "$cli" info "$f"
    echo "== open $f, every value written"
    farm-bench -n 5 --timeout 300 --vs "gdal_translate -q -of ENVI $f $work/g.img" -- "$cli" info "$f" --values "$work/k.npy"
done
echo "== open cube.cub read on demand (KELDAN_CACHE_MB=64)"
KELDAN_CACHE_MB=64 farm-bench -n 5 --timeout 300 --vs "gdal_translate -q -of ENVI cube.cub $work/g.img" -- "$cli" info cube.cub
