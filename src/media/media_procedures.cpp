#include "media/media_procedures.h"

#include "media/music.h"
#include "media/music_settings.h"
#include "media/textures.h"

void RegisterMediaProcedures()
{
    BindProcedure("TextureLoad", ProcTextureLoad);
    BindProcedure("TextureUpload", ProcTextureUpload);
    BindProcedure("Music", ProcMusic);
    BindProcedure("Wind", ProcWind);
    BindProcedure("TexturesUpload", ProcTexturesUpload);
    BindProcedure("AnchorAdd", ProcAnchorAdd);
}

void ResetMedia()
{
    MusicStop();
    ResetMusicSettings();
    ResetTextures();
}
