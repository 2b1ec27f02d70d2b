// The media subsystem's script procedures (textures and music settings) and
// the reset of its tables.
#pragma once

// Binds TextureLoad, TextureUpload, TexturesUpload, Music, Wind and AnchorAdd
// into the procedure table. Call after RegisterAllProcedures.
void RegisterMediaProcedures();

// Back to the start-up state: no music playing, no music settings, an empty
// texture table (GL names of dropped textures are not deleted).
void ResetMedia();
