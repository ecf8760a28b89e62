#include "platform/dpi_awareness.h"

#include <windows.h>

namespace velmora {

const char* applyDpiAwareness() {
    // Looked up at run time: older Windows versions lack the newer call, or both.
    const char* line = "[WIN] DPI awareness: default (not elevated)\n";
    HMODULE user32 = LoadLibraryA("user32.dll");
    if (user32 == nullptr) return line;
    using SetContext = BOOL(WINAPI*)(HANDLE);
    using SetAware = BOOL(WINAPI*)();
    // Through void (*)(), the type of no particular function, as GetProcAddress's result must be.
    using AnyFunction = void (*)();
    const auto setContext = reinterpret_cast<SetContext>(
        reinterpret_cast<AnyFunction>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    const auto setAware = reinterpret_cast<SetAware>(
        reinterpret_cast<AnyFunction>(GetProcAddress(user32, "SetProcessDPIAware")));
    // -4: DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2.
    if (setContext != nullptr && setContext(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4)))) {
        line = "[WIN] DPI awareness: Per-monitor v2\n";
    } else if (setAware != nullptr && setAware()) {
        line = "[WIN] DPI awareness: System\n";
    }
    FreeLibrary(user32);
    return line;
}

} // namespace velmora
