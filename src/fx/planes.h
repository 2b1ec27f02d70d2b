// Screen planes: one textured or plain rectangle drawn over the frame, for
// full-screen pictures and fades. The handlers keep no state between frames;
// the timed ones read the show time. They switch off lighting, depth, alpha
// testing and culling and leave them off; they never switch 2D texturing on
// (the textured ones draw with whatever texturing state the frame has, the
// texture modulated by the colour). A texture number outside the texture
// table draws nothing but still makes the plane's matrix, colour and blend
// changes, which the planes drawn after it rely on.
#pragma once

#include "script/procedures.h"

// (texture, half width, half height, depth: ints in hundredths) — the picture
// in an orthographic view; 100, 100 and a depth in 0..100 fill the viewport.
// Leaves the projection identity and the model-view matrix selected.
void* ProcTexPlaneShow(ProcContext& ctx, ParamBlock* params);

// (texture int; half width, half height, depth, brightness: floats) — as
// TexPlaneShow with the sizes taken as they are, darkened by the brightness
// (clamped to 0..1).
void* ProcTexPlaneFade(ProcContext& ctx, ParamBlock* params);

// (start, end [, start brightness, end brightness in percent]) — a black veil
// over the whole viewport whose opacity goes from 0 to 1, or from 1 - start
// brightness to 1 - end brightness, between the two show times. A call with
// only one brightness is taken as a two-parameter call. Leaves 2D texturing
// off and the projection a 45-degree perspective.
void* ProcPlaneFade(ProcContext& ctx, ParamBlock* params);

// (texture, half width, half height, depth in hundredths, start, end, x, y, z
// offsets in thousandths) — adds the picture to the frame with an opacity that
// grows from 0 at the start time to 1 at the end, under the current projection.
void* ProcTexPlaneFadeIn(ProcContext& ctx, ParamBlock* params);
