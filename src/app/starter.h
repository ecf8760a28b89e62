// `--new DIR`: a starter show copied from the template folder shipped with the player, so a first
// show plays at once and names every piece it uses.
//
// Does not: write the show's files from strings in the code; everything comes from the template.
#pragma once

#include <string>
#include <vector>

#include "platform/output_dir.h"

namespace velmora {

// Where the starter template may be, in the order it is looked for: next to the executable (the
// build folder, an unpacked archive), then in the installed data folder beside the bin folder.
std::vector<std::string> starterTemplateCandidates(const std::string& executableDir);

// The first candidate that holds the template; empty when none does.
std::string findStarterTemplate();

// The template's files that every show shares (the common vertex shader, the transitions, the
// text effects' shaders and fonts), read into memory: all but its config.json and its own first
// effect. Paths relative to the show folder. False, with the path in `failed`, when one cannot be
// read.
bool readStarterSharedFiles(const std::string& templateDir, std::vector<FileToWrite>& out,
                            std::string& failed);

// Why a new show cannot go into `dir`: "Not a folder: DIR" or "Not an empty folder: DIR"; empty
// when dir is missing or an empty folder.
std::string newShowFolderProblem(const std::string& dir);

// The path as a shell reads it back: unchanged when it is plain, else in single quotes.
std::string shellQuoted(const std::string& path);

// Writes the starter show into `dir` and prints what was done: a "[NEW]" summary whose "Play it"
// command can be pasted into a shell, or one "[ERROR] " line when `dir` exists and is not a
// folder or not empty, no template is found or a file cannot be written (`dir` is then left as it
// was, so a second try can follow). Returns the process exit code.
int createStarterShow(const std::string& dir);

} // namespace velmora
