#!/usr/bin/env bash
# Installs what building KELDAN needs on Debian 12 (only the packages that are missing) and builds it.
# usage: scripts/setup.sh [build-dir] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(build-essential cmake pkg-config qt6-base-dev libgl-dev libspng-dev libssl-dev nlohmann-json3-dev
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth openbox xdotool x11-utils x11-xserver-utils
          libpugixml-dev libopenjp2-7-dev libcfitsio-dev libtiff-dev libgeotiff-dev libproj-dev qt6-charts-dev qt6-svg-dev
          libopenjp2-tools gdal-bin python3-gdal clang-format)
# opj_compress/opj_decompress and GDAL only make and check the tests' fixtures; KELDAN never links them.
# The libFuzzer build needs clang with its fuzzer and sanitizer runtimes (libclang-rt-14-dev on Debian 12).
for arg in "$@"; do
    [ "$arg" != "-DKELDAN_LIBFUZZER=ON" ] || packages+=(clang libclang-rt-dev)
done
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
build=${1:-build}
shift || true
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
