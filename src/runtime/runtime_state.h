// The runtime's shared state: display settings, capture and window flags, the
// key table, the start time, the show clock and the command line the show is
// played with. Written by the dialog, the window layer and a few script
// procedures; read by renderers and the main loop.
#pragma once

#include "math/matrix4.h"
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

struct RuntimeState {
    std::int32_t displayWidth = 640;
    std::int32_t displayHeight = 480;
    std::int32_t displayDepth = 32;
    std::int32_t fullScreen = 1;
    std::int32_t captureAvi = 0;
    std::int32_t windowReady = 0;
    bool appActive = true;
    std::array<std::uint8_t, 256> keyState{};
    double startSeconds = 0.0;

    // Two projections the light-map flight renderer multiplies onto its own;
    // identity from start-up on, changed by nothing.
    Matrix4 flightProjectionA;
    Matrix4 flightProjectionB;

    std::vector<DisplayMode> modeList;  // filled by the start-up dialog
    unsigned int fontBase = 0;          // first of the 96 font display lists, 0 = none
    DemoClock clock;

    // How this process plays the show: presets for the dialog, headless, the
    // frames to write as PNG. Set once before the script is compiled.
    PlayOptions options;
    int capturedFrames = 0;      // frames run in capture mode so far
    bool outputFailed = false;   // a frame could not be written: the run fails
};
extern RuntimeState gRuntime;

void ResetRuntimeState();

// True when the show renders offscreen: --headless, or SDL told to use a
// driver without a screen (as the tests do).
bool IsHeadless();
