// The player's state, one record per concern: the input state (written from
// the platform's events), the show clock, the player's run (command line,
// record plan, frames captured, output failure, quit request), the font and
// the preview. The display settings are the platform's record
// (platform/display_settings.h). Other subsystems read them; only the
// player writes them.
#pragma once

#include "platform/display_settings.h"
#include "player/demo_clock.h"
#include "player/file_watch.h"
#include "player/options.h"
#include "player/overlay_drawing.h"
#include "player/record_plan.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct InputState {
    bool appActive = true;
    std::array<std::uint8_t, 256> keyState{};  // 1 while the key is down
    // 1 once the key was pressed since the player's last frame, even if it
    // is up again: a tap between two frames still counts.
    std::array<std::uint8_t, 256> keyPressed{};
};
extern InputState gInput;

extern DemoClock gClock;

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
extern PlayerState gPlayer;

struct FontState {
    unsigned int base = 0;  // first of the 96 font display lists, 0 = none
    float advance = 0.0f;   // pixels from one character to the next (the font is monospaced)
};
extern FontState gFont;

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
extern PreviewState gPreview;

// Every record above and the display settings back to their start-up state
// (tests; nothing may be open).
void ResetRuntimeState();

// Asks the run to end with `exitCode` (see QuitRequest); a compilation
// under way stops after the running statement.
void RequestQuit(int exitCode);
