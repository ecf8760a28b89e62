#!/usr/bin/env bash
# Frame overhead: the player against the bare loop (velmora_bare_loop) on the same shader, size,
# step and frame count, at 640x360 and 64x64, with PNG frames written and with frames read back
# and dropped (the player's side through velmora_export_bench). The two run in turn, RUNS pairs
# per case, the first of each pair alternating; every pair gives the ratio of the times the two
# summaries report: the frames only, from before the first frame until the last is written, so
# start-up is left out on both sides. One row per case: the mean time per frame of each, the
# median ratio, its spread over the pairs, and the target. The two must write the same number
# of frames, and with PNG frames the same last frame byte for byte: the same work was done.
#
# On a shared machine the wall-clock ratios move with everyone else's load, so each row also
# gives the ratio of the processor time the two spent on their frames (user + system time of the
# whole process, all threads, less the median of three one-frame runs for the start-up): work
# the player adds shows there even when the wall clock is too noisy to tell.
#
# The last two cases do the same for a shader-toy program of five passes (four buffers and the
# main pass, bench/shows/five-pass) against the bare loop running the same five passes.
# Usage: bench/frame-overhead.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-5}"
fps=30
show="$root/bench/shows/one-shader/config.json"
shader="$root/bench/shows/one-shader/assets/shaders/raymarch/Raymarch.frag"
shader_args=(--shader "$shader")
target=1.02

cmake --build "$build" --target velmora-player velmora_export_bench velmora_bare_loop > /dev/null
player="$build/velmora-player"
dropper="$build/bench/velmora_export_bench"
bare="$build/bench/velmora_bare_loop"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export SDL_AUDIODRIVER=dummy

# The processor time of every child waited for so far, in seconds, into `$out/$1`. `times` runs
# in this shell: in a subshell it would see that subshell's children only.
children_cpu() {
    times > "$out/times.txt"
    awk 'NR == 2 {
        n = split($0, t, /[ms ]+/); s = 0
        for (i = 1; i + 1 <= n; i += 2) if (t[i] != "") s += 60 * t[i] + t[i + 1]
        print s }' "$out/times.txt" > "$out/$1"
}

# Runs one program and sets `frames`, `seconds` (from its summary line, either the player's
# "[EXPORT] N frames written to X in S.SSs (R frames/s)" or the bare loop's "[BARE] ..." line)
# and `cpu`. The summary's rate is the more precise figure once it is large: seconds are taken
# as frames / rate when that rounds less than the printed seconds do.
measure() {
    children_cpu cpu-before
    "$@" > "$out/log.txt" || { cat "$out/log.txt"; exit 1; }
    children_cpu cpu-after
    cpu="$(awk 'NR == FNR { b = $1; next } { print $1 - b }' "$out/cpu-before" "$out/cpu-after")"
    local summary='^\[(EXPORT|BARE)\] ([0-9]+) frames written to .* in ([0-9.]+)s \(([0-9.]+) frames/s\)$'
    read -r frames seconds < <(sed -nE "s#$summary#\\2 \\3 \\4#p" "$out/log.txt" |
        awk '{ s = $2; if ($3 > 0 && 0.05 / $3 < 0.005 / $2) s = $1 / $3
               printf "%d %.6f\n", $1, s }') || true
}

run_player() { # SIZE FRAMES WRITE
    local program="$player"
    [ "$3" = yes ] || program="$dropper"
    rm -rf "$out/player"
    measure "$program" --export "$out/player" --size "$1" --fps "$fps" --frames "$2" "$show"
}

run_bare() { # SIZE FRAMES WRITE
    local sink=(--out "$out/bare")
    [ "$3" = yes ] || sink=(--no-write)
    rm -rf "$out/bare"
    measure "$bare" "${shader_args[@]}" --size "$1" --fps "$fps" --frames "$2" "${sink[@]}"
}

