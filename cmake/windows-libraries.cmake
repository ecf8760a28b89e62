# The libraries of the Windows build, from the prefix scripts/build-windows.sh fills. SDL's
# pkg-config file for Windows renames main to SDL_main and links a GUI program (-mwindows); the
# player is a console program with its own main, so SDL and SDL_mixer are taken as plain
# libraries under the target names the rest of the build uses on every system.
find_path(VELMORA_SDL2_INCLUDE_DIR SDL.h PATH_SUFFIXES SDL2 REQUIRED)
find_library(VELMORA_SDL2_LIBRARY SDL2 REQUIRED)
find_library(VELMORA_SDL2_MIXER_LIBRARY SDL2_mixer REQUIRED)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${VELMORA_SDL2_INCLUDE_DIR}
    INTERFACE_COMPILE_DEFINITIONS SDL_MAIN_HANDLED
    INTERFACE_LINK_LIBRARIES ${VELMORA_SDL2_LIBRARY})
add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2_MIXER PROPERTIES
    INTERFACE_LINK_LIBRARIES "${VELMORA_SDL2_MIXER_LIBRARY};PkgConfig::SDL2")

# stb is header-only; Debian's copy serves every target system.
find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include PATH_SUFFIXES stb REQUIRED
    NO_CMAKE_FIND_ROOT_PATH)

# The Windows headers define min and max as macros unless told not to, and name their
# wide-character functions without the W with UNICODE. mingw-w64's time.h declares localtime_r
# with _POSIX_THREAD_SAFE_FUNCTIONS.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE
    _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
