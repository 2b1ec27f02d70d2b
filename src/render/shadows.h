// Stencil shadows: after a scene is drawn lit, the regions in the shadow of
// its first omni light are darkened. Each caster's silhouette edges, as seen
// from the light, are extruded away from it into quads that reach
// kShadowReach scene units past the edge (no caps: shadows end there). The
// quads go into the stencil buffer only, counted where they pass the depth
// test against the drawn scene (front faces increment, back faces
// decrement); a translucent black quad over the whole view then darkens
// every pixel whose count is not zero.
//
// The casters are the objects of the camera's shadow set or, without one,
// the objects whose castsShadow flag is set. The stencil buffer is not
// cleared here: the script clears it before the scene is drawn.
#pragma once

#include "math/vector3.h"

struct Show;

struct Scene;
struct SceneCamera;
struct SceneObject;

// How far past its silhouette edge a shadow volume reaches, in scene units.
inline constexpr float kShadowReach = 5.0f;

// The light position `light` (world coordinates) in the drawing coordinates
// of `object`'s vertices: unchanged for an object without a position track,
// else moved by the inverse of its caster placement (exact when its local
// system is orthonormal). Uses the modelview stack, which it leaves as it
// found it; the modelview must be the current matrix.
Vector3 LightToObject(const SceneObject& object, const Vector3& light);

// Sets each face's facing flag (`lit`): 1 when `light` (drawing coordinates)
// lies on or in front of the face's plane, else 0.
void MarkFacing(const SceneObject& object, const Vector3& light);

// Draws the extruded silhouette of `object` from `light` (drawing
// coordinates) under its caster placement: every side of a facing face whose
// neighbour is not facing, or that has no neighbour, as one four-vertex
// triangle strip. The facing flags must be marked. Returns the number of
// silhouette edges drawn.
int DrawShadowVolume(const SceneObject& object, const Vector3& light);

// The whole pass for `camera`. Every GL state it changes is restored by an
// attribute pop, except the matrix mode, left at the modelview. A scene
// without omni lights, or a camera whose shadow set is not made, gets no
// pass and one log line.
void DrawShadows(Show& show, const Scene& scene, const SceneCamera& camera);
