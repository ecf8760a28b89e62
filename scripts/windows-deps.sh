# Sourced by build-windows.sh: builds the libraries the Windows player needs from Debian's own
# source packages, at the versions apt serves, into a prefix outside the checkout, and sets
# `prefix` to it. The prefix is named for the packages' versions, the compiler's, zlib's and this
# file's hash, so a second run with nothing changed reuses it. Licences: each library's
# debian/copyright goes to $prefix/licences/<source package>.txt.
#
# Needs: root or sudo, the packages build-windows.sh installs, `root` (the checkout), `jobs`.

host=x86_64-w64-mingw32
deps_root=${VELMORA_WINDOWS_DEPS_ROOT:-/opt/velmora-windows-deps}

# The source packages, in build order.
sources=(libsdl2 libsdl2-mixer kissfft x264 libvpx opus ffmpeg)

# The version `apt-get source NAME` fetches, epoch included (its .dsc file name has none).
source_version() {
    local dsc
    dsc=$(apt-get source --print-uris -qq "$1" 2>/dev/null |
        awk -v p="$1" '$2 ~ /\.dsc$/ { v = $2; sub("^" p "_", "", v); sub(/\.dsc$/, "", v); print v; exit }' || true)
    [ -n "$dsc" ] || return 0
    apt-cache showsrc --only-source "$1" 2>/dev/null |
        awk -v want="$dsc" '/^Version:/ { v = $2; s = v; sub(/^[0-9]+:/, "", s); if (s == want) { print v; exit } }' || true
}

