#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: unit and ui tests (ui under the offscreen platform), the
# real samples, the command-line checks and the fuzz corpus; then all of it once more under
# AddressSanitizer and UndefinedBehaviorSanitizer; then every fuzz target under libFuzzer (clang) with
# both sanitizers for a short, bounded time. Every build fails on a warning in KELDAN's own code, and every
# C++ file must be as the repository's .clang-format lays it out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build -DKELDAN_WERROR=ON
scripts/check_format.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600

scripts/setup.sh build-asan -DKELDAN_WERROR=ON -DKELDAN_SANITIZE=ON -DKELDAN_BUILD_BENCH=OFF
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 900

# The worker threads of export --to and sheet under ThreadSanitizer.
cmake -S . -B build-tsan -DKELDAN_WERROR=ON -DKELDAN_TSAN=ON -DKELDAN_BUILD_BENCH=OFF
cmake --build build-tsan -j"$(nproc)" --target test_shell keldan-cli
TSAN_OPTIONS=halt_on_error=1 build-tsan/test_shell --gtest_filter='Thumbnail.*'
TSAN_OPTIONS=halt_on_error=1 bash tests/cli/export_tree.sh build-tsan/keldan-cli "$PWD"

CC=clang CXX=clang++ scripts/setup.sh build-fuzz -DKELDAN_WERROR=ON -DKELDAN_LIBFUZZER=ON -DKELDAN_BUILD_UI=OFF \
    -DKELDAN_BUILD_TESTS=OFF -DKELDAN_BUILD_BENCH=OFF
fuzz/run.sh build-fuzz 20
