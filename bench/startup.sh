#!/usr/bin/env bash
# Time to the first frame of the default show, split into compiling and linking, picture decoding
# and everything else, with a cold and a warm driver shader cache: each round gives Mesa a fresh
# cache folder (cold run) and then runs again on it (warm run). Medians over ROUNDS rounds, with
# the smallest and largest total. Usage: bench/startup.sh [BUILD_DIR] [ROUNDS] [SIZE]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
rounds="${2:-5}"
size="${3:-320x180}"
cmake --build "$build" --target velmora_startup_bench > /dev/null
bench="$build/bench/velmora_startup_bench"
show="$root/shows/demo/config.json"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export SDL_AUDIODRIVER=dummy
unset MESA_SHADER_CACHE_DISABLE

run() { # kind cache-dir
    MESA_SHADER_CACHE_DIR="$2" "$bench" --export "$out/frames" --size "$size" "$show" \
        > "$out/log.txt" || { cat "$out/log.txt"; exit 1; }
    grep '^\[STARTUP\]' "$out/log.txt" | sed "s/^\[STARTUP\]/$1/" >> "$out/lines.txt"
}

for ((i = 0; i < rounds; ++i)); do
    cache="$out/cache$i"
    mkdir -p "$cache"
    run cold "$cache"
    run warm "$cache"
done

python3 - "$out/lines.txt" "$rounds" "$size" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    kind, *pairs = line.split()
    rows.setdefault(kind, []).append({k: float(v) for k, v in (p.split("=") for p in pairs)})
print(f"time to the first frame of the default show at {sys.argv[3]}, "
      f"median of {sys.argv[2]} rounds (ms; share of the total)")
print(f"{'cache':6} {'total':>16} {'compile+link':>15} {'decoding':>14} {'everything else':>16}"
      f" {'(first frame)':>14} {'(music)':>8} {'workers':>8} {'programs':>15}")
for kind in ("cold", "warm"):
    runs = rows[kind]
    med = {k: statistics.median(r[k] for r in runs) for k in runs[0]}
    lo, hi = min(r["total"] for r in runs), max(r["total"] for r in runs)
    share = lambda k: f"{med[k]:7.1f} {100 * med[k] / med['total']:4.1f}%"
    print(f"{kind:6} {med['total']:7.1f} [{lo:.0f}-{hi:.0f}] {share('compile'):>15}"
          f" {share('decode'):>14} {share('rest'):>16} {med['first-frame']:14.1f}"
          f" {med['music']:8.1f}"
          f" {med['workers']:8.1f} {int(med['linked']):>4} linked {int(med['shared']):>2} shared")
print("target: everything else <= 10 % of the total, cold and warm")
PY
