#!/usr/bin/env bash
# Makes the tag reader's seed corpus: a few frames of a tone with the tags the player meets.
# Usage: fuzz/make_tag_seeds.sh [DIR]   (default fuzz/corpus/tags)
set -euo pipefail
out=${1:-$(dirname "$0")/corpus/tags}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox -q -n -r 8000 -c 1 -b 16 "$work/tone.wav" synth 0.05 sine 440 vol 0.5
lame --quiet -b 8 --resample 8 "$work/tone.wav" "$work/tone.mp3"
printf '\x89PNG\r\n\x1a\nseed' >"$work/cover.png"

tagged() { # name lame-options...
    local name=$1
    shift
    LC_ALL=C.UTF-8 lame --quiet --mp3input "$@" "$work/tone.mp3" "$out/$name.mp3"
}

tagged id3v1 --id3v1-only --tt "Old Title" --ta "Old Artist" --tl "Old Album" --tn 5
tagged id3v23_utf16_picture --id3v2-only --id3v2-utf16 --tt "Été" --ta "アーティスト" --tn 7/12 \
    --ti "$work/cover.png"
# ID3v2.4 in UTF-8 and ID3v2.3 with Shift-JIS in a Latin-1 frame, written byte by byte.
{
    printf 'ID3\x04\x00\x00\x00\x00\x00\x28'
    printf 'TIT2\x00\x00\x00\x0a\x00\x00\x03\xe5\xa4\x8f Title'
    printf 'APIC\x00\x00\x00\x0a\x00\x00\x00a/b\x00\x03\x00xyz'
    cat "$work/tone.mp3"
} >"$out/id3v24_utf8_picture.mp3"
{
    printf 'ID3\x03\x00\x00\x00\x00\x00\x11'
    printf 'TIT2\x00\x00\x00\x07\x00\x00\x00\x82\xb3\x82\xad\x82\xe7'
    cat "$work/tone.mp3"
} >"$out/shift_jis_latin1.mp3"
