#!/usr/bin/env bash
# What rendering in parts costs on one machine: a stretch of the default show with the "trails"
# feedback loop (55-64.5 s) rendered once as a single video, then as PARTS parts of the same
# frames (each a --video with --start and --frames, so each pre-rolls what came before it) and
# joined with --join. Prints the single render's time, each part's render and pre-roll time, the
# join's time, and pre-roll and join as shares of the single render, in wall and processor time.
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

# The machine is shared, so wall times swing with its load: every step is also timed in processor
# seconds (user + system), which the load disturbs far less.
# run LOG COMMAND... : runs it with its output in LOG; prints its processor seconds.
run() {
    local log=$1 times
    shift
    times=$({ TIMEFORMAT='%3U %3S'; time "$@" > "$log"; } 2>&1)
    awk '{ printf "%.2f", $1 + $2 }' <<<"$times"
}
# "[EXPORT] N frames written to X in S.SSs (...)" -> S.SS
export_seconds() { sed -nE 's/^\[EXPORT\] [0-9]+ frames written to .* in ([0-9.]+)s .*/\1/p' "$1"; }

single_cpu=$(run "$out/single.txt" "$player" --video "$out/single.mp4" --size "$size" \
    --fps "$fps" --start "$start" --frames "$frames" "$show")
single=$(export_seconds "$out/single.txt")

part_files=()
printf '%-6s %-14s %-8s %12s %10s %12s\n' "part" "start (s)" "frames" "render (s)" "cpu (s)" \
    "pre-roll (s)"
render_sum=0 cpu_sum=0 preroll_sum=0
for ((i = 0; i < parts; ++i)); do
    first=$((i * frames / parts))
    count=$(((i + 1) * frames / parts - first))
    at=$(awk -v s="$start" -v f="$first" -v r="$fps" 'BEGIN { printf "%.9f", s + f / r }')
    cpu=$(run "$out/part-$i.txt" "$player" --video "$out/part-$i.mp4" --size "$size" \
        --fps "$fps" --start "$at" --frames "$count" "$show")
    render=$(export_seconds "$out/part-$i.txt")
    preroll=$(sed -nE 's/^\[EXPORT\] pre-roll .*\(([0-9.]+)s\)$/\1/p' "$out/part-$i.txt")
    preroll=${preroll:-0}
    printf '%-6s %-14s %-8s %12s %10s %12s\n' "$i" "$at" "$count" "$render" "$cpu" "$preroll"
    render_sum=$(awk -v a="$render_sum" -v b="$render" 'BEGIN { print a + b }')
    cpu_sum=$(awk -v a="$cpu_sum" -v b="$cpu" 'BEGIN { print a + b }')
    preroll_sum=$(awk -v a="$preroll_sum" -v b="$preroll" 'BEGIN { print a + b }')
    part_files+=("$out/part-$i.mp4")
done
join_cpu=$(run "$out/join.txt" "$player" --join "$out/joined.mp4" "${part_files[@]}")
join=$(sed -nE 's/^\[JOIN\] [0-9]+ frames written to .* in ([0-9.]+)s$/\1/p' "$out/join.txt")

share() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f %%", 100 * a / b }'; }
echo
echo "default show from ${start}s, $frames frames at $fps fps, $size, $parts parts"
printf '%-40s %10s %10s %10s %10s\n' "step" "seconds" "of single" "cpu (s)" "of single"
printf '%-40s %10s %10s %10s %10s\n' "single render" "$single" "100 %" "$single_cpu" "100 %"
printf '%-40s %10s %10s %10s %10s\n' "parts rendered one after another" "$render_sum" \
    "$(share "$render_sum" "$single")" "$cpu_sum" "$(share "$cpu_sum" "$single_cpu")"
printf '%-40s %10s %10s %10s %10s\n' "  of which pre-roll, all parts" "$preroll_sum" \
    "$(share "$preroll_sum" "$single")" "-" "-"
printf '%-40s %10s %10s %10s %10s\n' "join (no re-encoding, music once)" "$join" \
    "$(share "$join" "$single")" "$join_cpu" "$(share "$join_cpu" "$single_cpu")"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
