// The run: one run of the program, from the command line to the exit code,
// in one record (Run, below) of the player's concerns: the input state
// (written from the platform's events), the show clock, the player's own
// state (command line, record plan, frames captured, output failure, quit
// request), the font, the preview, the profiler, the recording and the show
// being played. Three records of the layers below live as long as a run and
// are reset with it: the display settings (platform/display_settings.h), the
// data library with its open archive (datalib/datalib.h) and the music
// playback (media/music.h). Only the player writes to a run.
//
// What outlives a run is the process's: the window system and the platform
// table (platform/), the loaded modules, the log. What a reload replaces is
// the show's (script/show.h).
#pragma once

#include "platform/display_settings.h"
#include "player/demo_clock.h"
#include "player/file_watch.h"
#include "player/options.h"
#include "player/overlay_drawing.h"
#include "player/profiler.h"
#include "player/record_plan.h"
#include "player/recording.h"
#include "script/show.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct InputState {
    bool appActive = true;
    std::array<std::uint8_t, 256> keyState{};  // 1 while the key is down
    // 1 once the key was pressed since the player's last frame, even if it
    // is up again: a tap between two frames still counts.
    std::array<std::uint8_t, 256> keyPressed{};
};

// A request to end the run, made where ending at once is not the caller's
// to do (Cancel in a dialog during `.init`): the compilation stops after the
// statement that made it, and the player ends with its clean-up and this
// exit code.
struct QuitRequest {
    bool requested = false;
    int exitCode = 0;
};

// How this process plays the show: presets for the dialog, headless, the
// record plan. The options are set once before the script is compiled.
struct PlayerState {
    PlayOptions options;
    RecordPlan plan;             // what is recorded: set by Dialog(), or after the compile when it never ran
    bool planned = false;        // `plan` is set
    QuitRequest quit;
    float frameTime = 0.0f;      // the show time of the step's frame: the recording's next, or the last drawn
    int firstFrame = 0;          // the capture's first frame (--start-at); frames keep their numbers
    int capturedFrames = 0;      // the number of the next frame a capture runs
    bool timelineOver = false;   // the last frame run was past the show's timed calls
    bool outputFailed = false;   // a frame could not be written: the run fails
};

struct FontState {
    unsigned int base = 0;  // first of the 96 font display lists, 0 = none
    float advance = 0.0f;   // pixels from one character to the next (the font is monospaced)
};

// The preview (--preview): the show clock paused or running, the HUD, what
// it says, and the watched files.
struct PreviewState {
    bool paused = false;
    float pausedTime = 0.0f;   // the show time drawn while paused, seconds
    bool frameDue = false;     // paused, the time moved: one frame is drawn there, then held
    bool frameDrawn = false;   // a frame has been drawn at shownTime
    float shownTime = 0.0f;    // the show time of the last frame drawn
    FramePicture picture;      // that frame, held while paused
    bool hudShown = false;
    // The rows the HUD's band covered in each of the last frames, newest
    // first: one a buffer of the swap chain, which may still hold it.
    std::array<int, 3> hudBandRows{};
    std::string reloadError;   // why the last reload failed; empty after one that worked
    std::string lastWarning;   // the newest warning about the show, as standard error had it
    std::size_t dataWarningsSeen = 0;      // data warnings already taken into lastWarning
    std::size_t compilerWarningsSeen = 0;  // script warnings already taken into lastWarning
    std::chrono::steady_clock::time_point fpsCountStart;  // when the frame count began
    int fpsFrames = 0;                     // frames drawn since then
    float framesPerSecond = 0.0f;
    FileWatch watch;                       // --watch
};

struct Run {
    PlayerState player;
    InputState input;
    DemoClock clock;
    FontState font;
    PreviewState preview;
    ProfilerState profiler;
    CaptureState capture;
    std::unique_ptr<Show> show;  // null until the first show is built; a reload replaces it
};
extern Run gRun;

// The run and the records of the layers below that live as long as it back
// to their start-up state: no show, no open archive, no music, no watched
// files, no profile (a profile under way is dropped unwritten). Nothing may
// be recording.
void ResetRun();

// Asks the run to end with `exitCode` (see QuitRequest); a compilation
// under way stops after the running statement.
void RequestQuit(int exitCode);
