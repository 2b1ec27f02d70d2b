// The music's mixer calls, in the module libmiraveld_audio.so (SDL2_mixer,
// with the decoders it brings). The engine (music.cpp) opens SDL's audio
// subsystem, finds the file and logs the failures; the module only mixes.
#pragma once

#include "common/module_loader.h"

// A loaded music file; the module's own record.
struct MusicTrack;

struct AudioModule {
    // Opens the mixer's output at 44100 Hz, 16-bit stereo, whatever the
    // device: SDL converts. SDL's audio subsystem must be open.
    bool (*openOutput)();
    // Stops everything and closes the output.
    void (*closeOutput)();
    // Loads the music file `path`; null when it cannot be loaded.
    MusicTrack* (*load)(const char* path);
    // Plays `track` once from `seconds` into it, at `volume` (0..100),
    // without playing its beginning first.
    bool (*play)(MusicTrack* track, double seconds, int volume);
    // Stops `track` and frees it; null does nothing.
    void (*release)(MusicTrack* track);
};

constexpr ModuleName kAudioModule{"libmiraveld_audio.so", "MiraveldAudioModule"};
extern "C" const AudioModule* MiraveldAudioModule();
