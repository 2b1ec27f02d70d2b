// Glenz objects: one object of a scene drawn see-through over the picture
// with one texture for all its faces, no lighting and no depth test, at an
// opacity that fades in over a time window, added to the picture or blended
// over it.
#pragma once

#include "script/procedures.h"

struct Show;

struct SceneObject;

// The opacity at show time `t` of a fade-in from `start` to `end` (all in
// hundredths of a second): 0 at `start`, 1 at `end`, linear between and
// clamped to [0, 1] outside. With `end` equal to `start` it is 0 before
// `start` and 1 from `start` on.
float GlenzOpacity(double t, float start, float end);

// Draws `object` with the texture table entry `texture` bound once for every
// material group, placed as a shadow caster is (without the rotation point)
// and only when its box passes the frustum test. The caller sets the blend
// and colour.
void DrawGlenzObject(Show& show, const SceneObject& object, int texture);

// (scene, object, texture, start, end, additive) Lighting, depth test and
// alpha test off, depth buffer cleared, blending on with colour (1, 1, 1,
// opacity) and (SRC_ALPHA, ONE) when additive is not 0, else (SRC_ALPHA,
// ONE_MINUS_SRC_ALPHA); then the object, then blending off. The depth and
// alpha tests stay off. A scene, object or texture number naming nothing
// draws nothing, with a log line, the state changes still made.
void* ProcSceneRenderObjGlenz(ProcContext& ctx, ParamBlock* params);
