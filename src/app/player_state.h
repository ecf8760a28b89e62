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
#include "platform/file_watch.h"
#include "platform/fs.h"
#include "platform/window.h"
#include "timeline/frame.h"
#include "timeline/timeline.h"
#include "timeline/transition.h"

namespace velmora {

struct Player {
    AppState state;
    std::string configPath; // as given on the command line
    PlayerConfig config;
    std::string baseDir;
    PlayerWindow window;
    AudioPlayer audio;
    bool audioAvailable = false;
    FileStamp audioStamp; // the music file as it was opened
    bool paused = false;
    // --watch: the thread that watches the show's files, what each entry was built from, and
    // the compiler's first lines drawn over the picture while a shader does not build.
    bool watchRequested = false;
    bool watching = false;
    FileWatch watch;
    std::vector<std::string> changedFiles;
    std::vector<std::string> showFiles; // whatever change means a whole reload
    std::vector<std::vector<std::string>> entryFiles;
    EffectInstance errorOverlay;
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

// Opens the configured music, when there is any; sets audioAvailable.
void openAudio(Player& player);

// Builds the timeline and the transition renderer from player.config and fixes the visual range.
void buildNativeShow(Player& player);

// Reads config.json and every file of the show again and rebuilds it, keeping the time t
// (clamped into the new visual range); returns that time. The music is re-opened only when its
// file or the audio settings changed. A configuration without timeline entries keeps the show
// that plays.
float reloadShow(Player& player, float t);

// Starts watching every file the show was built from.
void startShowWatch(Player& player);
// Rebuilds what the changed files (full paths) feed, keeping the time t; returns the new t.
float applyShowChanges(Player& player, float t, const std::vector<std::string>& changed);
// Watches the files of the show as it is now built (after a reload).
void refreshShowWatch(Player& player);
// Stops the watch and frees the error overlay.
void stopShowWatch(Player& player);
// --strict: when loading printed a problem line, prints why, asks the loop to stop with exit code
// 1 and returns true; the first frame is then never drawn.
bool stopForLoadingProblems(Player& player);

void runNativeLoop(Player& player, float startTime);
void runLegacyLoop(Player& player);

} // namespace velmora
