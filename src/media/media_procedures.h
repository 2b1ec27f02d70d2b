// The media subsystem's script procedures (textures and music settings).
#pragma once

struct ScriptTables;

// Binds TextureLoad, TextureUpload, TexturesUpload, Music, Wind and AnchorAdd
// into the procedure table. Call after RegisterAllProcedures.
void RegisterMediaProcedures(ScriptTables& script);
