/*
 * Writes and reads the record a part video keeps about itself, and checks a set of parts before
 * they are joined. exportFirstFrame places a part's start on the frame grid of a render from the
 * show's start. partTagText writes that index with the fps, start, size and show path as
 * semicolon-separated key=value text, and readPartTag parses it back into a PartRecord.
 * checkJoinParts takes records that also carry the codec, frame count, rate and extradata read
 * from each file, sorts them by first frame, and requires each to match the earliest and to follow
 * the one before it with no gap or overlap.
 */
#include "app/render_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace velmora {

namespace {

// How close to the frame grid a start must be to count as on it, in frames.
constexpr double kOnGrid = 1e-3;

// Names a part with its inclusive frame range for error messages: first 50 with 30 frames gives
// "(frames 50-79)".
std::string frameSpan(const PartRecord& part) {
    return part.path + " (frames " + std::to_string(part.first) + "-" +
           std::to_string(part.first + part.frames - 1) + ")";
}

// Reads a whole base-10 integer: false on empty text, on any character strtoll leaves unread
// ("12x" stops at 'x'), or on a value outside lo..hi; `out` holds the parsed number even when
// false is returned.
bool readInteger(const std::string& text, long long lo, long long hi, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return *end == '\0' && out >= lo && out <= hi;
}

} // namespace

// Rounds rather than floors, so a start a hair below a frame still counts. At 10 fps with
// showStart 0, a start of 4.9999 gives 49.999 frames, which rounds to 50 and lies within kOnGrid,
// so the result is 50. A start of 5.05 gives 50.5 frames and -1, as does any start whose index
// rounds below zero. The 9e15 bound keeps the index below 2^53, where a double still holds every
// whole number exactly.
int64_t exportFirstFrame(float start, float showStart, int32_t fps) {
    const double frames = (static_cast<double>(start) - showStart) * fps;
    const double whole = std::round(frames);
    if (!(std::fabs(frames - whole) <= kOnGrid) || whole < 0.0 || whole > 9.0e15) return -1;
    return static_cast<int64_t>(whole);
}

// The show path goes last because readPartTag takes everything after "show=" as it stands, so the
// path may hold ';' or '='. %.9g writes enough significant digits for a float start to read back
// as the same float.
std::string partTagText(const std::string& show, int32_t fps, int64_t first, float start,
                        int32_t width, int32_t height) {
    char text[160];
    std::snprintf(text, sizeof text, "fps=%d;first=%lld;start=%.9g;size=%dx%d;show=", fps,
                  static_cast<long long>(first), static_cast<double>(start), width, height);
    return text + show;
}

// Walks the ';'-separated key=value fields and succeeds only on reaching "show=" after fps, first,
// start and size have each parsed. Unknown keys are skipped, and a later copy of a key overwrites
// both the earlier value and its flag. Text that ends without a show field returns false.
bool readPartTag(const std::string& text, PartRecord& out) {
    bool fps = false, first = false, start = false, size = false;
    size_t at = 0;
    while (at < text.size()) {
        const size_t equals = text.find('=', at);
        if (equals == std::string::npos) return false;
        const std::string key = text.substr(at, equals - at);
        // The show's path is the last field and may hold any character.
        if (key == "show") {
            out.show = text.substr(equals + 1);
            return fps && first && start && size && !out.show.empty();
        }
        // A field with no ';' after it runs to the end of the text; `at` then moves past the end,
        // and the loop stops.
        const size_t end = std::min(text.find(';', equals), text.size());
        const std::string value = text.substr(equals + 1, end - equals - 1);
        at = end + 1;
        long long number = 0;
        if (key == "fps") {
            fps = readInteger(value, 1, 1000, number);
            out.fps = static_cast<int32_t>(number);
        } else if (key == "first") {
            // -1 is accepted because it is what a part off the frame grid records; checkJoinParts
            // rejects such a part with its own message.
            first = readInteger(value, -1, 9000000000000000LL, number);
            out.first = number;
        } else if (key == "start") {
            char* stop = nullptr;
            const double seconds = std::strtod(value.c_str(), &stop);
            // strtod must consume the whole value, and "inf" or "nan" fail the isfinite test.
            start = !value.empty() && *stop == '\0' && std::isfinite(seconds);
            out.start = static_cast<float>(seconds);
        } else if (key == "size") {
            const size_t x = value.find('x');
            long long w = 0, h = 0;
            size = x != std::string::npos && readInteger(value.substr(0, x), 1, 65536, w) &&
                   readInteger(value.substr(x + 1), 1, 65536, h);
            out.width = static_cast<int32_t>(w);
            out.height = static_cast<int32_t>(h);
        }
    }
    return false;
}

// Every part is first checked on its own, so a part off the grid or with no frames is reported
// before any ordering. stable_sort keeps parts with equal first frames in the order given. Each
// later part is then compared with the earliest, and then with the part just before it. For
// example, parts at 0 (50 frames) and 50 (30 frames) pass; a third part at 90 reports "frames
// 80-89 are missing", and one at 70 reports an overlap. The vector is left sorted.
bool checkJoinParts(std::vector<PartRecord>& parts, std::string& error) {
    if (parts.empty()) {
        error = "no part to join";
        return false;
    }
    for (const PartRecord& part : parts) {
        if (part.first < 0) {
            error = part.path + " does not begin on the frame grid of a render from the show's " +
                    "start (its --start is not a whole number of frame steps)";
            return false;
        }
        if (part.frames <= 0) {
            error = part.path + " has no frame";
            return false;
        }
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const PartRecord& a, const PartRecord& b) { return a.first < b.first; });
    const PartRecord& head = parts.front();
    for (size_t i = 1; i < parts.size(); ++i) {
        const PartRecord& part = parts[i];
        std::string mismatch;
        if (part.show != head.show)
            mismatch = "is of another show (" + part.show + ", not " + head.show + ")";
        else if (part.width != head.width || part.height != head.height)
            mismatch = "is " + std::to_string(part.width) + "x" + std::to_string(part.height) +
                       ", not " + std::to_string(head.width) + "x" + std::to_string(head.height);
        else if (part.fps != head.fps || part.rateNum * static_cast<int64_t>(head.rateDen) !=
                                             head.rateNum * static_cast<int64_t>(part.rateDen))
            mismatch =
                "is at " + std::to_string(part.fps) + " fps, not " + std::to_string(head.fps);
        else if (part.codec != head.codec)
            mismatch = "is " + part.codec + " video, not " + head.codec;
        else if (part.extradata != head.extradata)
            mismatch = "was encoded with other settings (--crf or size) than " + head.path;
        if (!mismatch.empty()) {
            error = part.path + " " + mismatch;
            return false;
        }
        const PartRecord& before = parts[i - 1];
        const int64_t next = before.first + before.frames;
        if (part.first > next) {
            error = "frames " + std::to_string(next) + "-" + std::to_string(part.first - 1) +
                    " are missing between " + frameSpan(before) + " and " + frameSpan(part);
            return false;
        }
        if (part.first < next) {
            error = frameSpan(part) + " overlaps " + frameSpan(before);
            return false;
        }
    }
    return true;
}

} // namespace velmora
