// The music layer: one stream, opened after compilation, started at the
// position Wind set, stopped at shutdown; the mixing is the audio module's.
#include "media/music.h"

#include "common/log.h"
#include "common/warnings.h"
#include "datalib/datalib.h"
#include "media/audio_module.h"
#include "media/music_settings.h"

#include <cstdio>

MusicPlayback gMusic;

double MusicStartSeconds(int startPosition)
{
    return startPosition / static_cast<double>(kMusicBytesPerSecond);
}

std::optional<std::filesystem::path> FindMusicFile()
{
    std::string reason;
    auto path = ResolveLooseName(gMusicSettings.fileName, &reason);
    if (!path) WarnData(gMusicSettings.fileName, reason);
    return path;
}

int MusicInit(AudioDeviceSource device, bool heard)
{
    if (!gMusicSettings.enabled) return 1;
    std::string error;
    gMusic.audio = device(error);
    if (!gMusic.audio) {
        std::fprintf(stderr, "miraveld: music needs %s; the show plays silently\n", error.c_str());
        Log() << "ERROR: Can't initialize BASS sound system\n";
        return 0;
    }
    if (!gMusic.audio->openOutput(error)) {
        if (heard)
            std::fprintf(stderr, "miraveld: no audio device to play the music on (%s); the show plays silently\n",
                         error.c_str());
        Log() << "ERROR: Can't initialize BASS sound system\n";
        return 0;
    }
    gMusic.audioOpen = true;

    // The music is never packed: only a loose file of the show folder plays.
    auto path = FindMusicFile();
    if (path && !(gMusic.track = gMusic.audio->load(path->c_str(), error)))
        WarnData(gMusicSettings.fileName, error);
    if (!gMusic.track) {
        Log() << "ERROR: Can't load music " << gMusicSettings.fileName << "\n";
        return 0;
    }
    return 1;
}

int MusicStart()
{
    if (!gMusicSettings.enabled) return 1;
    double seconds = MusicStartSeconds(gMusicSettings.startPosition);
    if (!gMusic.track || !gMusic.audio->play(gMusic.track, seconds, gMusicSettings.volume)) {
        Log() << "ERROR: Can't start playing music \n";
        return 0;
    }
    return 1;
}

double MusicPositionAt(double showSeconds)
{
    return MusicStartSeconds(gMusicSettings.startPosition) + (showSeconds - gMusicSettings.startSeconds);
}

int MusicPlayAt(double showSeconds)
{
    if (!gMusicSettings.enabled) return 1;
    if (!gMusic.track) {
        Log() << "ERROR: Can't start playing music \n";
        return 0;
    }
    double seconds = MusicPositionAt(showSeconds);
    gMusic.waiting = seconds < 0.0;
    if (gMusic.waiting) {
        gMusic.audio->stop(gMusic.track);
        return 1;
    }
    if (!gMusic.audio->play(gMusic.track, seconds, gMusicSettings.volume)) {
        Log() << "ERROR: Can't start playing music \n";
        return 0;
    }
    return 1;
}

void MusicPause()
{
    gMusic.waiting = false;
    if (gMusicSettings.enabled && gMusic.track) gMusic.audio->stop(gMusic.track);
}

void MusicFollow(double showSeconds)
{
    if (gMusic.waiting && MusicPositionAt(showSeconds) >= 0.0) MusicPlayAt(showSeconds);
}

void MusicStop()
{
    Log() << "Killing Music \n";
    if (!gMusicSettings.enabled) return;
    if (gMusic.audioOpen) {
        gMusic.audio->release(gMusic.track);
        gMusic.audio->closeOutput();
    }
    gMusic = MusicPlayback{};
}
