// The show's music. The music layer is not built yet: these are its call
// points in start-up and shutdown.
#pragma once

struct SDL_Window;

// Opens the audio output and the music file named by the script; 1 or 0
// (the show then runs silently).
int MusicInit(SDL_Window* window);

// Starts the music at the start position set by Wind; 1 or 0.
int MusicStart();

// Stops the music.
void MusicStop();
