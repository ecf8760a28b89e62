#include "platform/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include <cstdio>

#include "platform/win32_text.h"

namespace velmora {

void prepareConsole() {
    // The console shows the UTF-8 the player prints; binary mode keeps '\n' from becoming
    // "\r\n", so a captured log is byte for byte the Linux one (consoles take '\n' alone).
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    // The C runtime here has no line buffering (_IOLBF buffers fully); unbuffered output reaches
    // a pipe or the console at once, in order.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr || count != argc) {
        if (wide != nullptr) LocalFree(wide);
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

} // namespace velmora
