// Start-up's call point for the texture table: an empty table before the
// script is compiled.
#include "runtime/texture_table_start.h"

#include "media/textures.h"

void CreateTextureTable()
{
    ResetTextures();
}
