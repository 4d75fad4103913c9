#!/usr/bin/env bash
# keldan-cli export OUT.tif: cloud-optimised GeoTIFFs of the picture and of the values, held against
# GDAL 3.6 (gdalinfo, gdal_translate, gdaltransform) as an independent reader; the file structure
# read by tiff_check.py itself. Args: $1 keldan-cli, $2 source dir.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KELDAN_INI=$work/KELDAN.INI
exec python3 "$2/tests/cli/tiff_check.py" "$1" "$2" "$work"
