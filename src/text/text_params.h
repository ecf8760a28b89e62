// Reading helpers shared by the text effects' params: typed reads with fallbacks, the "\n"
// escape of hand-written texts and the search for a file a param names (a colour-font
// description, an SVG logo).
//
// Does not: read or parse the files it finds, or log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/json.h"

namespace velmora {

// The value of `key` in a params object; the fallback when the key is missing or holds a value
// the accessor does not convert.
float readFloatParam(const JsonValue& params, const char* key, float fallback);
std::string readStringParam(const JsonValue& params, const char* key, const std::string& fallback);
bool readBoolParam(const JsonValue& params, const char* key, bool fallback);

// The length of a render extent in layout pixels. A text effect lays itself out in pixels of a
// viewport of that size; textScale (render pixels per layout pixel, 1 unless --scale-text asks
// otherwise) then stretches every one of its pixel lengths alike when drawn.
float layoutExtent(int32_t renderPixels, float textScale);

// The value when it is greater than `minimum`, else the minimum: a NaN becomes the minimum too.
float atLeast(float value, float minimum);

// A text of a text effect longer than this many bytes is cut there: layouts cost memory and time
// in proportion to their text, and no overlay shows more than a fraction of this.
constexpr size_t kMaxTextBytes = 64 * 1024;

// Cuts every string in `value` (recursively through objects and arrays) longer than `limit`
// bytes to at most `limit`, never inside a UTF-8 sequence. True when anything was cut.
bool cutLongTexts(JsonValue& value, size_t limit);

// Text conversions of the params: the two bytes '\\' 'n' become a newline; the single-line form
// then turns newlines and carriage returns into spaces.
std::string toMultiLineText(const std::string& text);
std::string toSingleLineText(const std::string& text);

// The file a text effect's param names: baseDir/path, then under the DemoSceneResources root,
// then the path as given (relative to the working folder); an absolute path only as itself.
// Separators are made native first. "" when none exists.
std::string findTextAssetFile(const std::string& baseDir, const std::string& path);

} // namespace velmora
