// The show's music, played by SDL2_mixer through the audio module
// (audio_module.h), opened only for a show that has music. The script names
// the file, the volume and the start position (Music, Wind); after
// compilation the player initialises the music, starts it just before the
// show clock is reset, and stops it first thing at shutdown. In plain play
// nothing talks to the audio in between: music and clock agree because they
// start together. A show started elsewhere (--start-at) or moved about in a
// preview places the music with MusicPlayAt and MusicPause instead.
//
// Every failure is logged and the show goes on silently; every call after a
// failed one is harmless. While the script never called Music, no call
// touches the audio at all. Without the audio module a line on standard
// error says so and the show plays silently.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct AudioModule;
struct MusicSettings;
struct MusicTrack;

// Where the audio device comes from: the platform's (platform/platform.h),
// which opens it on first use. Null with the reason in `error`, a phrase
// that follows "music needs".
using AudioDeviceSource = const AudioModule* (*)(std::string& error);

// What the music layer holds between start-up and shutdown.
struct MusicPlayback {
    const AudioModule* audio = nullptr;  // the module's table, once it is open
    bool audioOpen = false;              // the audio subsystem and the mixer output are open
    MusicTrack* track = nullptr;         // the loaded music, null if none
    bool waiting = false;                // silent until the show reaches the music's beginning
};
extern MusicPlayback gMusic;

// The script's music file in the show folder (by the data library's rules
// for loose names); nullopt, with the name's warning on standard error
// (common/warnings.h), when there is none.
std::optional<std::filesystem::path> FindMusicFile(const MusicSettings& settings);

// Opens the audio output of `device` at 44100 Hz, 16-bit stereo and loads
// the music file (FindMusicFile); the device is asked for only when the
// show has music. True on success or without music; false after logging the
// failure, with a file that is missing or does not play warned about, and
// without an audio device one line on standard error saying the show plays
// silently, unless `heard` is false: a run whose sound nobody hears (played
// without a screen, or recorded) loses nothing by it.
bool MusicInit(const MusicSettings& settings, AudioDeviceSource device, bool heard = true);

// Starts the loaded music at the start position (bytes at 88200 per second
// of show time) at the script's volume, without playing its beginning
// first. True on success or without music; false after logging the failure.
bool MusicStart(const MusicSettings& settings);

// Stops the music and releases the stream and the audio output. Safe to
// call after a failed MusicInit and more than once.
void MusicStop(const MusicSettings& settings);

// The music start position in seconds of the music file: 88200 bytes of
// decoded audio per second, whatever the file's own sample format.
double MusicStartSeconds(int startPosition);

// The place in the music file, in seconds, that sounds at show time
// `showSeconds`: the start position at the clock's start time (Wind), and
// from there on in step with the clock. Negative before the music begins.
double MusicPositionAt(const MusicSettings& settings, double showSeconds);

// Plays the loaded music from its place at show time `showSeconds`, in place
// of whatever it played. Before the music's beginning it stays silent, and
// MusicFollow starts it when the show gets there. True on success or without
// music; false after logging the failure.
bool MusicPlayAt(const MusicSettings& settings, double showSeconds);

// Silences the music and keeps it loaded for the next MusicPlayAt.
void MusicPause(const MusicSettings& settings);

// Starts music that waits for its beginning once show time `showSeconds`
// has reached it; call it in every frame of a show that may have moved.
void MusicFollow(const MusicSettings& settings, double showSeconds);
