// `--import FILE DIR`: a shader-toy program saved as the site's JSON (an object with "Shader":
// {"info", "renderpass"}, the bare {"info", "renderpass"}, or an array of either for several
// programs) turned into a show: one effect folder per program with its passes, common.glsl and
// channels.json, one scene per program, and the list of inputs that could not come along.
//
// Does not: fetch anything (the site's pictures, cube faces, videos and tracks stay behind, and
// each channel that read one is left empty with its sampler kept), or write anything before the
// whole file has been read and checked. planShadertoyImport is pure; importShadertoyShow writes.
#pragma once

#include <string>
#include <vector>

namespace velmora {

// Bounds on what one file may ask for; beyond them the import is refused, nothing written.
constexpr size_t kMaxImportFileBytes = 32u * 1024u * 1024u;
constexpr size_t kMaxImportPrograms = 256;
// Values (numbers, strings, lists, ...) in the whole file: each costs a tree node, so this bounds
// the memory a file of small values takes; a saved program holds a few hundred.
constexpr size_t kMaxImportValues = 500000;
constexpr int kMaxImportDepth = 32;

// One file of the show, its path relative to the show folder with '/' separators.
struct ImportedFile {
    std::string path;
    std::string text;
};

struct ShowImport {
    bool ok = false;
    std::string error;                // when !ok: why the file is refused, one line
    std::vector<ImportedFile> files;  // config.json and every effect folder's files
    std::vector<std::string> effects; // the effect types made, in the order of the file
    std::vector<std::string> passes;  // per effect: its passes as the site names them
    std::vector<std::string> notes;   // what stayed behind and where a replacement goes
};

// Everything the show is made of, read from the text of a saved program (or list of them).
// Names from the file become plain lowercase words (letters and digits), never paths.
ShowImport planShadertoyImport(const std::string& jsonText);

// Imports FILE into DIR (new or empty, as for --new) and prints what was done: one
// "[IMPORT] ..." line per effect and per input left behind, then the "[NEW]" summary; or one
// "[ERROR] ..." line, with DIR left as it was. Returns the process exit code.
int importShadertoyShow(const std::string& file, const std::string& dir);

} // namespace velmora
