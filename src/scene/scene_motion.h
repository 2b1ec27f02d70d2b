// Scene motion: a loaded scene posed at a 3DS frame. Posing writes into the
// scene's own records — camera origin, roll, field of view and target, omni
// light positions, object positions and rotations — from the tracks the
// keyframer gave them; whatever has no track keeps the value it holds (as
// loaded, or as a set-up procedure left it). A pose stays until the next one,
// so readers (drawing, the scene tool) take it from the records.
//
// The frame is any float: fractions interpolate, and before the first or
// after the last key a track gives what its loop mode says (anim/keytracks.h).
// Posing changes nothing but the poses and the tracks' search hints, so the
// same frame always gives the same pose.
#pragma once

struct Scene;
struct SceneCamera;

// One camera at `frame`: origin, roll, fov and target from the tracks it has.
void PoseCamera(SceneCamera& camera, float frame);

// Every omni light's position and every object's position and rotation at
// `frame`, in record order; the cameras are left alone.
void PoseLightsAndObjects(Scene& scene, float frame);

// The whole scene at `frame`: every camera, then the lights and objects.
void PoseScene(Scene& scene, float frame);
