// Camera projections. The engine multiplies a scene camera's view matrix onto
// the GL projection matrix, so the modelview matrix holds only the placing of
// objects (identity for geometry stored in world coordinates) and lights are
// placed in world coordinates with an identity modelview.
//
//   SetCamView  the camera's perspective and view matrix, as last posed by
//               SceneMotion (scene_motion.h).
//   Nadhlad     after SetCamView in the same frame: an eased push of the view
//               along the camera's line of sight. SetCamView reloads the
//               projection every frame, so the push does not add up.
//   ResetCam    the window's default projection and an identity modelview.
//
// A scene or camera number that names nothing makes the call change nothing
// and log a line.
#pragma once

#include "script/procedures.h"

struct SceneCamera;

// Selects the projection matrix and leaves it selected: identity, a
// perspective of vertical angle fov x 0.75 degrees with aspect 4:3 whatever
// the window's shape, near plane 0.001 and far plane 100, times the camera's
// view matrix.
void ApplyCameraProjection(const SceneCamera& camera);

// (scene, camera) ApplyCameraProjection.
void* ProcSetCamView(ProcContext& ctx, ParamBlock* params);

// () The projection becomes a 45 degree perspective with the aspect of the
// viewport (the window's), near plane 0.01, far plane 100; the modelview is
// selected and made identity.
void* ProcResetCam(ProcContext& ctx, ParamBlock* params);

// (scene, camera, distance in thousandths, start time T0, end time T1, side
// in hundredths) moves the world by s along w: w = (target − origin) − side
// x right, normalised; s = distance eased by a half sine from 0 at T0 to the
// whole at T1 (the sine goes on outside the window). With T1 = T0: nothing
// before T0, the whole distance from T0 on. The modelview is left selected.
void* ProcNadhlad(ProcContext& ctx, ParamBlock* params);