if [ -z "$(source_version libsdl2)" ]; then
    # A deb-src line next to each deb one, in a list of its own beside the system's.
    log "enabling source packages"
    list=/etc/apt/sources.list.d/velmora-deb-src.sources
    for f in /etc/apt/sources.list.d/*.sources; do
        [ "$f" = "$list" ] && continue
        awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:([^\n]* )?deb([ \n]|$)/ {
                 sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
    done | "${sudo[@]}" tee "$list" >/dev/null
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list |
            "${sudo[@]}" tee /etc/apt/sources.list.d/velmora-deb-src.list >/dev/null
    fi
    "${sudo[@]}" apt-get update -qq
fi

versions=""
for s in "${sources[@]}"; do
    v=$(source_version "$s")
    [ -n "$v" ] || { log "apt serves no source package $s"; exit 1; }
    versions+="$s=$v"$'\n'
done
deps_hash=$(sha256sum "$root/scripts/windows-deps.sh" | cut -c1-64)
compiler=$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)
zlib=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
key=$(printf '%s%s\n%s\n%s\n' "$versions" "$compiler" "$zlib" "$deps_hash" | sha256sum | cut -c1-16)
prefix=$deps_root/$key

cross_env=(
    CC="$host-gcc-posix" CXX="$host-g++-posix" AR="$host-ar" RANLIB="$host-ranlib"
    STRIP="$host-strip" RC="$host-windres" WINDRES="$host-windres"
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=
)

# Each library is built in a folder of its own and marked done in the prefix, so an interrupted
# run picks up at the first one that is not.
build_library() {
    local name=$1 version started=$SECONDS work=$prefix.work/$1
    version=$(printf '%s' "$versions" | sed -n "s/^$name=//p")
    [ -f "$prefix/.done-$name" ] && return 0
    log "building $name $version for Windows"
    rm -rf "$work"
    mkdir -p "$work"
    # Unpacked with Debian's patches applied, as Debian builds it; apt has checked the files
    # against the archive's signed index.
    (cd "$work" && apt-get source -qq --download-only "$name=$version" &&
        dpkg-source --no-check -x ./*.dsc src) >"$work/fetch.log" 2>&1 || {
        log "could not fetch $name $version:"
        cat "$work/fetch.log"
        exit 1
    }
    # In the background so that `set -e` holds inside (a function called in a condition runs
    # without it); wait gives its status.
    (set -e; cd "$work/src"; "build_$name") >"$work/build.log" 2>&1 &
    wait $! || {
        log "$name failed; the end of its log ($work/build.log):"
        tail -n 40 "$work/build.log"
        exit 1
    }
    mkdir -p "$prefix/licences"
    cp "$work/src/debian/copyright" "$prefix/licences/$name.txt"
    rm -rf "$work"
    touch "$prefix/.done-$name"
    log "$name done in $((SECONDS - started)) s"
}

# Video with OpenGL, events, audio and timers are what the player uses; game controllers,
# sensors and SDL's 2D renderers are left out.
build_libsdl2() {
    env "${cross_env[@]}" CFLAGS=-O2 ./configure --host=$host --prefix="$prefix" --disable-static \
        --disable-joystick --disable-haptic --disable-hidapi --disable-sensor --disable-render \
        --disable-video-vulkan
    make -j"$jobs"
    make install
}

# The music formats the player takes (Ogg Vorbis, MP3, FLAC, WAV), through SDL_mixer's own
# decoders, which need no further libraries. Debian's source has no configure script; it is
# made as Debian's rules make it.
build_libsdl2-mixer() {
    AUTOHEADER=true ACLOCAL="aclocal --force --install -I /usr/share/aclocal/ -I acinclude" \
        autoreconf -fi
    # Debian's sdl2-config names no library folder (the system's is searched on Debian).
    env "${cross_env[@]}" CFLAGS=-O2 LDFLAGS="-L$prefix/lib" ./configure --host=$host \
        --prefix="$prefix" --with-sdl-prefix="$prefix" --disable-sdltest --disable-music-cmd \
        --enable-music-wave --enable-music-ogg --enable-music-ogg-stb \
        --disable-music-ogg-vorbis --disable-music-ogg-tremor \
        --enable-music-flac --enable-music-flac-drflac --disable-music-flac-libflac \
        --enable-music-mp3 --enable-music-mp3-drmp3 --disable-music-mp3-mpg123 \
        --disable-music-mod --disable-music-midi --disable-music-opus
    make -j"$jobs"
    make install
}

# Cross-compiled, kissfft installs outside the prefix unless each folder is given.
build_kissfft() {
    cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include -DCMAKE_INSTALL_BINDIR=bin \
        -DCMAKE_INSTALL_DATADIR=share -DKISSFFT_DATATYPE=float -DKISSFFT_STATIC=OFF \
        -DKISSFFT_TEST=OFF -DKISSFFT_TOOLS=OFF -DKISSFFT_OPENMP=OFF -DKISSFFT_PKGCONFIG=ON
    cmake --build build -j"$jobs"
    cmake --install build
}

# 8-bit 4:2:0, the only kind the player encodes.
build_x264() {
    env "${cross_env[@]}" ./configure --host=$host --cross-prefix=$host- --prefix="$prefix" \
        --enable-shared --disable-cli --disable-opencl --bit-depth=8 --chroma-format=420
    make -j"$jobs"
    make install
}

# VP9 encoding only, for .webm; linked into FFmpeg's libavcodec.
build_libvpx() {
    env "${cross_env[@]}" CROSS=$host- ./configure --target=x86_64-win64-gcc --prefix="$prefix" \
        --enable-static --disable-shared --disable-examples --disable-tools --disable-docs \
        --disable-unit-tests --disable-vp8 --disable-vp9-decoder --enable-vp9-encoder \
        --as=nasm --disable-install-bins --disable-install-srcs
    make -j"$jobs"
    make install
}

# Opus encoding for .webm; linked into libavcodec. Its configure fails with mingw's
# _FORTIFY_SOURCE.
build_opus() {
    env "${cross_env[@]}" CFLAGS="-O2 -D_FORTIFY_SOURCE=0" ./configure --host=$host \
        --prefix="$prefix" --enable-static --disable-shared --disable-doc --disable-extra-programs
    make -j"$jobs"
    make install
}

# What the player reads and writes and nothing more: the music's containers and codecs, the
# videos it writes (and the tests read back), the file protocol.
build_ffmpeg() {
    env "${cross_env[@]}" ./configure --prefix="$prefix" --target-os=mingw32 --arch=x86_64 \
        --cross-prefix=$host- --cc="$host-gcc-posix" --pkg-config=pkg-config \
        --pkg-config-flags=--static --enable-shared --disable-static \
        --disable-programs --disable-doc --disable-autodetect --enable-w32threads \
        --disable-everything --disable-avdevice --disable-avfilter --disable-postproc \
        --disable-network --disable-debug --enable-gpl --enable-zlib \
        --enable-libx264 --enable-libvpx --enable-libopus \
        --enable-protocol=file \
        --enable-demuxer=ogg,mp3,flac,wav,aiff,mov,matroska \
        --enable-decoder=vorbis,opus,mp3,mp3float,flac,aac,h264,vp9 \
        --enable-decoder=pcm_s8,pcm_u8,pcm_s16le,pcm_s16be,pcm_s24le,pcm_s24be,pcm_s32le \
        --enable-decoder=pcm_s32be,pcm_f32le,pcm_f32be,pcm_f64le,pcm_f64be,pcm_alaw,pcm_mulaw \
        --enable-decoder=adpcm_ima_wav,adpcm_ms \
        --enable-parser=vorbis,opus,mpegaudio,flac,aac,h264,vp9 \
        --enable-encoder=aac,libx264,libvpx_vp9,libopus \
        --enable-muxer=mp4,mov,matroska,webm
    make -j"$jobs"
    make install
}

deps_started=$SECONDS
mkdir -p "$prefix"
for s in "${sources[@]}"; do build_library "$s"; done
rm -rf "$prefix.work"
log "libraries in $prefix ($((SECONDS - deps_started)) s)"
