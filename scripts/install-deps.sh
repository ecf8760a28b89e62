#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Velmora needs.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
    build-essential cmake pkg-config clang-format
    clang libclang-rt-14-dev  # the sanitizer build and the fuzz targets
    libsdl2-dev libsdl2-mixer-dev libmpg123-dev libstb-dev zlib1g-dev
    libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev  # video export
    libkissfft-dev  # the music's spectrum for shaders
    libvorbis-dev libogg-dev  # tools/synth only, not the player
    libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    dpkg-dev file groff-base  # the Debian package (cpack, dpkg-shlibdeps) and its manual-page test
    python3 python3-jsonschema  # the test that validates shows against docs/config.schema.json
    slurm-wlm munge  # the one-node cluster of the velmora-farm test
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages present"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "install-deps: need root or sudo to install: ${missing[*]}"
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
