// The audio module: one music file on SDL2_mixer, as a stream or, for a WAV
// file, as a sample chunk.
#include "media/audio_module.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <string>

// A WAV file is held decoded as a chunk instead of a stream, because the
// mixer seeks WAV streams only to whole seconds; a chunk starts at any frame.
struct MusicTrack {
    Mix_Music* stream = nullptr;
    Mix_Chunk* wave = nullptr;
    Mix_Chunk* waveFromStart = nullptr;  // the part of `wave` from the start position, while it plays
};

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kFrameBytes = kChannels * 2;  // 16-bit stereo
// About 46 ms per mixer buffer: low enough latency for a show, large enough
// not to underrun on a busy machine.
constexpr int kChunkFrames = 2048;

// libasound prints every failure to find a sound card on standard error,
// several lines on a machine without one; the engine says once instead that
// the show plays silently.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// SDL opens libasound by its name when it tries the ALSA driver: opened here
// first (and left open), it is the same library, so its error handler set
// here is the one SDL's calls meet.
void SilenceAlsa()
{
    static bool silenced = false;
    if (silenced) return;
    silenced = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        setHandler(IgnoreAlsaError);
}

bool OpenOutput(std::string& error)
{
    SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL: ") + SDL_GetError();
        return false;
    }
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, kChunkFrames, nullptr, 0) != 0) {
        error = std::string("SDL_mixer: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void CloseOutput()
{
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MusicTrack* Load(const char* path, std::string& error)
{
    auto* track = new MusicTrack;
    track->stream = Mix_LoadMUS(path);
    if (track->stream && Mix_GetMusicType(track->stream) == MUS_WAV) {
        Mix_FreeMusic(track->stream);
        track->stream = nullptr;
        track->wave = Mix_LoadWAV(path);
    }
    if (track->stream || track->wave) return track;
    error = std::string("SDL_mixer: ") + Mix_GetError();
    delete track;
    return nullptr;
}

// Stops the part of the WAV chunk that plays, if any, and frees it.
void StopWave(MusicTrack& track)
{
    if (!track.waveFromStart) return;
    Mix_HaltChannel(-1);
    Mix_FreeChunk(track.waveFromStart);
    track.waveFromStart = nullptr;
}

// Plays the WAV chunk from `seconds`: a chunk that shares the samples from
// that frame on.
bool PlayWaveFrom(MusicTrack& track, double seconds, int volume)
{
    StopWave(track);
    Uint32 offset = 0;
    if (seconds > 0.0) {
        double frames = std::round(seconds * kFrequency);
        double total = static_cast<double>(track.wave->alen / kFrameBytes);
        offset = static_cast<Uint32>(std::min(frames, total)) * kFrameBytes;
    }
    track.waveFromStart = Mix_QuickLoad_RAW(track.wave->abuf + offset, track.wave->alen - offset);
    if (!track.waveFromStart) return false;
    Mix_VolumeChunk(track.waveFromStart, volume);
    // Past the end there is nothing left to hear, which is not a failure.
    return track.waveFromStart->alen == 0 || Mix_PlayChannel(-1, track.waveFromStart, 0) >= 0;
}

bool Play(MusicTrack* track, double seconds, int volume)
{
    int mixerVolume = std::clamp(volume, 0, 100) * MIX_MAX_VOLUME / 100;
    if (track->wave) return PlayWaveFrom(*track, seconds, mixerVolume);
    // Once from the position with no fade: the mixer seeks before it renders
    // the first buffer, so the beginning is never heard.
    Mix_VolumeMusic(mixerVolume);
    return Mix_FadeInMusicPos(track->stream, 1, 0, seconds) == 0;
}

void Stop(MusicTrack* track)
{
    if (track->wave)
        StopWave(*track);
    else
        Mix_HaltMusic();
}

void Release(MusicTrack* track)
{
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    if (!track) return;
    if (track->stream) Mix_FreeMusic(track->stream);
    // The partial chunk shares the whole chunk's samples: freed first, alone.
    if (track->waveFromStart) Mix_FreeChunk(track->waveFromStart);
    if (track->wave) Mix_FreeChunk(track->wave);
    delete track;
}

constexpr AudioModule kTable{OpenOutput, CloseOutput, Load, Play, Release, Stop};

}  // namespace

extern "C" __attribute__((visibility("default"))) const AudioModule* MiraveldAudioModule()
{
    return &kTable;
}
