/*
 * Turns SVG path text into flattened polygon outlines. tokenizeSvgPath splits the text into
 * command letters and decimal numbers using matchSvgNumber, and parseSvgPathData walks those
 * tokens command by command, feeding a PathBuilder. PathBuilder keeps the current point, the
 * subpath start and the last curve control point across commands, and moves its open point list
 * into the finished contours on Z, on a new M, or at the end. Curves are sampled at fixed steps
 * with Bernstein weights. scanSvgNumbers reuses the same number matcher for plain attribute lists.
 */
#include "text/svg_path.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/number_text.h"

namespace velmora {

namespace {

// ASCII only, independent of the locale.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSvgCommand(char c) {
    // std::strchr also matches the string's terminating NUL, so '\0' is ruled out explicitly.
    return c != '\0' && std::strchr("AaCcHhLlMmQqSsTtVvZz", c) != nullptr;
}

double toDecimal(std::string_view token, std::string& scratch) {
    // The token is a complete decimal on its own; copying it keeps the reader from reading on
    // into the following bytes (a "0x" prefix, say).
    scratch.assign(token.data(), token.size());
    return readNumber(scratch.c_str()).value;
}

char toUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Parameters per repetition of a command; -1 for commands whose numbers are skipped.
int groupSize(char upper) {
    switch (upper) {
    case 'M':
    case 'L':
    case 'T':
        return 2;
    case 'H':
    case 'V':
        return 1;
    case 'S':
    case 'Q':
        return 4;
    case 'C':
        return 6;
    case 'Z':
        return 0;
    // Letters such as A (arcs) land here, and parseSvgPathData then skips their numbers.
    default:
        return -1;
    }
}

// control is never reset by straight segments. S and T only reflect it when the previous command
// letter was a curve of the matching kind.
struct PathBuilder {
    std::vector<SvgContour> contours;
    SvgContour open;
    SvgPoint current;
    SvgPoint start;
    SvgPoint control; // last control point of a curve, absolute

    void keepOpen() {
        // Subpaths of one or two points, such as a lone M or a single line, are discarded. clear()
        // puts the moved-from vector back into a known empty state.
        if (open.size() > 2) contours.push_back(std::move(open));
        open.clear();
    }

    void lineTo(SvgPoint p) {
        open.push_back(p);
        current = p;
    }

    void cubicTo(SvgPoint c1, SvgPoint c2, SvgPoint end) {
        const SvgPoint p0 = current;
        // The start point is already in open, so k runs 1..23 and the exact end is appended after
        // the loop: 24 points per segment. At k = 12 (t = 0.5), the weights are 0.125, 0.375,
        // 0.375 and 0.125.
        for (int k = 1; k < kCubicSegmentPoints; ++k) {
            const float t = static_cast<float>(k) / kCubicSegmentPoints;
            const float u = 1.0f - t;
            const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t,
                        w3 = t * t * t;
            open.push_back({w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * end.x,
                            w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * end.y});
        }
        open.push_back(end);
        control = c2;
        current = end;
    }

    void quadraticTo(SvgPoint c, SvgPoint end) {
        const SvgPoint p0 = current;
        // This gives 18 points per segment. At k = 9 (t = 0.5), the weights are 0.25, 0.5 and
        // 0.25.
        for (int k = 1; k < kQuadraticSegmentPoints; ++k) {
            const float t = static_cast<float>(k) / kQuadraticSegmentPoints;
            const float u = 1.0f - t;
            const float w0 = u * u, w1 = 2.0f * u * t, w2 = t * t;
            open.push_back({w0 * p0.x + w1 * c.x + w2 * end.x, w0 * p0.y + w1 * c.y + w2 * end.y});
        }
        open.push_back(end);
        control = c;
        current = end;
    }

    SvgPoint reflectedControl() const {
        // Mirrors the last control point through the current point. For example, current (10, 0)
        // and control (8, 2) give (12, -2).
        return {2.0f * current.x - control.x, 2.0f * current.y - control.y};
    }
};

} // namespace

float narrowToFloat(double value) {
    // NaN fails both comparisons and converts to NaN.
    if (value > FLT_MAX) return INFINITY;
    if (value < -FLT_MAX) return -INFINITY;
    return static_cast<float>(value);
}

// For example, ".5" and "5." both match length 2, "+.5e-3" matches 6, "1e" matches only "1",
// "1.2.3" matches "1.2" and leaves ".3" for the next call, and a lone "-" matches 0.
size_t matchSvgNumber(std::string_view text, size_t pos) {
    const size_t n = text.size();
    size_t i = pos;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digitsStart = i;
    while (i < n && isDigit(text[i])) ++i;
    const bool hasDigits = i > digitsStart;
    if (i + 1 < n && text[i] == '.' && isDigit(text[i + 1])) {
        i += 2;
        while (i < n && isDigit(text[i])) ++i;
    } else if (hasDigits) {
        if (i < n && text[i] == '.') ++i;
    } else {
        return 0;
    }
    // An exponent is consumed only when digits follow its optional sign.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j])) ++j;
            i = j;
        }
    }
    return i - pos;
}

