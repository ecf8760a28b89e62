#!/usr/bin/env bash
# Builds the 64-bit Windows player from this tree on Debian and writes
# build/windows/velmora-windows-x64.zip:
#   1. installs the cross compiler (mingw-w64, posix threads), Wine and the other packages;
#   2. builds the libraries for Windows from Debian's own source packages (scripts/windows-deps.sh;
#      reused from an earlier run when nothing changed);
#   3. builds the player, velmora-pak and the test suite (preset `windows`, build/windows);
#   4. lays out the folder the zip holds: the programs, every DLL they load beside them, the
#      default show loose and packed, the starter template, README, licences and notices.
# Nothing is fetched but through apt. VELMORA_JOBS sets the parallel jobs (default 2);
# VELMORA_WINDOWS_TESTS=ON builds the test suite in the same tree (run it with ctest under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${VELMORA_JOBS:-2}
build_dir=$root/build/windows
host=x86_64-w64-mingw32

log() { echo "build-windows: $*"; }

# --- 1. packages ------------------------------------------------------------------------------

packages=(
    build-essential cmake pkg-config dpkg-dev
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev libz-mingw-w64-dev
    nasm autoconf automake libtool # the libraries' own builds
    libstb-dev                     # header-only, compiled into the player as on Linux
    googletest                     # the test suite, built from its sources for Windows
    wine wine64 xvfb xauth         # running the tests and the player here
    zip unzip ffmpeg               # the archive, and ffprobe to check a video
)

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
else
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- 2. the libraries -------------------------------------------------------------------------

started=$SECONDS
# shellcheck source=windows-deps.sh
source "$root/scripts/windows-deps.sh"
export VELMORA_WINDOWS_DEPS=$prefix
log "stage libraries: $((SECONDS - started)) s"

# --- 3. the programs and the tests ------------------------------------------------------------

started=$SECONDS
export WINEDEBUG=${WINEDEBUG:--all}
mkdir -p "$root/build"
cmake --preset windows -DVELMORA_BUILD_TESTS="${VELMORA_WINDOWS_TESTS:-OFF}" \
    >"$root/build/windows-configure.log" 2>&1 ||
    { cat "$root/build/windows-configure.log"; exit 1; }
cmake --build --preset windows -j"$jobs"
log "stage programs: $((SECONDS - started)) s"

# --- 4. the zip -------------------------------------------------------------------------------

started=$SECONDS
name=velmora-windows-x64
stage=$build_dir/package/$name
rm -rf "$build_dir/package" "$build_dir/$name.zip"
cmake --install "$build_dir" --prefix "$stage" >/dev/null

# Every DLL the programs load that is not part of Windows, found the way Windows finds them: in
# the libraries' prefix, then the compiler's runtime.
dll_dirs=("$prefix/bin" "/usr/lib/gcc/$host/$(ls /usr/lib/gcc/$host | grep posix | head -n 1)"
    "/usr/$host/lib" "/usr/$host/bin")
find_dll() {
    local d
    for d in "${dll_dirs[@]}"; do
        [ -f "$d/$1" ] && { echo "$d/$1"; return 0; }
    done
    return 1
}
queue=("$stage/velmora-player.exe" "$stage/velmora-pak.exe")
while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for dll in $($host-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
        [ -f "$stage/$dll" ] && continue
        if found=$(find_dll "$dll"); then
            cp "$found" "$stage/$dll"
            $host-strip --strip-unneeded "$stage/$dll"
            queue+=("$stage/$dll")
        fi
    done
done
$host-strip "$stage/velmora-player.exe" "$stage/velmora-pak.exe"

# Licences: each library's Debian copyright file, the compiler runtime's and zlib's too.
mkdir -p "$stage/licences"
cp "$prefix"/licences/*.txt "$stage/licences/"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licences/mingw-w64-runtime.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$stage/licences/zlib.txt"
cp "$root/packaging/windows/THIRD-PARTY-NOTICES-WINDOWS.txt" "$stage/"
printf '%s' "$versions" | sed 's/^/  /' >"$stage/licences/VERSIONS.txt"

(cd "$build_dir/package" && zip -q -r -X "$build_dir/$name.zip" "$name")
log "stage zip: $((SECONDS - started)) s"
log "wrote $build_dir/$name.zip ($(du -h "$build_dir/$name.zip" | cut -f1))"
