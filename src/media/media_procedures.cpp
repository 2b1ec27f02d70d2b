/*
 * Binds six script names to their media handlers, one BindProcedure call each, so scripts can call
 * TextureLoad, Music, Wind and the rest.
 */
#include "media/media_procedures.h"

#include "media/music.h"
#include "media/music_settings.h"
#include "media/textures.h"

void RegisterMediaProcedures(ScriptTables& script)
{
    BindProcedure(script, "TextureLoad", ProcTextureLoad);
    BindProcedure(script, "TextureUpload", ProcTextureUpload);
    BindProcedure(script, "Music", ProcMusic);
    BindProcedure(script, "Wind", ProcWind);
    BindProcedure(script, "TexturesUpload", ProcTexturesUpload);
    BindProcedure(script, "AnchorAdd", ProcAnchorAdd);
}
