/*
 * Converts between UTF-8 and UTF-16 with the Windows conversion calls in two passes: the first
 * call measures the result, and the second fills a string of that size. windowsErrorText gets an
 * error's message from the system in UTF-16 and narrows it.
 */
#include "platform/win32_text.h"

#include <windows.h>

#include <cwchar>

namespace velmora {

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int size = static_cast<int>(utf8.size());
    // The explicit size, rather than -1, keeps a terminator out of the count, so the string's
    // length equals the converted character count.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], length);
    return wide;
}

std::string narrow(const wchar_t* wide) {
    if (wide == nullptr || *wide == L'\0') return std::string();
    const int size = static_cast<int>(std::wcslen(wide));
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, size, &utf8[0], length, nullptr, nullptr);
    return utf8;
}

std::string narrow(const std::wstring& wide) {
    return narrow(wide.c_str());
}

std::string windowsErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // A code with no system message becomes "error <code>", for example "error 87".
    std::string message = length > 0 ? narrow(text) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}

} // namespace velmora
