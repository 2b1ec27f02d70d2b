// The runtime's state, one record per concern: the display settings (written
// by the dialog, InitScr and the window layer), the input state (written by
// the window procedure), the show clock, the player's run (command line,
// frames captured, output failure) and the font. Other subsystems read
// them; only the runtime writes them.
#pragma once

#include "runtime/demo_clock.h"
#include "runtime/options.h"

#include <array>
#include <cstdint>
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
    std::array<std::uint8_t, 256> keyState{};
};
extern InputState gInput;

extern DemoClock gClock;

// How this process plays the show: presets for the dialog, headless, the
// frames to write as PNG. Set once before the script is compiled.
struct PlayerState {
    PlayOptions options;
    int capturedFrames = 0;      // frames run in capture mode so far
    bool timelineOver = false;   // the last frame run was past the show's timed calls
    bool outputFailed = false;   // a frame could not be written: the run fails
};
extern PlayerState gPlayer;

struct FontState {
    unsigned int base = 0;  // first of the 96 font display lists, 0 = none
};
extern FontState gFont;

// Every record above back to its start-up state (tests; nothing may be open).
void ResetRuntimeState();

// True when the show renders offscreen: --headless, or SDL told to use a
// driver without a screen (as the tests do).
bool IsHeadless();
