#!/usr/bin/env bash
# Writes samples/chirp_stereo.wav with sox: half a second at 8 kHz, 16-bit stereo, a 440 Hz tone
# on the left and a 300 to 1200 Hz sweep on the right (the channel Tesmar reads). Dither is off,
# so the file is the same on every run.
set -euo pipefail
cd "$(dirname "$0")/.."
sox -D -n -r 8000 -b 16 -c 2 samples/chirp_stereo.wav synth 0.5 sine 440 sine 300-1200 vol 0.8
