// Builds LoadedTimelines of bare entries (no GL objects) for the tests of the frame decisions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "timeline/frame_plan.h"

namespace velmora::test {

struct Row {
    std::string scene;
    std::string id;
    float start = 0.0f;
    float duration = 0.0f;
    bool overlay = false;
    int32_t layer = 0;
    std::string type = "plasma";
};

inline LoadedTimeline makeTimeline(const std::vector<Row>& rows) {
    LoadedTimeline timeline;
    for (const Row& row : rows) {
        LoadedEntry item;
        item.entry.scene = row.scene;
        item.entry.id = row.id;
        item.entry.type = row.type;
        item.entry.start = row.start;
        item.entry.duration = row.duration;
        item.entry.overlay = row.overlay;
        item.entry.layer = row.layer;
        item.instance.id = row.id;
        item.instance.type = row.type;
        timeline.push_back(std::move(item));
    }
    return timeline;
}

// The ids of the items of `list`, joined with spaces.
inline std::string idsOf(const EntryList& list) {
    std::string ids;
    for (const LoadedEntry* item : list) {
        if (!ids.empty()) ids += ' ';
        ids += item->entry.id;
    }
    return ids;
}

} // namespace velmora::test
