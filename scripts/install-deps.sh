#!/usr/bin/env bash
# Installs the Debian packages that are missing. Usage: install-deps.sh build|test|bench
#   build: what building and running the player needs; test: that and what the tests need;
#   bench: that and the players the benchmarks compare against.
# Asks dpkg once about all of them and runs apt-get only when something is missing. Where it
# cannot install (no dpkg or apt-get, not root and no sudo, apt-get fails) it says what to
# install and ends with success, so that a build can still go on where the libraries are there.
set -euo pipefail

build_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
    libmpg123-dev libpulse-dev libsdl2-dev
)
# Needed only to run the player: the bar's Japanese font, Qt's X11 platform and Japanese texts.
runtime_packages=(
    fonts-ipafont-gothic qt6-qpa-plugins qt6-translations-l10n
)
test_packages=(
    libgtest-dev libgmock-dev libsimpleini-dev lame sox id3v2 clang-format shellcheck
    clang libclang-rt-14-dev
    xvfb dbus pulseaudio pulseaudio-utils trayer xdotool x11-utils python3 python3-dbus python3-gi
    pipewire pipewire-pulse wireplumber playerctl fuse3 libfuse3-dev valgrind
    desktop-file-utils appstream libxcb1-dev
)
bench_packages=(
    mpg123 audacious heaptrack
)

wanted=("${build_packages[@]}" "${runtime_packages[@]}")
case "${1:-build}" in
test) wanted+=("${test_packages[@]}") ;;
bench) wanted+=("${test_packages[@]}" "${bench_packages[@]}") ;;
esac

cannot_install() {
    echo "install-deps: $1; install these Debian packages (or your system's equivalents) yourself:" >&2
    echo "    ${wanted[*]}" >&2
    exit 0
}

command -v dpkg-query >/dev/null || cannot_install "no dpkg on this system"
# One dpkg-query for all of them; a package it does not know is missing too.
mapfile -t missing < <(
    dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null |
        awk '$2 == "installed" { print $1 }' |
        sort -u | comm -13 - <(printf '%s\n' "${wanted[@]}" | sort -u)
)
[ ${#missing[@]} -eq 0 ] && exit 0
wanted=("${missing[@]}")

command -v apt-get >/dev/null || cannot_install "no apt-get on this system"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || cannot_install "not root and no sudo"
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
if ! "${sudo[@]}" apt-get update -qq ||
    ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"; then
    cannot_install "apt-get failed"
fi
