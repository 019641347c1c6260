#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test:
#   1. a debug build with warnings as errors, the whole suite;
#   2. the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the media device's tests under ThreadSanitizer;
#   4. a packager's plain build with CMake's default generator (Unix Makefiles);
#   5. end-to-end tests of the real player under a virtual X server and a real audio server.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh test

jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$root/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1}

step() { printf '\n=== %s ===\n' "$*"; }

step "format check"
scripts/check-format.sh

for preset in dev asan-ubsan tsan; do
    step "build: $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    step "tests: $preset"
    ctest --preset "$preset"
done

# The presets build with Ninja; packaging tools use CMake's default generator.
step "build: plain, Unix Makefiles"
cmake -S . -B build/package -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLUMBRA_BENCH=OFF >/dev/null
cmake --build build/package -j "$jobs"

step "end-to-end"
tests/e2e/run-e2e.sh "$root/build/dev/app/lumbra"
