// Everything the player owns for the length of a run, shared by start-up, the two loops and the
// shutdown. Internal to app/.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/frame_export.h"
#include "app/loop_rules.h"
#include "app/time_bar.h"
#include "audio/audio_player.h"
#include "audio/music_analysis.h"
#include "audio/music_decoder.h"
#include "config/player_config.h"
#include "platform/file_watch.h"
#include "platform/fs.h"
#include "platform/window.h"
#include "text/screen_overlay.h"
#include "timeline/frame.h"
#include "timeline/timeline.h"
#include "timeline/transition.h"

namespace velmora {

// The music behind the "#music" channel: decoded once, when the first effect asks for it, and
// analysed every frame at the frame's music position.
struct MusicChannel {
    bool prepared = false; // decoding was tried (successfully or not)
    bool ready = false;
    DecodedMusic music; // mixed down to mono
    MusicAnalyser analyser;
    std::array<uint8_t, 2 * kMusicBins> texels{};
};

struct Player {
    AppState state;
    std::string configPath; // as given on the command line
    PlayerConfig config;
    std::string baseDir;
    PlayerWindow window;
    AudioPlayer audio;
    bool audioAvailable = false;
    FileStamp audioStamp;  // the music file as it was opened
    FileStamp configStamp; // config.json as it was before its last reading
    bool paused = false;
    LoopOption loopOption; // --loop as given
    LoopSection loop;      // the section played over and over, in show time
    bool cannotStart = false;
    bool gameKeys = false; // --game-keys: keys but Escape reach the shaders only
    // --watch: the thread that watches the show's files and what each entry was built from.
    bool watchRequested = false;
    bool watching = false;
    FileWatch watch;
    std::vector<std::string> changedFiles;
    std::vector<std::string> showFiles; // whatever change means a whole reload
    std::vector<std::vector<std::string>> entryFiles;
    // Windowed play only: what does not build (a shader's compiler messages, a config.json that
    // does not parse) drawn over the last good picture until it builds, and Tab's time bar, both
    // in the built-in font.
    ScreenOverlay overlay;
    std::string errorText;
    ErrorPanelLayout errorPanel;
    bool barShown = false;
    bool barDragging = false; // the button went down on the strip and is still held
    TimeBarLayout bar;        // as last drawn, where clicks are looked up
    std::vector<SceneSpan> scenes;
    float frameSeconds = 0.0f; // the frame time shown, smoothed
    double runSeconds = 0.0;   // play: the frame steps so far, for scripted keys and clicks
    LoadedTimeline timeline;
    TransitionRenderer transitions;
    FrameState frame;
    VisualRange range;
    FrameExport exporter;
    MusicChannel music;
    std::vector<WindowEvent> events;
    uint64_t lastTicks = 0;
    // An export's calendar date: the wall clock at its first frame, advanced by show time, so
    // frames do not depend on how fast they were rendered.
    double exportDateBase = 0.0;
    float exportShowStart = 0.0f;
    ExportClock exportClock; // an export's show time, counted in frames
};

// Pumps window events (and, when exporting, the scripted keys due now) into the app state.
void pumpEvents(Player& player);
// The frame step: 1/fps when exporting, else the capped time since the last reading.
float nextFrameStep(Player& player);
// Starts decoding the configured music on a worker for prepareMusicChannel to take, unless the
// channel was prepared before.
void prefetchMusicChannel(const Player& player);
// After the effects are built: decodes the music (or takes it from prefetchMusicChannel) when an
// effect reads "#music" and it has not been tried yet, and ends the prefetch. Prints one
// "[AUDIO]" line when the channel has to stay silent.
void prepareMusicChannel(Player& player);
// Before drawing: the frame step, date and music position every shader of the frame is given,
// and the "#music" texture for that position.
void prepareShowInputs(Player& player, float showTime, float dt);
// After drawing: writes the export frame, presents, and stops an export at its bound.
void finishFrame(Player& player);

// An export that begins at `start`, after the show's start: steps through the frames a render
// from the show's start draws before it, at the export's frame step and without drawing them, so
// every entry's clock (iTime, iFrame, its tracks) and every feedback entry that has begun and not
// ended has what it would have there; prints the "[EXPORT] pre-roll" line when such an entry ran.
// Sets player.exportClock (startExport has set it up) and returns the time the loop goes on from.
float preRollExport(Player& player, float start);

// Opens the configured music, when there is any; sets audioAvailable.
void openAudio(Player& player);

// Starts decoding, on worker threads, every picture the timeline of a native-form player.config
// will load, and the music when one of its effects reads "#music"; buildNativeShow takes them and
// ends the prefetches.
void prefetchShowInputs(const Player& player);

// Builds the timeline and the transition renderer from player.config and fixes the visual range.
void buildNativeShow(Player& player);

// Reads config.json and every file of the show again and rebuilds it, keeping the time t
// (clamped into the new visual range); returns that time. The music is re-opened, and the
// "#music" channel decoded again, only when its file or the audio settings changed. A
// configuration without timeline entries, cut off before its brackets close or that does not
// parse keeps the show that plays. Under --watch, the files to watch are taken before they are
// read.
float reloadShow(Player& player, float t);

// Starts watching every file the show is built from; called before it is built.
void startShowWatch(Player& player);
// Rebuilds what the changed files (full paths) feed, keeping the time t; returns the new t.
float applyShowChanges(Player& player, float t, const std::vector<std::string>& changed);
// Watches the files of the show as player.config now describes it; called before they are read.
void refreshShowWatch(Player& player);
// Forgets the "#music" channel's music, so the next prepareMusicChannel decodes the file again.
void forgetMusicChannel(Player& player);
// Stops the watch.
void stopShowWatch(Player& player);

// The errors of the build just made: every shader failure kept since clearShaderFailures, each
// as FILE:LINE:COLUMN: lines of its compiler's messages, shown on screen; none clears the screen.
void showBuildErrors(Player& player);
// Shows one error (a config.json that does not parse) until the next build.
void showError(Player& player, const std::string& text);
// Tab: shows or hides the time bar (windowed play only) and the cursor with it.
void toggleTimeBar(Player& player);
// Mouse events on the time bar's strip: a press there, and a drag from it, ask for a seek to the
// time under the pointer.
void applyBarPointer(Player& player);
// Draws the error panel and the time bar over the frame just drawn at show time t.
void drawAuthoringOverlays(Player& player, float t);
// --strict: when loading printed a problem line, prints why, asks the loop to stop with exit code
// 1 and returns true; the first frame is then never drawn.
bool stopForLoadingProblems(Player& player);

// Starts the music at timeline time t (see AudioPlayer::playFrom); an export also lays it under
// its video from the next frame on.
bool playMusicFrom(Player& player, float t);
// Stops the music, as a pause does; an export's video goes silent from the next frame on.
void stopMusic(Player& player);

// Writes the frame just drawn, at the window's size, as a PNG into screenshots/ beside
// config.json, named by show time t, and prints its path.
void takeScreenshot(Player& player, float t);

void runNativeLoop(Player& player, float startTime);
void runLegacyLoop(Player& player);

} // namespace velmora
