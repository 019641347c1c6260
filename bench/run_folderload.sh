#!/usr/bin/env bash
# Builds the folder-loading benchmark in a release build and runs it.
# Usage: bench/run_folderload.sh [build-dir]   (default: build/bench-release)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/bench-release}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMBRA_TESTS=OFF >/dev/null
cmake --build "$build" --target folderload_bench
QT_QPA_PLATFORM=offscreen "$build/bench/folderload_bench"
