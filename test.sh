#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test under a virtual X display; then checks that the optimised build with the tests compiles
# and builds the fuzz targets with clang and runs each briefly.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/asan -G Ninja -DVISTRA_SANITIZE=ON -DVISTRA_WERROR=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
ninja -C build/asan

# The programs carry their own leak suppressions (system libraries only), so the tests run them as a
# user would, without sanitizer settings of ours in the environment.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd build/asan && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs")

# The optimised build with the tests must compile too (GCC warns of other things at -O3).
cmake -S . -B build/release-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DVISTRA_WERROR=ON >/dev/null
ninja -C build/release-tests

./scripts/fuzz-smoke.sh
