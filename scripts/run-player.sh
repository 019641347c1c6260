#!/usr/bin/env bash
# Installs what is missing, builds the player and runs it. Arguments go to the player (files and
# folders to add), relative to the folder the script was started from.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release)
exec "$root/build/release/app/lumbra" "$@"
