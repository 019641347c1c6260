#!/usr/bin/env bash
# Fails when shellcheck finds fault with a shell script of the project (every *.sh file and
# every file that starts with a shell's #! line).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v shellcheck >/dev/null ||
    { echo "check-scripts: shellcheck is not installed (scripts/install-deps.sh test)" >&2; exit 1; }
scripts=()
while IFS= read -r file; do
    case "$file" in
    *.sh) scripts+=("$file") ;;
    *) [ -f "$file" ] && head -n 1 "$file" | grep -Eq '^#!.*[/ ](ba)?sh( |$)' && scripts+=("$file") ;;
    esac
done < <(git ls-files 2>/dev/null || find . -path ./build -prune -o -type f -print)
[ ${#scripts[@]} -gt 0 ] || exit 0
shellcheck --external-sources "${scripts[@]}"