std::vector<double> scanSvgNumbers(std::string_view text) {
    std::vector<double> numbers;
    std::string scratch;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t length = matchSvgNumber(text, pos);
        // Each unmatched byte (comma, space, letter) is skipped on its own. So "-5-3" yields -5
        // and -3, because a sign starts a new number.
        if (length == 0) {
            ++pos;
            continue;
        }
        numbers.push_back(toDecimal(text.substr(pos, length), scratch));
        pos += length;
    }
    return numbers;
}

std::vector<SvgPathToken> tokenizeSvgPath(std::string_view data) {
    std::vector<SvgPathToken> tokens;
    std::string scratch;
    size_t pos = 0;
    while (pos < data.size()) {
        // Letters are tested before numbers, so "e" and "E" never become commands. In "1E" with no
        // exponent digits, the E is skipped as a separator.
        if (isSvgCommand(data[pos])) {
            tokens.push_back({data[pos], 0.0f});
            ++pos;
            continue;
        }
        const size_t length = matchSvgNumber(data, pos);
        if (length == 0) {
            ++pos;
            continue;
        }
        tokens.push_back({0, narrowToFloat(toDecimal(data.substr(pos, length), scratch))});
        pos += length;
    }
    return tokens;
}

std::vector<SvgContour> parseSvgPathData(std::string_view data) {
    const std::vector<SvgPathToken> tokens = tokenizeSvgPath(data);
    const size_t n = tokens.size();
    PathBuilder path;
    char previousCommand = 0;
    size_t i = 0;
    while (i < n && tokens[i].command == 0) ++i;
    while (i < n) {
        const char command = tokens[i].command;
        const char upper = toUpper(command);
        const bool relative = command != upper;
        const int size = groupSize(upper);
        ++i;
        if (upper == 'Z') {
            // Z closes the subpath by appending its start. The current point returns to the start
            // even when nothing is open, so a relative command after Z is measured from the start.
            if (!path.open.empty()) {
                path.open.push_back(path.start);
                path.keepOpen();
            }
            path.current = path.start;
        } else if (size > 0) {
            bool firstGroup = true;
            for (;;) {
                // A trailing group with too few numbers, or one broken by a letter, ends the
                // command. The numbers left over are skipped further down.
                if (i + static_cast<size_t>(size) > n) break;
                bool complete = true;
                for (int k = 0; k < size; ++k) complete = complete && tokens[i + k].command == 0;
                if (!complete) break;
                // Six is the largest group size, which belongs to C.
                float v[6];
                for (int k = 0; k < size; ++k) v[k] = tokens[i + k].value;
                i += static_cast<size_t>(size);
                // Relative coordinates are offsets from the current point at the segment's start.
                const float ox = relative ? path.current.x : 0.0f;
                const float oy = relative ? path.current.y : 0.0f;
                auto at = [&](int k) { return SvgPoint{v[k] + ox, v[k + 1] + oy}; };
                switch (upper) {
                case 'M':
                    // Only the first pair of M starts a subpath, and later pairs are implicit
                    // line-tos. "m 10 10 5 0" starts at (10, 10) and draws a line to (15, 10).
                    if (firstGroup) {
                        path.keepOpen();
                        path.open.push_back(at(0));
                        path.current = path.start = at(0);
                    } else {
                        path.lineTo(at(0));
                    }
                    break;
                case 'L':
                    path.lineTo(at(0));
                    break;
                case 'H':
                    path.lineTo({v[0] + ox, path.current.y});
                    break;
                case 'V':
                    path.lineTo({path.current.x, v[0] + oy});
                    break;
                case 'C':
                    path.cubicTo(at(0), at(2), at(4));
                    break;
                case 'S': {
                    // Reflection depends on the letter before this command, not on the
                    // previous segment of the same command.
                    const bool reflect = previousCommand == 'C' || previousCommand == 'S';
                    // Without a preceding C or S, the first control point is the current point
                    // itself.
                    path.cubicTo(reflect ? path.reflectedControl() : path.current, at(0), at(2));
                    break;
                }
                case 'Q':
                    path.quadraticTo(at(0), at(2));
                    break;
                case 'T': {
                    const bool reflect = previousCommand == 'Q' || previousCommand == 'T';
                    path.quadraticTo(reflect ? path.reflectedControl() : path.current, at(0));
                    break;
                }
                default:
                    break;
                }
                firstGroup = false;
            }
        }
        while (i < n && tokens[i].command == 0) ++i;
        // The upper-cased letter is stored, so reflection works across absolute and relative
        // forms. An unsupported letter in between disables it.
        previousCommand = upper;
    }
    // A subpath left unclosed at the end is still kept, and it counts as a closed outline
    // downstream.
    path.keepOpen();
    return std::move(path.contours);
}

} // namespace velmora
