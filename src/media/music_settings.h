// The music settings that the script's Music, Wind and AnchorAdd calls store
// in the show; the music layer and the player read them once, after
// compilation.
#pragma once

#include "script/procedures.h"

#include <cstdint>
#include <string>
#include <vector>

// Bytes of decoded music per second of show time: the unit of every music
// position a script gives (44100 frames of 16-bit stereo).
constexpr std::int32_t kMusicBytesPerSecond = 88200;

struct MusicAnchor {
    float seconds;
    std::int32_t position;
};

struct MusicSettings {
    bool enabled = false;
    std::string fileName;      // at most 127 characters
    std::int32_t volume = 50;  // 0..100
    std::int32_t startPosition = 0;  // bytes of decoded audio, kMusicBytesPerSecond per second of show time
    double startSeconds = 0.0;       // the show time the clock starts at (Wind)
    std::vector<MusicAnchor> anchors;  // ascending time order; read by nothing
};

void* ProcMusic(ProcContext& ctx, ParamBlock* p);      // music file and optional volume
void* ProcWind(ProcContext& ctx, ParamBlock* p);       // start time and optional music byte position
void* ProcAnchorAdd(ProcContext& ctx, ParamBlock* p);  // music anchor (kept, read by nothing)
