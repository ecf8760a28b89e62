#!/usr/bin/env bash
# Export speed side by side, in one run on the same show, size and frames: the render-and-read-
# back rate alone (frames read back and dropped), the PNG export rate and the video export rate,
# with the two exports as ratios of the first. Each mode runs the whole show once, or its first
# SECONDS. Usage: bench/export-rates.sh [BUILD_DIR] [SIZE] [FPS] [VIDEO_EXTENSION] [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
size="${2:-640x360}"
fps="${3:-30}"
ext="${4:-mp4}"
bound=()
[ -n "${5:-}" ] && bound=(--duration "$5")
player="$build/velmora-player"
bench="$build/bench/velmora_export_bench"
show="$root/shows/demo/config.json"
for program in "$player" "$bench"; do
    [ -x "$program" ] || { echo "no $program (build first)"; exit 1; }
done

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export SDL_AUDIODRIVER=dummy

# The summary line: "[EXPORT] N frames written to X in S.SSs (R frames/s)" -> "N R".
measure() {
    "$@" > "$out/log.txt" || { cat "$out/log.txt"; exit 1; }
    sed -nE 's/^\[EXPORT\] ([0-9]+) frames written to .* \(([0-9.]+) frames\/s\)$/\1 \2/p' \
        "$out/log.txt"
}

read -r n0 readback < <(measure "$bench" --export "$out/dropped" --size "$size" --fps "$fps" "${bound[@]}" "$show")
read -r n1 png < <(measure "$player" --export "$out/frames" --size "$size" --fps "$fps" "${bound[@]}" "$show")
read -r n2 video < <(measure "$player" --video "$out/show.$ext" --size "$size" --fps "$fps" "${bound[@]}" "$show")
[ "$n0" = "$n1" ] && [ "$n1" = "$n2" ] || { echo "frame counts differ: $n0 $n1 $n2"; exit 1; }

echo "default show, $size, $n0 frames at $fps per second of show time"
printf '%-26s %10s %8s\n' "mode" "frames/s" "ratio"
printf '%-26s %10.1f %8s\n' "render + read-back only" "$readback" "1.00"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-26s %10.1f %8s\n' "PNG export" "$png" "$(ratio "$png" "$readback")"
printf '%-26s %10.1f %8s\n' "video export (.$ext)" "$video" "$(ratio "$video" "$readback")"
