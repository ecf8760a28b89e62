#include "support/player_process.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "platform/win32_text.h"

namespace velmora::test {

namespace {

// One argument as CreateProcess's command line needs it, so the program's C runtime splits the
// line back into the same arguments.
std::wstring quoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    for (auto it = argument.begin();; ++it) {
        size_t backslashes = 0;
        while (it != argument.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == argument.end()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        out.append(*it == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        out.push_back(*it);
    }
    return out + L"\"";
}

std::wstring upper(std::wstring name) {
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    return name;
}

// This process's environment with `changes` ("NAME=value") applied, as CreateProcess takes it:
// sorted, each entry ending in a NUL, the block in one more.
std::wstring environmentBlock(const std::vector<std::string>& changes) {
    std::map<std::wstring, std::wstring> entries; // upper-case name -> "Name=value"
    wchar_t* current = GetEnvironmentStringsW();
    for (const wchar_t* p = current; *p != L'\0'; p += wcslen(p) + 1) {
        const std::wstring entry = p;
        const size_t eq = entry.find(L'=', 1);
        if (eq != std::wstring::npos) entries[upper(entry.substr(0, eq))] = entry;
    }
    FreeEnvironmentStringsW(current);
    for (const std::string& change : changes) {
        const std::wstring entry = widen(change);
        const size_t eq = entry.find(L'=');
        if (eq != std::wstring::npos) entries[upper(entry.substr(0, eq))] = entry;
    }
    std::wstring block;
    for (const auto& e : entries) block += e.second + L'\0';
    return block + L'\0';
}

HANDLE inheritableFile(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string readWholeFile(const std::string& path) {
    FILE* file = openFile(path, "rb");
    if (file == nullptr) return std::string();
    std::string text;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    return text;
}

// Starts `program` in `dir` with the silent audio driver (unless `environment` names another) and
// the "NAME=value" changes of `environment`, its input empty and its output in outPath and errPath;
// `flags` are CreateProcess's. On failure `error` says why.
bool startProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& environment, const std::string& dir,
                  const std::string& outPath, const std::string& errPath, DWORD flags,
                  PROCESS_INFORMATION& process, std::string& error) {
    std::vector<std::string> changes = {"SDL_AUDIODRIVER=dummy"};
    changes.insert(changes.end(), environment.begin(), environment.end());
    std::wstring block = environmentBlock(changes);
    std::wstring commandLine = quoteArgument(widen(program));
    for (const std::string& a : args) commandLine += L" " + quoteArgument(widen(a));

    HANDLE in = inheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = inheritableFile(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritableFile(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    if ((flags & CREATE_NEW_CONSOLE) != 0) {
        // The console of its own stays out of sight.
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    const BOOL started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | flags, &block[0],
                                        widen(dir).c_str(), &startup, &process);
    if (!started) error = "cannot start " + program + ": " + windowsErrorText(GetLastError());
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    return started != FALSE;
}

// Waits for the end of a started program and takes its exit code and output into `run`.
void finishRun(PROCESS_INFORMATION& process, const std::string& outPath, const std::string& errPath,
               PlayerRun& run) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) run.exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::istringstream lines(readWholeFile(outPath));
    for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
    run.errorOutput += readWholeFile(errPath);
}

} // namespace

bool canDeliverStop(StopBy stop) {
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return stop == StopBy::Interrupt || !wine;
}

// The player gets a console of its own, which this process attaches to for a moment to send it
// Ctrl+C (Windows sends that event to every process of a console, never to one alone) or
// Ctrl+Break.
PlayerRun runPlayerAndStop(const std::vector<std::string>& args,
                           const std::function<bool(const std::string& printed)>& ready,
                           StopBy stop, const std::vector<std::string>& environment) {
    PlayerRun run;
    const std::string scratch = makeTempDir("stopped-run");
    const std::string outPath = scratch + "/stdout.txt";
    const std::string errPath = scratch + "/stderr.txt";
    PROCESS_INFORMATION process{};
    if (!startProgram(VELMORA_PLAYER_PATH, args, environment, scratch, outPath, errPath,
                      CREATE_NEW_CONSOLE, process, run.errorOutput))
        return run;
    using Clock = std::chrono::steady_clock;
    for (const auto giveUp = Clock::now() + std::chrono::minutes(1);;) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
        if (ready(readWholeFile(outPath)) || Clock::now() > giveUp) {
            FreeConsole();
            if (AttachConsole(process.dwProcessId)) {
                // This process is on that console now too: it lets the event pass.
                SetConsoleCtrlHandler(nullptr, TRUE);
                GenerateConsoleCtrlEvent(
                    stop == StopBy::Interrupt ? CTRL_C_EVENT : CTRL_BREAK_EVENT, 0);
                Sleep(100);
                FreeConsole();
                SetConsoleCtrlHandler(nullptr, FALSE);
            } else {
                run.errorOutput =
                    "cannot reach the player's console: " + windowsErrorText(GetLastError()) + "\n";
            }
            break;
        }
        Sleep(50);
    }
    // A player that does not end is ended after a minute, which fails its exit code.
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 255);
    finishRun(process, outPath, errPath, run);
    return run;
}

PlayerRun runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment, const std::string& workDir) {
    PlayerRun run;
    const std::string scratch = makeTempDir("run");
    const std::string outPath = scratch + "/stdout.txt";
    const std::string errPath = scratch + "/stderr.txt";
    PROCESS_INFORMATION process{};
    if (startProgram(program, args, environment, workDir.empty() ? scratch : workDir, outPath,
                     errPath, 0, process, run.errorOutput))
        finishRun(process, outPath, errPath, run);
    return run;
}

bool fileExistsForTest(const std::string& path) {
    return pathKind(path) != PathKind::Missing;
}

} // namespace velmora::test
