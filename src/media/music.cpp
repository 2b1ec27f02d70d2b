// Call points of the music; the show is silent until the music layer exists.
#include "media/music.h"

int MusicInit(SDL_Window*)
{
    return 0;
}

int MusicStart()
{
    return 0;
}

void MusicStop() {}
