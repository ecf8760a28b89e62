#!/usr/bin/env bash
# Frame overhead: the player against the bare loop (velmora_bare_loop) on the same shader, size,
# step and frame count, at 640x360 and 64x64, with PNG frames written and with frames read back
# and dropped (the player's side through velmora_export_bench). The two run in turn, RUNS pairs
# per case, the first of each pair alternating; every pair gives the ratio of the times the two
# summaries report (the frames only: from before the first frame until the last is written, so
# start-up is left out on both sides). One row per case: the median ratio, its spread over the
# pairs and the target. Usage: bench/frame-overhead.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-5}"
fps=30
show="$root/bench/shows/one-shader/config.json"
shader="$root/bench/shows/one-shader/assets/shaders/raymarch/Raymarch.frag"
target=1.02

cmake --build "$build" --target velmora-player velmora_export_bench velmora_bare_loop > /dev/null
player="$build/velmora-player"
dropper="$build/bench/velmora_export_bench"
bare="$build/bench/velmora_bare_loop"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export SDL_AUDIODRIVER=dummy

# Runs one program and sets `frames` and `seconds` from its summary line, either the player's
# "[EXPORT] N frames written to X in S.SSs (R frames/s)" or the bare loop's "[BARE] ..." line.
measure() {
    rm -rf "$out/frames"
    "$@" > "$out/log.txt" || { cat "$out/log.txt"; exit 1; }
    read -r frames seconds < <(sed -nE \
        's/^\[(EXPORT|BARE)\] ([0-9]+) frames written to .* in ([0-9.]+)s \(.*$/\2 \3/p' \
        "$out/log.txt") || true
}

run_player() { # SIZE FRAMES WRITE
    local program="$player"
    [ "$3" = yes ] || program="$dropper"
    measure "$program" --export "$out/frames" --size "$1" --fps "$fps" --frames "$2" "$show"
}

run_bare() { # SIZE FRAMES WRITE
    local sink=(--out "$out/frames")
    [ "$3" = yes ] || sink=(--no-write)
    measure "$bare" --shader "$shader" --size "$1" --fps "$fps" --frames "$2" "${sink[@]}"
}

# One case: RUNS alternating pairs; prints the table row.
run_case() { # SIZE FRAMES WRITE LABEL
    local ratios=() i n1 s1 n2 s2 player_total=0 bare_total=0 frames seconds
    for ((i = 0; i < runs; i++)); do
        if ((i % 2 == 0)); then
            run_player "$1" "$2" "$3" && n1="$frames" s1="$seconds"
            run_bare "$1" "$2" "$3" && n2="$frames" s2="$seconds"
        else
            run_bare "$1" "$2" "$3" && n2="$frames" s2="$seconds"
            run_player "$1" "$2" "$3" && n1="$frames" s1="$seconds"
        fi
        if [ "$n1" != "$2" ] || [ "$n2" != "$2" ]; then
            echo "frame counts differ in $4: asked $2, player $n1, bare loop $n2"
            exit 1
        fi
        ratios+=("$(awk -v a="$s1" -v b="$s2" 'BEGIN { printf "%.4f", a / b }')")
        player_total="$(awk -v a="$player_total" -v b="$s1" 'BEGIN { print a + b }')"
        bare_total="$(awk -v a="$bare_total" -v b="$s2" 'BEGIN { print a + b }')"
    done
    printf '%s\n' "${ratios[@]}" | sort -g | awk -v label="$4" -v frames="$2" -v target="$target" \
        -v pt="$player_total" -v bt="$bare_total" -v runs="$runs" '
        { r[NR] = $1 }
        END {
            median = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
            printf "%-22s %6d %9.2f %9.2f %8.3f %11s %7s  %s\n", label, frames,
                   1000 * pt / (runs * frames), 1000 * bt / (runs * frames), median,
                   sprintf("%.3f..%.3f", r[1], r[NR]), "<=" target,
                   median <= target ? "met" : "not met"
        }'
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

echo "frame overhead: player / bare loop, $runs alternating pairs per case, $fps frames per second"
echo "of show time, shader $(basename "$shader"); $(nproc) cores, load average $(load) at the start"
printf '%-22s %6s %9s %9s %8s %11s %7s\n' "case" "frames" "player ms" "bare ms" "median" \
    "spread" "target"
run_case 640x360 90 yes "640x360, PNG"
run_case 640x360 90 no "640x360, no PNG"
run_case 64x64 2400 yes "64x64, PNG"
run_case 64x64 2400 no "64x64, no PNG"
echo "load average $(load) at the end; ms: mean time per frame over all runs"
