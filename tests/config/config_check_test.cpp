// The checks of --check that need no GL, on small configurations written inline: each case a
// file and every line it must produce, in order.
#include "config/config_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Runs the strict parser and then the checker on one inline show, and returns each diagnostic
// formatted as a line, in the order the checker appended them. An empty vector means the show
// raised nothing. Every line starts with the name passed to the checker here, so each expected
// string in the tables depends on it.
std::vector<std::string> check(const std::string& text) {
    const StrictJson doc = parseStrictJson(text);
    // EXPECT rather than ASSERT: a show that fails strict parsing is reported, yet the checker
    // still runs on the document that came back.
    EXPECT_TRUE(doc.ok) << doc.error;
    std::vector<Diagnostic> found;
    checkConfigDocument(doc, "show/config.json", found);
    std::vector<std::string> lines;
    for (const Diagnostic& d : found) lines.push_back(formatDiagnostic(d));
    return lines;
}

// Each case's whole vector is compared, so both the count and the order of the lines matter.
// Positions are 1-based line:column. A key warning points at the key's opening quote ("widht" at
// 1:28), while a wrong-kind error points at the value ("1920" at 1:23). The timeline case shows
// that lines are not sorted by position: the duration warning at 4:57 comes before the overlap at
// 4:2, and the transition at 1:45 comes last.
TEST(ConfigCheck, ReportsKeysKindsAndTimeline) {
    struct Case {
        const char* what;
        const char* config;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a clean show",
         R"({"$schema": "x", "globals": {"width": 64, "loop": false},
"audio": {"path": "a.ogg", "volume": 0.5}, "assets": {"logo": "l.png"},
"transitions": {"a": {"type": "dots", "duration": 1, "params": {"softness": 0.1}}},
"entries": [
 {"id": "x", "type": "plasma", "scene": "a", "start": 0, "duration": 5, "params": {"uSpeed": 1}},
 {"id": "y", "type": "kinetictext", "scene": "b", "start": 4, "params": {"text": "HI", "x": 0.5}}]})",
         {}},
        {"unknown keys everywhere, with suggestions",
         R"({"global": {}, "globals": {"widht": 64}, "audio": {"volum": 1},
"entries": [{"type": "image", "strat": 2, "params": {"fitt": "cover", "uAnything": 1}}]})",
         {"show/config.json:1:2: warning: unknown key \"global\" in the top level; did you mean "
          "\"globals\"?",
          "show/config.json:1:28: warning: unknown key \"widht\" in \"globals\"; did you mean "
          "\"width\"?",
          "show/config.json:1:52: warning: unknown key \"volum\" in \"audio\"; did you mean "
          "\"volume\"?",
          "show/config.json:2:31: warning: unknown key \"strat\" in an entry; did you mean "
          "\"start\"?",
          "show/config.json:2:54: warning: unknown key \"fitt\" in the params of image; did you "
          "mean \"fit\"?",
          "show/config.json:2:71: warning: unknown key \"uAnything\" in the params of image"}},
        {"values of the wrong kind",
         R"({"globals": {"width": "1920", "fullscreen": 1},
"assets": {"logo": 3},
"entries": [{"type": "plasma", "start": "2", "params": {"alpha": "0.5", "image": 4}},
 {"type": "bitmaptext", "params": {"textColor": [1, "x", 0]}}]})",
         {"show/config.json:1:23: error: \"width\" should be a number, not a string; the default "
          "1280 is used",
          "show/config.json:1:45: error: \"fullscreen\" should be a boolean, not a number; the "
          "default false is used",
          "show/config.json:2:20: error: asset \"logo\" should be a path string, not a number; it "
          "is ignored",
          "show/config.json:3:41: error: \"start\" should be a number, not a string; the default 0 "
          "is used",
          "show/config.json:3:66: error: \"alpha\" should be a number or a track ({\"keys\": "
          "[[t, v], ...]}), not a string; the default 1 is used",
          "show/config.json:3:82: error: \"image\" should be a string, not a number; it is ignored",
          "show/config.json:4:49: error: \"textColor\" should be a colour ([r, g, b, a] or {\"r\", "
          "\"g\", \"b\", \"a\"}), not an array; the default [1, 1, 1, 1] is used"}},
        {"tracks where the player reads them: alpha and the mix values of a transition",
         R"({"transitions": {"a": {"params": {"softness": {"keys": [[0, 0.1], [1, 0.3]]}}}},
"entries": [{"type": "image", "scene": "a", "params": {"alpha": {"keys": [[0, 0], [1, 1]]}}},
 {"type": "image", "params": {"alpha": {"key": [[0, 1]]}, "timeScale": {"keys": [[0, 1]]}}}]})",
         {"show/config.json:3:40: error: \"alpha\" should be a number or a track ({\"keys\": "
          "[[t, v], ...]}), not an object; the default 1 is used",
          "show/config.json:3:72: error: \"timeScale\" should be a number, not an object; the "
          "default 1 is used"}},
        {"duplicate keys keep the first",
         "{\"entries\": [],\n \"entries\": []}",
         {"show/config.json:2:2: warning: duplicate key \"entries\"; the first one (line 1) is "
          "used"}},
        {"composite children: their keys, and aliases that are not resolved there",
         R"({"assets": {"pic": "p.png"}, "entries": [{"type": "chain", "params": {
 "source": {"type": "image", "parms": {}, "params": {"image": "@pic", "fit": "cover"}},
 "postProcess": {"type": "timeline_blend", "params": {"steps": [
   {"strt": 0, "effect": {"type": "image", "params": {"imagePath": "@pic"}}}]}}}}]})",
         {"show/config.json:2:30: warning: unknown key \"parms\" in a child effect; did you mean "
          "\"params\"?",
          "show/config.json:2:63: warning: \"@pic\" is not resolved inside a composite's child; "
          "write the path",
          "show/config.json:4:5: warning: unknown key \"strt\" in a step; did you mean \"start\"?",
          "show/config.json:4:68: warning: \"@pic\" is not resolved inside a composite's child; "
          "write the path"}},
        {"timeline: endless entries, overlaps without a transition, transitions naming no scene",
         R"({"transitions": {"intro": {"type": "fade"}, "mian": {}}, "entries": [
 {"id": "a", "scene": "intro", "start": 0, "duration": 10},
 {"id": "b", "scene": "main", "start": 9, "duration": 10},
 {"id": "c", "scene": "outro", "start": 18, "duration": 0},
 {"id": "d", "scene": "outro", "start": 18, "duration": 2, "enabled": false}]})",
         {"show/config.json:4:57: warning: entry \"c\" has a duration of 0 or less: it never ends",
          "show/config.json:4:2: warning: scenes \"main\" and \"outro\" overlap from 18.000 s but "
          "\"transitions\" has none for \"main\"; a plain fade is used",
          "show/config.json:1:45: warning: transition \"mian\" names no scene; did you mean "
          "\"main\"?"}},
        {"a show that is not an object",
         "[1, 2]",
         {"show/config.json:1:1: error: a show is a JSON object, not an array"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(check(c.config), c.expected);
    }
}

