// The scene renderer: a posed scene drawn at once with OpenGL 1.x, in one of
// two modes.
//
//   lit mode        each material group's base texture from its prepared
//                   triangle array (one vertex-array call per group), lit by
//                   the scene's omni lights through GL lighting;
//   light-map mode  the base texture on texture unit 0 times the face's
//                   pre-computed lightmap on unit 1, or the base texture
//                   times the face's flat colour for a face without a
//                   lightmap; no GL lighting. Faces are drawn in order, each
//                   run of consecutive faces of a group sharing both
//                   textures with one vertex-array call
//                   (render/light_map_batches.h), giving the pixels of
//                   drawing them one by one.
//
// The camera's view is already on the projection matrix (SetCamView); the
// scene functions load an identity modelview, and every object with a
// position track pushes its own placement onto it. Each object is drawn only
// when its bounding box passes the frustum test (render/frustum.h) under
// that placement.
//
// Without a visibility set the opaque objects are drawn first, then the
// transparent ones blended with whatever blend function an earlier procedure
// chose, without depth writes and without culling. A camera with a visible
// set draws only the set's objects, in set order, in one unblended pass.
//
// GL state relied on from start-up and not set here: alpha test GL_EQUAL 1
// (only opaque fragments are drawn), the letterbox scissor, texture
// environment GL_MODULATE on unit 0. State left behind for the next
// procedure, as the script's order expects: depth test on; lighting on after
// the lit mode, off after the light-map modes; texture unit 0 active, and
// after a lightmapped face 2D texturing off on both units; no client array
// left enabled by the light-map modes, client texture unit 0 active.
//
// Left out, with one log line per scene: objects without mapping
// coordinates (the loader prepares no faces, vertices or bounds for them),
// and omni lights 8 and 9 (GL has eight lights).
#pragma once

#include "script/procedures.h"

#include <cstdint>

struct Show;

struct Scene;
struct SceneCamera;
struct SceneObject;

// GL lights 0 to 7 from the scene's first omni lights, in order: diffuse,
// ambient and position (x, y, z, 1), each light enabled, and lighting
// enabled. The modelview must be identity, so positions are in world
// coordinates. Lights above the scene's count keep what an earlier scene gave
// them. Sets no material, light model, specular or attenuation value.
void SetupLights(Show& show, const Scene& scene);

// The object `index` of the scene, or null when the number names none.
const SceneObject* SceneObjectAt(const Scene& scene, std::int32_t index);

// Objects without mapping coordinates have no prepared faces, vertices or
// bounds; objects without vertices have no bounds either.
bool HasPreparedMesh(const SceneObject& object);

// Puts an object with a position track at its pose (ObjectPlacement of
// scene/object_placement.h, built on GL's stack): pushes the modelview and
// loads T(position) · R(-turn · angle, axis) · T(rotationPoint) · localSystem
// · T(-origin), the middle three only with a rotation track; shadow casters
// and glenz objects stand without the T(rotationPoint) factor
// (`throughRotationPoint` false). Returns true when it pushed (the caller
// pops after drawing). Any other object is drawn under the modelview as it
// stands, its vertices being stored in world coordinates.
bool PlaceObject(const SceneObject& object, float turn = 1.0f, bool throughRotationPoint = true);

// Each material group's prepared triangle array, one vertex-array call each;
// with `bindMaterials` each group's material texture is bound first, else
// whatever texture is bound stays.
void DrawGroupArrays(Show& show, const SceneObject& object, bool bindMaterials);

// One object in the lit mode: placed, tested, then each material group with
// its material's texture bound.
void DrawLitObject(Show& show, const SceneObject& object);

// The lit mode (the body of SceneRender): smooth shading, depth test
// GL_LESS, 2D texturing, the scene's lights, culling, the objects for
// `camera`. `shadows` adds the stencil shadow pass (render/shadows.h) after
// the objects.
void DrawLitScene(Show& show, const Scene& scene, const SceneCamera& camera, bool shadows);

// One object in the light-map mode, its lightmap coordinates scaled by
// `scale` about their centre (0.5, 0.5). Switches face culling off. The
// object turns by LightMapTurn's share of its rotation track's angle
// (scene/object_placement.h: half of it at an origin z within 0.1 of
// 12.087299).
void DrawLightMapObject(Show& show, const SceneObject& object, float scale);

// The light-map mode's objects for `camera` (null: no visible set), lighting
// off. The caller has cleared and set the depth test.
void DrawLightMapScene(Show& show, const Scene& scene, const SceneCamera* camera, float scale);

// Script procedures. A scene or camera number that names nothing makes the
// call draw and change nothing, with a log line.
//
// (scene, unused, shadows, camera) DrawLitScene; clears nothing. Shadows is
// a byte: stencil shadows when the low byte of its cell is not 0.
void* ProcSceneRender(ProcContext& ctx, ParamBlock* params);
// (scene, unused, unused, camera, lightmap scale in thousandths) clears
// colour, depth (to 1) and stencil (to 0), depth test GL_LEQUAL, then the
// light-map mode.
void* ProcSceneRenderLightMap(ProcContext& ctx, ParamBlock* params);
// (scene [, unused, unused]) clears to opaque black, loads a fixed 45-degree
// 4:3 projection (near 0.1, far 100) times the two flight projections, poses
// the scene's lights and objects at frame 0 and draws it in the light-map
// mode with scale 1, without a visible set.
void* ProcSceneFlightLightMap(ProcContext& ctx, ParamBlock* params);
