// The show's music, played by SDL2_mixer. The script names the file, the
// volume and the start position (Music, Wind); after compilation the player
// initialises the music, starts it just before the show clock is reset, and
// stops it first thing at shutdown. Nothing talks to the audio in between:
// music and clock agree because they start together.
//
// Every failure is logged and the show goes on silently; every call after a
// failed one is harmless. While the script never called Music, no call
// touches the audio at all.
#pragma once

struct SDL_Window;

struct _Mix_Music;
struct Mix_Chunk;

// What the music layer holds between start-up and shutdown. A WAV file is
// held decoded as a sample chunk instead of a stream, because the mixer
// seeks WAV streams only to whole seconds; a chunk starts at any frame.
struct MusicPlayback {
    bool audioOpen = false;          // the audio subsystem and the mixer output are open
    _Mix_Music* stream = nullptr;    // the loaded music, null if none
    Mix_Chunk* wave = nullptr;       // or the loaded WAV file
    Mix_Chunk* waveFromStart = nullptr;  // the part of `wave` from the start position, while it plays
};
extern MusicPlayback gMusic;

// Opens the audio output at 44100 Hz, 16-bit stereo, sets the volume and
// loads the music file (found by the data library's rules for loose names).
// 1 on success or without music; 0 after logging the failure. `window` is
// not needed by the mixer; it stays for the call's place in start-up.
int MusicInit(SDL_Window* window);

// Starts the loaded music at the start position (bytes at 88200 per second
// of show time) without playing its beginning first. 1 on success or
// without music; 0 after logging the failure.
int MusicStart();

// Stops the music and releases the stream and the audio output. Safe to
// call after a failed MusicInit and more than once.
void MusicStop();

// The music start position in seconds of the music file: 88200 bytes of
// decoded audio per second, whatever the file's own sample format.
double MusicStartSeconds(int startPosition);
