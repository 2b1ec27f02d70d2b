// Volumetric light: a scene's silhouette drawn as a mask, white where the
// scene is absent and black where it stands, inside a band that leaves 200
// pixels at the left and the right black; the mask is copied into the
// screen copy (fx/motion_blur.h) and twenty ever larger, faint copies of it
// are piled on top, which smears the bright parts upwards and outwards into
// rays.
//
// The mask replaces the frame's colours, so Volumetric comes first in a
// frame, after Clear. Its scene pass depth-tests against the depth buffer as
// it stands: a scene drawn earlier in the same frame hides the mask. The
// layers are blended at alpha 0.1 and the alpha test is left as it stands:
// with the start-up test (only alpha exactly 1 passes) they are dropped, so
// a script switches it off first (the screen planes do). A window no wider
// than 400 pixels has no band.
#pragma once

#include "script/procedures.h"

struct Scene;
struct SceneCamera;
struct ScreenCopy;
struct Show;

// Clears the colour buffer to transparent black, draws the scene lit with
// `camera`'s sets into the alpha channel alone (under the projection as it
// stands), then lays the white band through destination alpha. Leaves the
// clear colour transparent black, blending on, the depth test, lighting and
// 2D texturing off.
void DrawVolumeMask(Show& show, const Scene& scene, const SceneCamera& camera);

// Twenty quads of the screen copy at alpha 0.1, layer i stretched by 5i
// pixels to the left, right and top and i pixels at the bottom. Leaves
// blending on (source alpha, one minus source alpha), the depth test and
// face culling off, 2D texturing on with the copy bound.
void DrawZoomLayers(const ScreenCopy& copy);

// (scene, camera) — DrawVolumeMask, GrabScreen, DrawZoomLayers. Skipped with
// a log line before InitMotionBlur, or when the scene or the camera number
// names nothing.
void* ProcVolumetric(ProcContext& ctx, ParamBlock* params);
