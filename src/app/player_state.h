// Everything the player owns for the length of a run, shared by start-up, the two loops and the
// shutdown. Internal to app/.
#pragma once

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/frame_export.h"
#include "app/loop_rules.h"
#include "audio/audio_player.h"
#include "config/player_config.h"
#include "platform/window.h"
#include "timeline/frame.h"
#include "timeline/timeline.h"
#include "timeline/transition.h"

namespace velmora {

struct Player {
    AppState state;
    PlayerConfig config;
    std::string baseDir;
    PlayerWindow window;
    AudioPlayer audio;
    bool audioAvailable = false;
    LoadedTimeline timeline;
    TransitionRenderer transitions;
    FrameState frame;
    VisualRange range;
    FrameExport exporter;
    std::vector<WindowEvent> events;
    uint64_t lastTicks = 0;
};

// Pumps window events (and, when exporting, the scripted keys due now) into the app state.
void pumpEvents(Player& player);
// The frame step: 1/fps when exporting, else the capped time since the last reading.
float nextFrameStep(Player& player);
// After drawing: writes the export frame, presents, and stops an export at its bound.
void finishFrame(Player& player);

// Starts the music at timeline time t (see AudioPlayer::playFrom); an export also lays it under
// its video from the next frame on.
bool playMusicFrom(Player& player, float t);

void runNativeLoop(Player& player, float startTime);
void runLegacyLoop(Player& player);

} // namespace velmora
