#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (unit, ui under the offscreen platform, samples, fuzz corpus).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
