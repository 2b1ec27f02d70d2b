// The music settings that the script's Music and Wind calls store; the music
// layer reads them once, after compilation.
#pragma once

#include <cstdint>
#include <string>

struct MusicSettings {
    bool enabled = false;
    std::string fileName;      // at most 127 characters
    std::int32_t volume = 50;  // 0..100
    std::int32_t startPosition = 0;  // bytes of decoded audio, 88200 per second of show time
};
extern MusicSettings gMusicSettings;

void ResetMusicSettings();
