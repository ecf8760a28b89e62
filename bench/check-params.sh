#!/usr/bin/env bash
# Time of --check on a show whose one entry has N params, for growing N: the time per param
# should stay flat (the check is linear in the size of the show). A shader effect passes its
# params to uniforms, so each param is also looked up among the shader's uniforms.
# Usage: bench/check-params.sh [BUILD_DIR] [N...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(25000 50000 100000 200000)
cmake --build "$build" --target velmora-player > /dev/null
player="$build/velmora-player"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/show/assets/shaders"
cp -r "$root/bench/shows/one-shader/assets/shaders/." "$out/show/assets/shaders/"
export SDL_AUDIODRIVER=dummy

echo "--check of one entry with N params (a duplicate every tenth param, so both paths run)"
printf '%10s %10s %14s\n' params seconds 'us per param'
for n in "${sizes[@]}"; do
    python3 - "$n" > "$out/show/config.json" <<'PY'
import json, sys
n = int(sys.argv[1])
members = ", ".join('"p%d": %d' % (i - (i % 10 == 9), i) for i in range(n))
print('{"entries": [{"type": "raymarch", "duration": 1, "params": {%s}}]}' % members)
PY
    start=$(date +%s.%N)
    "$player" --check "$out/show/config.json" > "$out/log.txt" || true
    end=$(date +%s.%N)
    tail -1 "$out/log.txt" | grep -q 'errors, ' || { cat "$out/log.txt"; exit 1; }
    python3 -c "import sys; n, s = int(sys.argv[1]), float(sys.argv[3]) - float(sys.argv[2]); \
print('%10d %10.2f %14.2f' % (n, s, 1e6 * s / n))" "$n" "$start" "$end"
done