// closestName returns the candidate to suggest, or an empty string when none is close enough.
// "uSpeeed" and "itme" are small slips from a name, and letter case is ignored. "uColour" is too
// far from all three, and an empty list gives nothing.
TEST(ConfigCheck, SuggestsOnlyNamesThatAreCloseEnough) {
    const std::vector<std::string> names = {"uSpeed", "uTint", "iTime"};
    EXPECT_EQ(closestName("uSpeeed", names), "uSpeed");
    EXPECT_EQ(closestName("uspeed", names), "uSpeed"); // letter case does not count
    EXPECT_EQ(closestName("itme", names), "iTime");
    EXPECT_EQ(closestName("uColour", names), "");
    EXPECT_EQ(closestName("x", {}), "");
    // Names past 64 characters are no slips: never compared (the cost would be their product).
    const std::string long64(64, 'a');
    // The 65-character name is one letter away from the 65-character candidate yet gets no
    // suggestion, while the 64-character name still matches itself: the cut lies exactly at 64.
    EXPECT_EQ(closestName(long64 + "b", {long64 + "c"}), "");
    EXPECT_EQ(closestName(long64, {long64}), long64);
    // A million-character candidate is passed over without keeping the close name after it from
    // being found.
    EXPECT_EQ(closestName("uSpeeed", {std::string(1000000, 'u'), "uSpeed"}), "uSpeed");
}

// A transition naming no scene among hundreds of scenes is still reported, without a suggestion
// (each would be compared with every scene).
TEST(ConfigCheck, ManyScenesStillReportATransitionThatNamesNone) {
    // Builds 300 entries, scene0 to scene299, each starting at i*10 and lasting 1 s, so no two
    // overlap and the transition's line is the only one expected. "scene1x" is one letter away
    // from "scene1", yet with this many scenes no suggestion is given. Column 18 is the opening
    // quote of the transition key.
    std::string config = "{\"transitions\": {\"scene1x\": {}}, \"entries\": [";
    for (int i = 0; i < 300; ++i)
        config += std::string(i > 0 ? "," : "") + "{\"scene\": \"scene" + std::to_string(i) +
                  "\", \"start\": " + std::to_string(i * 10) + ", \"duration\": 1}";
    // Closes the entries array and the top-level object before checking.
    const std::vector<std::string> lines = check(config + "]}");
    EXPECT_EQ(lines, std::vector<std::string>{
                         "show/config.json:1:18: warning: transition \"scene1x\" names no scene"});
}

} // namespace
} // namespace velmora
