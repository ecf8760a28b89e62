// How an effect type finds its shader files: the folder of each type, the built-in file names,
// the CPU-only types, the glitch styles, and the search that fills an EffectSpec's vertex,
// fragment and BufferA paths (pack first, then disk, through the locator).
//
// Does not: read or compile shader sources (the effect instance does), or log.
#pragma once

#include <string>
#include <vector>

#include "config/effect_spec.h"

namespace velmora {

// An effect type names a shader folder and files inside the show's shader folders, so it must be
// a plain word: no path separator and no "..". No shader is looked up for any other type.
bool isEffectTypeWord(const std::string& type);
std::string effectFolderName(const std::string& type);
// The built-in file name of a type for ".vert" or ".frag"; empty when it has none.
std::string builtinShaderNames(const std::string& type, const std::string& ext);
bool isCpuOnlyType(const std::string& type);
std::string glitchStyleBase(const std::string& style);
std::string findEffectFolder(const std::string& baseDir, const std::string& type);

// The shader types a show in baseDir can name, lowercased, sorted, once each: the types with
// built-in file names and the folders of the two shader folders (loose and packed) that are not
// shared ones (common, transition, Text...). The kinds of config/config_keys.h are not included.
std::vector<std::string> knownEffectTypes(const std::string& baseDir);

void resolveShaderPaths(EffectSpec& spec, ShaderFileMemo* memo = nullptr);
void resolveGlitchStyle(EffectSpec& spec);

} // namespace velmora
