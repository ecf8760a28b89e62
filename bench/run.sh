#!/usr/bin/env bash
# Every performance figure of the player with its target, in one table. Builds what it needs in
# BUILD_DIR (a Release build: default build/release), then measures:
#   1. frame overhead: the player against a bare SDL2 + GL loop on the same shader (and on the
#      same five passes of a shader-toy program with four buffers), as ratios of
#      alternating runs (frame-overhead.sh, with its own one-shader show in bench/shows);
#   2. text layouts, CPU only (velmora_text_bench);
#   3. heap allocations per steady frame of the default show, by origin, and of a five-pass
#      shader-toy program (four buffers and the main pass, bench/shows/five-pass);
#   4. time to the first frame of the default show, cold and warm driver cache (startup.sh);
#   5. export rates of the whole default show at 1280x720 and 640x360;
#   6. peak memory of the whole default show at 1280x720, beside what the player holds itself;
#   7. a render in four parts against a single render of the same frames: the parts' pre-roll
#      and the join, as shares of the single render (render-parts.sh).
#   8. a video channel's cost per frame on the frame loop, in play (decoded on its worker) and in
#      export (each frame waits for its exact frame), 640x360 (velmora_video_bench).
# Nothing here is a test: no figure fails anything. Takes about half an hour on two cores; with
# SECONDS_OF_SHOW=N the export figures (5, 6) cover only the show's first N seconds.
# Usage: bench/run.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
show="$root/shows/demo/config.json"
cmake --build "$build" --target velmora-player velmora_export_bench velmora_bare_loop \
    velmora_text_bench velmora_steady_allocations velmora_gpu_memory velmora_startup_bench \
    velmora_video_bench > /dev/null

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export SDL_AUDIODRIVER=dummy
bound=()
[ -n "${SECONDS_OF_SHOW:-}" ] && bound=(--duration "$SECONDS_OF_SHOW")

table="$out/table.txt"
row() { # FIGURE MEASURED TARGET MET
    printf '%-64s %-32s %-12s %s\n' "$1" "$2" "$3" "$4" >> "$table"
}
met() { # VALUE OP LIMIT -> yes/no
    awk -v v="$1" -v l="$3" -v op="$2" \
        'BEGIN { ok = op == "<=" ? v <= l : v >= l; print ok ? "yes" : "NO" }'
}

echo "== 1. frame overhead (bench/frame-overhead.sh)"
"$root/bench/frame-overhead.sh" "$build" | tee "$out/overhead.txt"

echo "== 2. text layouts (velmora_text_bench)"
"$build/bench/velmora_text_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true | tee "$out/text.txt"

echo "== 3. allocations per steady frame: the second pass of the default show, 160x90, 10/s"
steady=(--size 160x90 --fps 10 --key 95:home --duration 190)
"$build/bench/velmora_steady_allocations" --steady-after 95 --export "$out/steady" "${steady[@]}" \
    "$show" | grep -v '^ *\[' | tee "$out/steady-png.txt"
"$build/bench/velmora_steady_allocations" --steady-after 95 --video "$out/steady.mp4" \
    "${steady[@]}" "$show" | grep -v '^ *\[' | tee "$out/steady-video.txt"

echo "== 3b. allocations per steady frame: a five-pass shader-toy program, 160x90, 10/s"
"$build/bench/velmora_steady_allocations" --steady-after 2 --export "$out/five" --size 160x90 \
    --fps 10 --duration 6 "$root/bench/shows/five-pass/config.json" | grep -v '^ *\[' |
    tee "$out/steady-five.txt"

echo "== 4. time to the first frame (bench/startup.sh)"
"$root/bench/startup.sh" "$build" | tee "$out/startup.txt"

echo "== 5, 6. export rates and peak memory of the default show"
export_rate() { # SIZE [LD_PRELOAD] -> prints "frames rate" and keeps the log
    rm -rf "$out/frames"
    env ${2:+LD_PRELOAD="$2"} "$build/velmora-player" --export "$out/frames" --size "$1" \
        --fps 30 "${bound[@]}" "$show" > "$out/export-$1.txt"
    sed -nE 's/^\[EXPORT\] ([0-9]+) frames written to .* \(([0-9.]+) frames\/s\)$/\1 \2/p' \
        "$out/export-$1.txt"
}
read -r frames720 rate720 < <(export_rate 1280x720 "$build/bench/libvelmora_gpu_memory.so")
read -r frames360 rate360 < <(export_rate 640x360)
grep '^\[GPUMEM\]' "$out/export-1280x720.txt" | tee "$out/memory.txt"
echo "1280x720: $frames720 frames at $rate720 frames/s; 640x360: $frames360 frames at $rate360 frames/s"

echo "== 7. rendering in parts (bench/render-parts.sh)"
"$root/bench/render-parts.sh" "$build" | tee "$out/parts.txt"
echo "== 8. a video channel's cost per frame (velmora_video_bench)"
video_show="$out/video-channel"
cp -r "$root/bench/shows/video-channel" "$video_show"
"$build/velmora-player" --video "$video_show/clip.mp4" --fps 30 "$video_show/clip.json" > /dev/null
"$build/bench/velmora_video_bench" "$video_show" | tee "$out/video.txt"
read -r video_play video_export < <(sed -nE 's/.*play=([0-9.]+) export=([0-9.]+).*/\1 \2/p' \
    "$out/video.txt")

