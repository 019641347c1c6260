#!/usr/bin/env bash
# Makes the decoder's seed corpus: a few frames of sine tones encoded with lame, at the rates and
# channel counts the player meets, one with an ID3v2 tag and one cut inside a frame.
# Usage: fuzz/make_mp3_seeds.sh [DIR]   (default fuzz/corpus/mp3decoder)
set -euo pipefail
out=${1:-$(dirname "$0")/corpus/mp3decoder}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seed() { # name seconds frequency rate channels lame-options...
    local name=$1 seconds=$2 frequency=$3 rate=$4 channels=$5
    shift 5
    sox -q -n -r "$rate" -c "$channels" -b 16 "$work/$name.wav" synth "$seconds" sine "$frequency" \
        vol 0.5
    lame --quiet "$@" "$work/$name.wav" "$out/$name.mp3"
}

seed mono_8k 0.2 440 8000 1 -b 8 --resample 8
seed stereo_44k 0.06 660 44100 2 -b 32 -m j --resample 44.1
seed id3v2_mono_22k 0.1 550 22050 1 -b 16 --resample 22.05 --add-id3v2 --tt seed
head -c 300 "$out/stereo_44k.mp3" >"$out/cut_in_a_frame.mp3"
