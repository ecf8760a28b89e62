// --check: the preflight of a show. Reads config.json strictly, builds every part of the show
// headlessly on an offscreen GL context without drawing, and prints every problem an author
// would want to know before a party as "FILE:LINE:COLUMN: error|warning: message", then
// "N errors, M warnings" (after a syntax error in config.json, a "note:" line between them says
// that nothing else was checked). Files are named as the user would open them: spelt as on disk,
// relative to the current folder when the configuration path was given relative.
//
// Does not: play, draw or open an audio device (the music is decoded on SDL's silent output).
#pragma once

#include <string>
#include <vector>

namespace velmora {

// One message of a shader compiler's log, with its place in the source when the log names one
// (0 when it does not): the line, the column and the source string ("#line L S").
struct CompilerMessage {
    int line = 0;
    int column = 0;
    bool error = true;
    std::string text;
    int source = 0;
};

// The messages of a driver's compile log in the formats of the common drivers ("0:12(5): error:
// ...", "0(12) : error C0000: ...", "ERROR: 0:12: ..."). A follow-up of a message (an indented
// line, or a message whose text is indented, as Mesa lists the candidates of a call) is folded
// into it: "...; candidates are: float f(vec2); float f(vec3)". Other lines are dropped, unless
// nothing matched, when the first non-empty line becomes one error without a place.
std::vector<CompilerMessage> parseCompilerLog(const std::string& log);

// Runs the check of the show at configPath; returns the exit code: 0 without errors, else 1.
int runShowCheck(const std::string& configPath);

} // namespace velmora