printf '\n%-64s %-32s %-12s %s\n' "figure" "measured" "target" "met" > "$table"
# 1: one row per case of frame-overhead.sh: "<case> frames player-ms bare-ms median spread
# target verdict cpu-ratio", the case being its first 16 columns.
while IFS=$'\t' read -r label median spread cpu; do
    row "frame overhead, $label (player / bare loop; cpu ratio)" \
        "$median [$spread]; cpu $cpu" "<= 1.02" "$(met "$median" "<=" 1.02)"
done < <(awk '/^([0-9]+x[0-9]+|5-pass), / {
             label = substr($0, 1, 16); sub(/ +$/, "", label)
             n = split(substr($0, 17), f, " +")
             printf "%s\t%s\t%s\t%s\n", label, f[5], f[6], f[n] }' "$out/overhead.txt")
# 2: the medians of the text cases in microseconds, wall clock (judged) and processor time,
# with their allocations per frame.
for case in "BM_KineticExplode1000:50" "BM_CreditRoll200:25" "BM_LowerThirdEntering:5"; do
    name="${case%%:*}"
    limit="${case##*:}"
    read -r wall cpu allocs < <(awk -v n="${name}_median" '
        function micro(v, unit) { return unit == "ns" ? v / 1000 : unit == "ms" ? v * 1000 : v }
        $1 == n { a = "?"; for (i = 1; i <= NF; ++i) if ($i ~ /^allocs\/frame=/) { split($i, x, "="); a = x[2] }
                  printf "%.2f %.2f %s\n", micro($2, $3), micro($4, $5), a }' "$out/text.txt")
    row "text layout: ${name#BM_} (us per frame, wall / cpu)" "$wall / $cpu us, $allocs allocs" \
        "<= $limit us" "$(met "$wall" "<=" "$limit")"
done
# 3: the player's own allocations (target 0) and the others' (figures).
origin() { awk -v o="$2" '$1 == "allocations/frame" && $2 == o { print $3 }' "$1"; }
row "allocations per steady frame: player" "$(origin "$out/steady-png.txt" player)" "0" \
    "$(met "$(origin "$out/steady-png.txt" player)" "<=" 0)"
row "allocations per steady frame: GL driver" "$(origin "$out/steady-png.txt" driver)" "-" "-"
row "allocations per steady frame: PNG writer" "$(origin "$out/steady-png.txt" writer)" "-" "-"
row "allocations per steady frame: video encoder (.mp4)" \
    "$(origin "$out/steady-video.txt" writer)" "-" "-"
row "allocations per steady frame, five-pass program: player" \
    "$(origin "$out/steady-five.txt" player)" "0" "$(met "$(origin "$out/steady-five.txt" player)" "<=" 0)"
# 4: everything but compiling and decoding, as a share of the time to the first frame.
while read -r cache rest; do
    row "time to first frame, $cache cache: everything else" "$rest" "<= 10 %" \
        "$(met "${rest%\%}" "<=" 10)"
done < <(awk '($1 == "cold" || $1 == "warm") { for (i = 1; i <= NF; ++i) if ($i ~ /%$/) last = $i
             print $1, last }' "$out/startup.txt")
# 5 and 6.
row "export rate, default show, 1280x720 (frames/s)" "$rate720" ">= 10" "$(met "$rate720" ">=" 10)"
row "export rate, default show, 640x360 (frames/s)" "$rate360" ">= 30" "$(met "$rate360" ">=" 30)"
peak_mb="$(sed -nE 's/.*process-peak-kb=([0-9]+).*/\1/p' "$out/memory.txt" | awk '{ printf "%.0f", $1 / 1024 }')"
held_mb="$(sed -nE 's/.*held-peak-kb=([0-9]+).*/\1/p' "$out/memory.txt" | awk '{ printf "%.0f", $1 / 1024 }')"
row "peak memory, default show, 1280x720 (MB)" "$peak_mb" "<= 150" "$(met "$peak_mb" "<=" 150)"
row "  of which the player's textures and buffers (MB)" "$held_mb" "-" "-"
# 7: "<step>  seconds  share %  cpu-seconds  share %" rows of render-parts.sh (no cpu for the
# pre-roll, which is part of the parts' runs).
parts_row() {
    awk -v s="$1" 'index($0, s) == 1 { for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9.]+$/) break
        printf "%s s, %s %%", $i, $(i + 1)
        if ($(i + 3) != "-") printf "; cpu %s s, %s %%", $(i + 3), $(i + 4)
        print "" }' "$out/parts.txt"
}
row "render in 4 parts: single render of the same frames" "$(parts_row "single render")" "-" "-"
row "render in 4 parts: pre-roll of all parts (of the single render)" \
    "$(parts_row "  of which pre-roll")" "-" "-"
row "render in 4 parts: join (of the single render)" "$(parts_row "join")" "-" "-"
# 8: in play the decoding stays on the worker, so the frame loop pays less than in export.
row "video channel 640x360, ms per frame on the frame loop: play" "$video_play" \
    "< export" "$(met "$video_play" "<=" "$video_export")"
row "video channel 640x360, ms per frame on the frame loop: export" "$video_export" "-" "-"

echo
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
cat "$table"
