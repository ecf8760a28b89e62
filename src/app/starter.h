// `--new DIR`: a starter show copied from the template folder shipped with the player, so a first
// show plays at once and names every piece it uses.
//
// Does not: write the show's files from strings in the code; everything comes from the template.
#pragma once

#include <string>
#include <vector>

namespace velmora {

// Where the starter template may be, in the order it is looked for: next to the executable (the
// build folder, an unpacked archive), then in the installed data folder beside the bin folder.
std::vector<std::string> starterTemplateCandidates(const std::string& executableDir);

// Writes the starter show into `dir` and prints what was done: a "[NEW]" summary whose "Play it"
// command can be pasted into a shell, or one "[ERROR] " line when `dir` exists and is not a
// folder or not empty, no template is found or a file cannot be written (`dir` is then left as it
// was, so a second try can follow). Returns the process exit code.
int createStarterShow(const std::string& dir);

} // namespace velmora
