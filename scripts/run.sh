#!/usr/bin/env bash
# Sets up, builds and runs the viewer on a bundled real sample (a Voyager 2 frame of Europa).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
if [ -x build/keldan ]; then
    exec build/keldan "$PWD/samples/C2064910.IMQ"
fi
exec build/keldan-cli info samples/C2064910.IMQ
