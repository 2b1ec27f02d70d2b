// The runtime's shared state: display settings, capture and window flags, the
// key table and the start time. Written by the dialog, the window layer and a
// few script procedures; read by renderers and the main loop.
#pragma once

#include <array>
#include <cstdint>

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
};
extern RuntimeState gRuntime;

void ResetRuntimeState();
