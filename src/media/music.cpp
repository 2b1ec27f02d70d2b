// The music layer: one stream, opened after compilation, started at the
// position Wind set, stopped at shutdown; the mixing is the audio module's.
#include "media/music.h"

#include "common/log.h"
#include "common/warnings.h"
#include "datalib/datalib.h"
#include "media/audio_module.h"
#include "media/music_settings.h"

#include <cstdio>

// The one playback state every function here reads; MusicStop resets it to its defaults, so a
// later MusicInit starts from nothing.
MusicPlayback gMusic;

double MusicStartSeconds(int startPosition)
{
    // Bytes divided by bytes per second: at 88200 a start position of 176400 is 2.0 seconds.
    return startPosition / static_cast<double>(kMusicBytesPerSecond);
}

std::optional<std::filesystem::path> FindMusicFile(const MusicSettings& settings)
{
    std::string reason;
    auto path = ResolveLooseName(settings.fileName, &reason);
    // When no loose file is found, the reason given is warned under the script's file name.
    if (!path) WarnData(settings.fileName, reason);
    return path;
}

bool MusicInit(const MusicSettings& settings, AudioDeviceSource device, bool heard)
{
    // Without music the device is never asked for, and the call counts as a success.
    if (!settings.enabled) return true;
    std::string error;
    gMusic.audio = device(error);
    if (!gMusic.audio) {
        std::fprintf(stderr, "miraveld: music needs %s; the show plays silently\n", error.c_str());
        Log() << "ERROR: Can't initialize BASS sound system\n";
        return false;
    }
    if (!gMusic.audio->openOutput(error)) {
        // The standard error line is written only when someone hears the show; the log line is
        // written either way.
        if (heard)
            std::fprintf(stderr, "miraveld: no audio device to play the music on (%s); the show plays silently\n",
                         error.c_str());
        Log() << "ERROR: Can't initialize BASS sound system\n";
        return false;
    }
    // Set before loading, so MusicStop closes the output even when the track then fails to load.
    gMusic.audioOpen = true;

    // The music is never packed: only a loose file of the show folder plays.
    auto path = FindMusicFile(settings);
    // Loading is tried only with a path; a failed load is warned here, a missing file was warned
    // by FindMusicFile, and both end in the log line below.
    if (path && !(gMusic.track = gMusic.audio->load(path->c_str(), error)))
        WarnData(settings.fileName, error);
    if (!gMusic.track) {
        Log() << "ERROR: Can't load music " << settings.fileName << "\n";
        return false;
    }
    return true;
}

bool MusicStart(const MusicSettings& settings)
{
    if (!settings.enabled) return true;
    double seconds = MusicStartSeconds(settings.startPosition);
    if (!gMusic.track || !gMusic.audio->play(gMusic.track, seconds, settings.volume)) {
        Log() << "ERROR: Can't start playing music \n";
        return false;
    }
    return true;
}

double MusicPositionAt(const MusicSettings& settings, double showSeconds)
{
    // With startSeconds 10 and start position 0, show time 7 gives -3, before the music begins,
    // and show time 12 gives 2 seconds into the file.
    return MusicStartSeconds(settings.startPosition) + (showSeconds - settings.startSeconds);
}

bool MusicPlayAt(const MusicSettings& settings, double showSeconds)
{
    if (!settings.enabled) return true;
    if (!gMusic.track) {
        Log() << "ERROR: Can't start playing music \n";
        return false;
    }
    double seconds = MusicPositionAt(settings, showSeconds);
    // A negative place stops the track and sets waiting, so MusicFollow starts it once the show
    // reaches the music's beginning.
    gMusic.waiting = seconds < 0.0;
    if (gMusic.waiting) {
        gMusic.audio->stop(gMusic.track);
        return true;
    }
    if (!gMusic.audio->play(gMusic.track, seconds, settings.volume)) {
        Log() << "ERROR: Can't start playing music \n";
        return false;
    }
    return true;
}

void MusicPause(const MusicSettings& settings)
{
    gMusic.waiting = false;
    if (settings.enabled && gMusic.track) gMusic.audio->stop(gMusic.track);
}

void MusicFollow(const MusicSettings& settings, double showSeconds)
{
    // Acts only while waiting; MusicPlayAt then clears waiting for a place at or past zero, so the
    // music is started once, not every frame.
    if (gMusic.waiting && MusicPositionAt(settings, showSeconds) >= 0.0) MusicPlayAt(settings, showSeconds);
}

void MusicStop(const MusicSettings& settings)
{
    Log() << "Killing Music \n";
    if (!settings.enabled) return;
    // Released and closed only when the output was opened; the reset below leaves audioOpen false,
    // so a second call touches no audio.
    if (gMusic.audioOpen) {
        gMusic.audio->release(gMusic.track);
        gMusic.audio->closeOutput();
    }
    gMusic = MusicPlayback{};
}
