// The checks of --check that need no GL: a strictly parsed config.json against the table of
// known keys (unknown keys with a "did you mean", values of the wrong kind, duplicate keys) and
// the timeline (entries that never end, overlapping scenes without a transition, transitions that
// name no scene, @ aliases inside a composite's child). Results are diagnostics in the compiler
// format editors understand.
//
// Does not: read files, compile shaders or match params to uniforms (app/show_check.h does).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/strict_json.h"

namespace velmora {

enum class Severity { Error, Warning };

struct Diagnostic {
    std::string file;
    JsonPos at;
    Severity severity = Severity::Error;
    std::string message;
};

// "FILE:LINE:COLUMN: error: message" (or warning).
std::string formatDiagnostic(const Diagnostic& diagnostic);

// The candidate nearest to `name` when it is close enough to be a slip of the keyboard (letter
// case ignored, at most a third of the letters wrong); "" otherwise. Names longer than 64
// characters are never suggested nor given suggestions.
std::string closestName(const std::string& name, const std::vector<std::string>& candidates);

// Keys and kinds of the whole file, then the timeline. `doc` must have parsed (doc.ok).
void checkConfigDocument(const StrictJson& doc, const std::string& file,
                         std::vector<Diagnostic>& out);

} // namespace velmora
