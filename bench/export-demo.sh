#!/usr/bin/env bash
# Measures how fast the default show renders: exports the whole show at 640x360 (one pass, 30
# frames per second of show time) on whatever GL the machine has and prints the frames per
# second. Usage: bench/export-demo.sh [BUILD_DIR] [SIZE] [FPS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
size="${2:-640x360}"
fps="${3:-30}"
player="$build/velmora-player"
[ -x "$player" ] || { echo "no player at $player (build first)"; exit 1; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
log="$out/log.txt"
SDL_AUDIODRIVER=dummy "$player" --export "$out/frames" --size "$size" --fps "$fps" \
    "$root/shows/demo/config.json" > "$log"
summary="$(grep '^\[EXPORT\] .* frames written' "$log")"
echo "$summary"
echo "$summary" | sed -E 's/.*\(([0-9.]+) frames\/s\).*/export fps at '"$size"': \1/'
