// The music layer on SDL2_mixer: one stream, opened after compilation,
// started at the position Wind set, stopped at shutdown.
#include "media/music.h"

#include "datalib/datalib.h"
#include "media/music_settings.h"
#include "common/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

MusicPlayback gMusic;

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kFrameBytes = kChannels * 2;  // 16-bit stereo
// About 46 ms per mixer buffer: low enough latency for a show, large enough
// not to underrun on a busy machine.
constexpr int kChunkFrames = 2048;

int MixerVolume()
{
    return std::clamp(gMusicSettings.volume, 0, 100) * MIX_MAX_VOLUME / 100;
}

// Loads the music; a WAV file is decoded whole into a chunk instead.
bool LoadMusic(const char* path)
{
    gMusic.stream = Mix_LoadMUS(path);
    if (gMusic.stream && Mix_GetMusicType(gMusic.stream) == MUS_WAV) {
        Mix_FreeMusic(gMusic.stream);
        gMusic.stream = nullptr;
        gMusic.wave = Mix_LoadWAV(path);
    }
    return gMusic.stream || gMusic.wave;
}

// Plays the WAV chunk from the start position: a chunk that shares the
// samples from that frame on.
bool PlayWaveFrom(double seconds)
{
    Uint32 offset = 0;
    if (seconds > 0.0) {
        double frames = std::round(seconds * kFrequency);
        double total = static_cast<double>(gMusic.wave->alen / kFrameBytes);
        offset = static_cast<Uint32>(std::min(frames, total)) * kFrameBytes;
    }
    gMusic.waveFromStart = Mix_QuickLoad_RAW(gMusic.wave->abuf + offset, gMusic.wave->alen - offset);
    if (!gMusic.waveFromStart) return false;
    Mix_VolumeChunk(gMusic.waveFromStart, MixerVolume());
    // Past the end there is nothing left to hear, which is not a failure.
    return gMusic.waveFromStart->alen == 0 || Mix_PlayChannel(-1, gMusic.waveFromStart, 0) >= 0;
}

}  // namespace

double MusicStartSeconds(int startPosition)
{
    return startPosition / static_cast<double>(kMusicBytesPerSecond);
}

int MusicInit(SDL_Window*)
{
    if (!gMusicSettings.enabled) return 1;
    // The mixer always mixes in this one format; SDL converts to whatever the
    // device wants, so what is played does not depend on the device.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log() << "ERROR: Can't initialize BASS sound system\n";
        return 0;
    }
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, kChunkFrames, nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        Log() << "ERROR: Can't initialize BASS sound system\n";
        return 0;
    }
    gMusic.audioOpen = true;
    Mix_VolumeMusic(MixerVolume());

    // The music is never packed: only a loose file of the show folder plays.
    auto path = ResolveLooseName(gMusicSettings.fileName);
    if (!path || !LoadMusic(path->c_str())) {
        Log() << "ERROR: Can't load music " << gMusicSettings.fileName << "\n";
        return 0;
    }
    return 1;
}

int MusicStart()
{
    if (!gMusicSettings.enabled) return 1;
    double seconds = MusicStartSeconds(gMusicSettings.startPosition);
    // Play once from the start position with no fade: the mixer seeks before
    // it renders the first buffer, so the beginning is never heard.
    bool playing = gMusic.wave ? PlayWaveFrom(seconds)
                               : gMusic.stream && Mix_FadeInMusicPos(gMusic.stream, 1, 0, seconds) == 0;
    if (!playing) {
        Log() << "ERROR: Can't start playing music \n";
        return 0;
    }
    return 1;
}

void MusicStop()
{
    Log() << "Killing Music \n";
    if (!gMusicSettings.enabled) return;
    if (gMusic.audioOpen) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
    }
    if (gMusic.stream) Mix_FreeMusic(gMusic.stream);
    // The partial chunk shares the whole chunk's samples: freed first, alone.
    if (gMusic.waveFromStart) Mix_FreeChunk(gMusic.waveFromStart);
    if (gMusic.wave) Mix_FreeChunk(gMusic.wave);
    if (gMusic.audioOpen) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    gMusic = MusicPlayback{};
}
