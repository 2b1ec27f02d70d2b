// Parallax layers: two textures added over the frame, scrolling sideways at
// two speeds so that they read as a near and a far layer (clouds, fog,
// stars). The handler keeps no state: the scroll follows the show time.
#pragma once

#include "script/procedures.h"

// (near texture, far texture, half width, half height, depth in hundredths,
// start, end) — both layers added with an opacity that grows from 0 at the
// start time to 0.2 at a fifth of the span and stays there; the near layer
// scrolls one texture width per 7 s, the far one half as fast. Drawn with
// whatever matrices, texturing, depth and alpha tests the frame left (the
// start-up alpha test, which passes only alpha 1, hides them); a texture
// outside the table leaves its layer out.
void* ProcParallaxScrolling(ProcContext& ctx, ParamBlock* params);
