#!/usr/bin/env bash
# Installs the Debian packages that are missing. Usage: install-deps.sh build|test|bench
# (bench: what the tests need, and the players the benchmarks compare against)
# Checks each package with dpkg first and runs apt-get only when something is missing.
set -euo pipefail

build_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
    libmpg123-dev libsdl2-dev libsimpleini-dev
    fonts-ipafont-gothic
)
test_packages=(
    googletest libgtest-dev libgmock-dev libbenchmark-dev lame sox clang-format
    xvfb xauth dbus dbus-x11 pulseaudio pulseaudio-utils trayer xdotool x11-utils
)
bench_packages=(
    mpg123 audacious heaptrack
)

wanted=("${build_packages[@]}")
case "${1:-build}" in
test) wanted+=("${test_packages[@]}") ;;
bench) wanted+=("${test_packages[@]}" "${bench_packages[@]}") ;;
esac

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg -s "$package" >/dev/null 2>&1 ||
        ! dpkg -s "$package" 2>/dev/null | grep -q '^Status: install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
