/*
 * Typed readers over the JSON accessors, text conversions for params, and the asset-file search.
 * Each reader passes its fallback through, so a missing key keeps the caller's current value.
 * cutLongTexts edits a JSON tree in place; findTextAssetFile returns the first of its candidate
 * paths that exists.
 */
#include "text/text_params.h"

#include "resources/locator.h"

namespace velmora {

float readFloatParam(const JsonValue& params, const char* key, float fallback) {
    return jsonFloat(jsonGet(params, key), fallback);
}

bool cutLongTexts(JsonValue& value, size_t limit) {
    bool cut = false;
    if (value.type == JsonType::String && value.string.size() > limit) {
        // The byte at the limit exists because size exceeds limit. If it is a continuation byte,
        // end moves back to the lead byte, which resize then drops. For example, "abcd" followed
        // by a three-byte character cut at 5 keeps "abcd".
        size_t end = limit;
        // Back to the start of the UTF-8 sequence the limit falls into.
        while (end > 0 && (static_cast<unsigned char>(value.string[end]) & 0xC0) == 0x80) --end;
        value.string.resize(end);
        cut = true;
    }
    // The recursive call comes before the || so it always runs; with cut first, the rest of the
    // tree would be skipped after the first cut.
    for (JsonValue& element : value.array) cut = cutLongTexts(element, limit) || cut;
    for (JsonMember& member : value.object) cut = cutLongTexts(member.value, limit) || cut;
    return cut;
}

std::string readStringParam(const JsonValue& params, const char* key, const std::string& fallback) {
    return jsonString(jsonGet(params, key), fallback.c_str());
}

bool readBoolParam(const JsonValue& params, const char* key, bool fallback) {
    return jsonBool(jsonGet(params, key), fallback);
}

float layoutExtent(int32_t renderPixels, float textScale) {
    const float pixels = static_cast<float>(renderPixels);
    // A textScale of zero or less counts as 1; 1920 pixels at scale 2 give 960.
    return textScale > 0.0f ? pixels / textScale : pixels;
}

float atLeast(float value, float minimum) {
    return value > minimum ? value : minimum;
}

std::string toMultiLineText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string toSingleLineText(const std::string& text) {
    std::string out = toMultiLineText(text);
    for (char& c : out) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

std::string findTextAssetFile(const std::string& baseDir, const std::string& path) {
    const std::string native = toNativeSeparators(path);
    if (isAbsolutePath(native)) return fileExists(native) ? native : std::string();
    // The candidates are tried in this order: baseDir first, then the resources root under
    // baseDir, then the working folder.
    const std::string candidates[] = {
        joinPath(baseDir, native),
        joinPath(joinPath(baseDir, "DemoSceneResources"), native),
        native,
    };
    for (const std::string& candidate : candidates) {
        if (fileExists(candidate)) return candidate;
    }
    return std::string();
}

} // namespace velmora
