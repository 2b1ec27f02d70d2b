// The runtime's state, one record per concern: the display settings (written
// by the dialog, InitScr and the window layer), the input state (written by
// the window procedure), the show clock, the player's run (command line,
// frames captured, output failure), the font and the preview. Other
// subsystems read them; only the runtime writes them.
#pragma once

#include "runtime/demo_clock.h"
#include "runtime/file_watch.h"
#include "runtime/options.h"
#include "runtime/overlay_drawing.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// One entry of the start-up dialog's mode list.
struct DisplayMode {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
    bool operator==(const DisplayMode&) const = default;
};

// The mode list holds at most this many modes; further modes are not listed.
constexpr std::size_t kMaxDisplayModes = 256;

struct DisplaySettings {
    std::int32_t displayWidth = 640;
    std::int32_t displayHeight = 480;
    std::int32_t displayDepth = 32;
    std::int32_t fullScreen = 1;
    std::int32_t captureAvi = 0;
    std::int32_t windowReady = 0;
    std::vector<DisplayMode> modeList;  // filled by the start-up dialog
};
extern DisplaySettings gDisplay;

struct InputState {
    bool appActive = true;
    std::array<std::uint8_t, 256> keyState{};  // 1 while the key is down
    // 1 once the key was pressed since the player's last frame, even if it
    // is up again: a tap between two frames still counts.
    std::array<std::uint8_t, 256> keyPressed{};
};
extern InputState gInput;

extern DemoClock gClock;

// How this process plays the show: presets for the dialog, headless, the
// frames to write as PNG. Set once before the script is compiled.
struct PlayerState {
    PlayOptions options;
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

// Every record above back to its start-up state (tests; nothing may be open).
void ResetRuntimeState();

// True when the show renders offscreen: --headless, or SDL told to use a
// driver without a screen (as the tests do).
bool IsHeadless();
