// The display the show plays on: its size, depth and full-screen setting
// (written by the start-up dialog, InitScr and the window), whether the
// window is up, and the dialog's mode list. The player writes them; the
// platform reads the full-screen setting when it opens, pins the cursor in
// and releases the window, and clears it when full screen is refused.
#pragma once

#include <cstddef>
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
    std::int32_t windowReady = 0;
    std::vector<DisplayMode> modeList;  // filled by the start-up dialog
};
extern DisplaySettings gDisplay;
