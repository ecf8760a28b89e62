# Cross-compiling for 64-bit Windows with Debian's mingw-w64, posix thread model (the win32 one
# has no std::thread). VELMORA_WINDOWS_DEPS names the prefix holding the Windows builds of the
# libraries (scripts/build-windows.sh makes it); pkg-config and find_* look there and in the
# compiler's own tree only, never at the build machine's libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELMORA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELMORA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORA_MINGW}-windres)

if(NOT VELMORA_WINDOWS_DEPS AND DEFINED ENV{VELMORA_WINDOWS_DEPS})
    set(VELMORA_WINDOWS_DEPS $ENV{VELMORA_WINDOWS_DEPS})
endif()
# try_compile projects see the variable through the environment.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORA_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_MINGW} ${VELMORA_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(VELMORA_WINDOWS_DEPS)
    set(ENV{PKG_CONFIG_LIBDIR} ${VELMORA_WINDOWS_DEPS}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
    list(APPEND CMAKE_PREFIX_PATH ${VELMORA_WINDOWS_DEPS})
endif()

# Programs built here (the pack tool during the build, the tests) run through Wine, by a script
# that lets them find the libraries' DLLs and the compiler's runtime, and keeps Wine quiet and
# from offering to install its .NET and HTML engines.
find_program(VELMORA_WINE wine)
if(VELMORA_WINE AND VELMORA_WINDOWS_DEPS)
    file(GLOB VELMORA_GCC_RUNTIME LIST_DIRECTORIES true /usr/lib/gcc/${VELMORA_MINGW}/*-posix)
    set(VELMORA_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
    file(WRITE ${VELMORA_WINE_RUN} "#!/bin/sh\n"
        "WINEPATH='Z:${VELMORA_WINDOWS_DEPS}/bin;Z:${VELMORA_GCC_RUNTIME};Z:/usr/${VELMORA_MINGW}/lib' \\\n"
        "WINEDEBUG=\${WINEDEBUG:--all} WINEDLLOVERRIDES='mscoree,mshtml=' exec ${VELMORA_WINE} \"$@\"\n")
    file(CHMOD ${VELMORA_WINE_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
        GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_WINE_RUN})
endif()