median() {
    sort -g | awk '{ v[NR] = $1 }
                   END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One case: the start-up's processor time of each, then RUNS alternating pairs; prints the row.
run_case() { # SIZE FRAMES WRITE LABEL
    local ratios=() cpu_ratios=() i last n1 s1 c1 n2 s2 c2 frames seconds cpu p0 b0 pt=0 bt=0
    local p_start=() b_start=()
    for ((i = 0; i < 3; i++)); do
        run_player "$1" 1 "$3" && p_start+=("$cpu")
        run_bare "$1" 1 "$3" && b_start+=("$cpu")
    done
    p0="$(printf '%s\n' "${p_start[@]}" | median)"
    b0="$(printf '%s\n' "${b_start[@]}" | median)"
    for ((i = 0; i < runs; i++)); do
        if ((i % 2 == 0)); then
            run_player "$1" "$2" "$3" && n1="$frames" s1="$seconds" c1="$cpu"
            run_bare "$1" "$2" "$3" && n2="$frames" s2="$seconds" c2="$cpu"
        else
            run_bare "$1" "$2" "$3" && n2="$frames" s2="$seconds" c2="$cpu"
            run_player "$1" "$2" "$3" && n1="$frames" s1="$seconds" c1="$cpu"
        fi
        if [ "$n1" != "$2" ] || [ "$n2" != "$2" ]; then
            echo "frame counts differ in $4: asked $2, player ${n1:-none}, bare loop ${n2:-none}"
            exit 1
        fi
        # Each run empties its own folder first, so after a pair both last frames are there.
        if ((i == 0)) && [ "$3" = yes ]; then
            last="$(printf 'frame_%06d.png' $(($2 - 1)))"
            cmp -s "$out/player/$last" "$out/bare/$last" ||
                { echo "the two drew different pictures in $4 ($last)"; exit 1; }
        fi
        ratios+=("$(awk -v a="$s1" -v b="$s2" 'BEGIN { printf "%.4f", a / b }')")
        cpu_ratios+=("$(awk -v a="$c1" -v b="$c2" -v p="$p0" -v q="$b0" \
            'BEGIN { printf "%.4f", (a - p) / (b - q) }')")
        pt="$(awk -v a="$pt" -v b="$s1" 'BEGIN { print a + b }')"
        bt="$(awk -v a="$bt" -v b="$s2" 'BEGIN { print a + b }')"
    done
    local cpu_median
    cpu_median="$(printf '%s\n' "${cpu_ratios[@]}" | median)"
    printf '%s\n' "${ratios[@]}" | sort -g | awk -v label="$4" -v frames="$2" -v target="$target" \
        -v pt="$pt" -v bt="$bt" -v runs="$runs" -v cpu="$cpu_median" '
        { r[NR] = $1 }
        END {
            median = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
            printf "%-16s %6d %9.2f %9.2f %7.3f %13s %7s %8s %9.3f\n", label, frames,
                   1000 * pt / (runs * frames), 1000 * bt / (runs * frames), median,
                   sprintf("%.3f..%.3f", r[1], r[NR]), "<=" target,
                   median <= target ? "met" : "not met", cpu
        }'
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

echo "frame overhead: player / bare loop, $runs alternating pairs per case, $fps frames per second"
echo "of show time, shader $(basename "$shader"); $(nproc) cores, load average $(load) at the start"
printf '%-16s %6s %9s %9s %7s %13s %7s %8s %9s\n' "case" "frames" "player ms" "bare ms" \
    "median" "spread" "target" "" "cpu ratio"
run_case 640x360 60 yes "640x360, PNG"
run_case 640x360 60 no "640x360, no PNG"
run_case 64x64 1500 yes "64x64, PNG"
run_case 64x64 1500 no "64x64, no PNG"
show="$root/bench/shows/five-pass/config.json"
passes="$root/bench/shows/five-pass/assets/shaders/fivepass"
shader_args=()
for pass in A B C D; do shader_args+=(--buffer "$passes/Buffer$pass.frag"); done
shader_args+=(--shader "$passes/FivePass.frag")
run_case 640x360 60 yes "5-pass, PNG"
run_case 640x360 60 no "5-pass, no PNG"
echo "load average $(load) at the end. ms: mean wall time per frame over all runs; median and"
echo "spread: wall-time ratios of the pairs; cpu ratio: median ratio of the processor time spent"
echo "on the frames (start-up taken off), the figure the machine's load disturbs least."
