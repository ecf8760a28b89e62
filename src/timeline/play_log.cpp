/*
 * Turns each frame's play or transition state into a string key in the PlayLog's reused buffer,
 * and prints the state lines only when that key differs from the key last printed. logPlayState
 * and logTransitionState each write log.key and then ask keyChanged, which compares it with
 * log.lastKey and swaps the two buffers on a change. printState and printEntryLine do the
 * formatting that the play line and the final-frame line share. logFinalFrame builds its own entry
 * lists and skips the key, so it prints on every call.
 */
#include "timeline/play_log.h"

#include <cstdio>

namespace velmora {

namespace {

const char* orNone(const std::string& text) {
    // An empty scene or id prints as "(none)" rather than as a blank field; the pointer borrows
    // `text`, so it is only used inside the printf call that receives it.
    return text.empty() ? "(none)" : text.c_str();
}

void printEntryLine(const char* tag, const LoadedEntry* item) {
    if (!item) {
        // A missing entry still gets its tagged line, so a transition always prints both an OUT
        // line and an IN line.
        std::printf("       [%s] (none)\n", tag);
        return;
    }
    const TimelineEntry& e = item->entry;
    // entryOut is derived here, not stored: start 2.0 with duration 1.5 prints entryOut=3.500s.
    std::printf("       [%s] scene=%s id=%s type=%s entryIn=%.3fs entryOut=%.3fs dur=%.3fs "
                "layer=%d\n",
                tag, orNone(e.scene), orNone(e.id), e.type.c_str(), e.start, e.start + e.duration,
                e.duration, e.layer);
}

// The body shared by the "[PLAY]" line and the final-frame line: the base's scene and entry
// times, then one "OVR" line per overlay. `lead` is the line's opening, up to and with "t=".
void printState(const char* lead, const LoadedTimeline& timeline, float t, const LoadedEntry* base,
                const EntryList& overlays) {
    // The overlay count is printed even when there is no base.
    const int count = static_cast<int>(overlays.size());
    if (!base) {
        std::printf("%s%.3fs scene=(none) base=(none) overlays=%d\n", lead, t, count);
        return;
    }
    const TimelineEntry& e = base->entry;
    // sceneIn and sceneOut are looked up over the timeline at each print, so that cost is paid
    // only on frames that actually print.
    std::printf("%s%.3fs scene=%s sceneIn=%.3fs sceneOut=%.3fs base=%s type=%s entryIn=%.3fs "
                "entryOut=%.3fs overlays=%d\n",
                lead, t, orNone(e.scene), sceneStartTime(timeline, e.scene),
                sceneEndTime(timeline, e.scene), orNone(e.id), e.type.c_str(), e.start,
                e.start + e.duration, count);
    for (const LoadedEntry* overlay : overlays) printEntryLine("OVR", overlay);
}

void appendIdOrNone(std::string& key, const LoadedEntry* item) {
    if (item) {
        key.append(item->entry.id);
    } else {
        key.append("(none)");
    }
}

// Stores the built key as the last one; false when it equals the last one already.
bool keyChanged(PlayLog& log) {
    // A lastKey emptied by the loop never equals a built key, because every key starts with
    // "play|" or "transition|"; the frame after a reset therefore prints.
    if (log.key == log.lastKey) return false;
    // Swapping keeps both buffers, so alternating states allocate nothing.
    log.lastKey.swap(log.key);
    return true;
}

} // namespace

void logPlayState(PlayLog& log, const LoadedTimeline& timeline, float t, const LoadedEntry* base,
                  const EntryList& overlays) {
    std::string& key = log.key;
    // The prefix keeps play keys apart from transition keys, so going back from a transition to
    // the same base prints again.
    key.assign("play|");
    if (base) {
        // Example: scene "intro", id "bg", type "plasma" and two overlays give
        // "play|intro|bg|plasma|ovr=2"; swapping one overlay for another keeps the count and
        // prints nothing.
        key.append(base->entry.scene).append("|");
        key.append(base->entry.id).append("|");
        key.append(base->entry.type);
    } else {
        key.append("(none)");
    }
    key.append("|ovr=");
    // A decimal count without std::to_string, which would allocate every frame.
    char digits[24];
    // 24 bytes hold the 20 decimal digits of any 64-bit size plus the terminator.
    std::snprintf(digits, sizeof digits, "%zu", overlays.size());
    key.append(digits);
    if (!keyChanged(log)) return;
    printState("[PLAY] t=", timeline, t, base, overlays);
}

void logTransitionState(PlayLog& log, const LoadedTimeline& timeline, float t,
                        const std::string& outgoing, const std::string& incoming,
                        const LoadedEntry* outBase, const LoadedEntry* inBase, float progress) {
    std::string& key = log.key;
    // Neither t nor progress goes into the key, so a running transition prints once, when it
    // starts or when a base changes.
    key.assign("transition|");
    key.append(outgoing).append("|");
    key.append(incoming).append("|");
    // A missing base adds "(none)", so a base that appears or disappears changes the key.
    appendIdOrNone(key, outBase);
    key.append("|");
    appendIdOrNone(key, inBase);
    if (!keyChanged(log)) return;
    std::printf("[PLAY] t=%.3fs transition %.3f scene=%s sceneIn=%.3fs sceneOut=%.3fs -> "
                "scene=%s sceneIn=%.3fs sceneOut=%.3fs\n",
                t, progress, orNone(outgoing), sceneStartTime(timeline, outgoing),
                sceneEndTime(timeline, outgoing), orNone(incoming),
                sceneStartTime(timeline, incoming), sceneEndTime(timeline, incoming));
    printEntryLine("OUT", outBase);
    printEntryLine("IN", inBase);
}

void logFinalFrame(LoadedTimeline& timeline, float t) {
    // The lists are built here from scratch, since this runs once, at the end of a show.
    EntryList all;
    EntryList overlays;
    EntryList showOverlays;
    allEntries(timeline, all);
    activeOverlays(all, t, overlays);
    activeShowOverlays(all, t, showOverlays);
    // Show overlays go after the ordinary overlays, so their OVR lines print last.
    overlays.insert(overlays.end(), showOverlays.begin(), showOverlays.end());
    // When selectBaseEntry returns null, printState prints base=(none).
    printState("[TIMELINE] Final frame t=", timeline, t, selectBaseEntry(all, t), overlays);
}

} // namespace velmora
