// UTF-8 <-> UTF-16 for the Windows calls of platform/: the player keeps every path and message in
// UTF-8, Windows' wide-character functions take UTF-16. Windows builds only.
#pragma once

#include <string>

namespace velmora {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& wide);
std::string narrow(const wchar_t* wide);

// The message Windows gives for an error code (GetLastError's), without its line break.
std::string windowsErrorText(unsigned long code);

} // namespace velmora
