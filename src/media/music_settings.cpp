#include "media/music_settings.h"

MusicSettings gMusicSettings;

void ResetMusicSettings()
{
    gMusicSettings = MusicSettings{};
}
