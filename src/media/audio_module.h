// The music's mixer calls, in the module libmiraveld_audio.so (SDL2_mixer,
// with the decoders it brings). The engine (music.cpp) finds the file and
// reports the failures; the module opens SDL's audio and mixes.
#pragma once

#include "common/module_loader.h"

#include <string>

// A loaded music file; the module's own record.
struct MusicTrack;

struct AudioModule {
    // Opens SDL's audio subsystem and the mixer's output at 44100 Hz, 16-bit
    // stereo, whatever the device: SDL converts. The sound library's own
    // complaints (libasound's about missing cards) are kept off standard
    // error. False, with SDL's reason in `error` and the subsystem closed,
    // when no output opens.
    bool (*openOutput)(std::string& error);
    // Stops everything and closes the output and the audio subsystem.
    void (*closeOutput)();
    // Loads the music file `path`; null, with the mixer's reason in `error`,
    // when it cannot be loaded.
    MusicTrack* (*load)(const char* path, std::string& error);
    // Plays `track` once from `seconds` into it, at `volume` (0..100),
    // without playing its beginning first; if it is playing already, it
    // jumps there.
    bool (*play)(MusicTrack* track, double seconds, int volume);
    // Stops `track` and frees it; null does nothing.
    void (*release)(MusicTrack* track);
    // Stops `track` playing and keeps it loaded for a later play.
    void (*stop)(MusicTrack* track);
};

constexpr ModuleName kAudioModule{"libmiraveld_audio.so", "MiraveldAudioModule"};
extern "C" const AudioModule* MiraveldAudioModule();
