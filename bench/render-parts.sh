#!/usr/bin/env bash
# What rendering in parts costs on one machine: a stretch of the default show with the "trails"
# feedback loop (55-64.5 s) rendered once as a single video, then as PARTS parts of the same
# frames (each a --video with --start and --frames, so each pre-rolls what came before it) and
# joined with --join. Prints the single render's time, each part's render and pre-roll time, the
# join's time, and pre-roll and join as shares of the single render.
# Usage: bench/render-parts.sh [BUILD_DIR] [SIZE] [FPS] [START] [SECONDS] [PARTS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
size="${2:-640x360}"
fps="${3:-30}"
start="${4:-48}"
seconds="${5:-16}"
parts="${6:-4}"
player="$build/velmora-player"
show="$root/shows/demo/config.json"
[ -x "$player" ] || { echo "no $player (build first)"; exit 1; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export SDL_AUDIODRIVER=dummy
frames=$((seconds * fps))

# "[EXPORT] N frames written to X in S.SSs (...)" -> S.SS
export_seconds() { sed -nE 's/^\[EXPORT\] [0-9]+ frames written to .* in ([0-9.]+)s .*/\1/p' "$1"; }

"$player" --video "$out/single.mp4" --size "$size" --fps "$fps" --start "$start" \
    --frames "$frames" "$show" > "$out/single.txt"
single=$(export_seconds "$out/single.txt")

part_files=()
printf '%-6s %-10s %-8s %12s %12s\n' "part" "start (s)" "frames" "render (s)" "pre-roll (s)"
render_sum=0 preroll_sum=0
for ((i = 0; i < parts; ++i)); do
    first=$((i * frames / parts))
    count=$(((i + 1) * frames / parts - first))
    at=$(awk -v s="$start" -v f="$first" -v r="$fps" 'BEGIN { printf "%.9f", s + f / r }')
    "$player" --video "$out/part-$i.mp4" --size "$size" --fps "$fps" --start "$at" \
        --frames "$count" "$show" > "$out/part-$i.txt"
    render=$(export_seconds "$out/part-$i.txt")
    preroll=$(sed -nE 's/^\[EXPORT\] pre-roll .*\(([0-9.]+)s\)$/\1/p' "$out/part-$i.txt")
    preroll=${preroll:-0}
    printf '%-6s %-10s %-8s %12s %12s\n' "$i" "$at" "$count" "$render" "$preroll"
    render_sum=$(awk -v a="$render_sum" -v b="$render" 'BEGIN { print a + b }')
    preroll_sum=$(awk -v a="$preroll_sum" -v b="$preroll" 'BEGIN { print a + b }')
    part_files+=("$out/part-$i.mp4")
done
"$player" --join "$out/joined.mp4" "${part_files[@]}" > "$out/join.txt"
join=$(sed -nE 's/^\[JOIN\] [0-9]+ frames written to .* in ([0-9.]+)s$/\1/p' "$out/join.txt")

share() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f %%", 100 * a / b }'; }
echo
echo "default show from ${start}s, $frames frames at $fps fps, $size, $parts parts"
printf '%-44s %10s %10s\n' "step" "seconds" "of single"
printf '%-44s %10s %10s\n' "single render" "$single" "100 %"
printf '%-44s %10s %10s\n' "parts rendered one after another" "$render_sum" \
    "$(share "$render_sum" "$single")"
printf '%-44s %10s %10s\n' "  of which pre-roll, all parts" "$preroll_sum" \
    "$(share "$preroll_sum" "$single")"
printf '%-44s %10s %10s\n' "join (no re-encoding, music once)" "$join" "$(share "$join" "$single")"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
