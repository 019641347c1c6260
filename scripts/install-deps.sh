#!/usr/bin/env bash
# Installs the Debian packages that are missing. Usage: install-deps.sh build|test
# Asks dpkg once about all of them and runs apt-get only when something is missing.
set -euo pipefail

build_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
    libmpg123-dev libsdl2-dev libsimpleini-dev
    fonts-ipafont-gothic
)
test_packages=(
    libgtest-dev libgmock-dev lame sox clang-format shellcheck
    clang libclang-rt-14-dev
    xvfb dbus pulseaudio pulseaudio-utils trayer xdotool x11-utils
)

wanted=("${build_packages[@]}")
if [ "${1:-build}" = test ]; then
    wanted+=("${test_packages[@]}")
fi

# One dpkg-query for all of them; a package it does not know is missing too.
mapfile -t missing < <(
    dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null |
        awk '$2 == "installed" { print $1 }' |
        sort -u | comm -13 - <(printf '%s\n' "${wanted[@]}" | sort -u)
)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
