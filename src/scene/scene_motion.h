// Scene motion: a loaded scene posed at a 3DS frame. Posing writes into the
// scene's own records — camera origin, roll, field of view and target, the
// camera's frame and view matrix, omni light positions, object positions and
// rotations — from the tracks the keyframer gave them; whatever has no track
// keeps the value it holds (as loaded, or as a set-up procedure left it). A
// pose stays until the next one, so readers (drawing, the scene tool) take it
// from the records.
//
// The frame is any float: fractions interpolate, and before the first or
// after the last key a track gives what its loop mode says (anim/keytracks.h).
// Posing changes nothing but the poses and the tracks' search hints, so the
// same frame always gives the same pose.
//
// The camera frame: the scene is z-up. A camera looks along `direction`
// (target − origin, unit length); `right` is horizontal and `up` is the part
// of world z across the direction, both then turned by the camera's roll (a
// positive roll turns the picture counter-clockwise). `viewMatrix` is the
// look-at matrix of that frame: eye x = right, eye y = up, looking down eye
// −z. A camera looking straight up or down takes world x as its unrolled
// right.
// A camera whose target is its origin has no direction: it keeps the frame it
// had (moved to its current origin), or, if it never had one, looks along +y
// with z up; either way with one log line.
//
// Procedures: SceneMotion poses a scene at the frame of the show time;
// SceneLightAmbient sets a light's ambient colour. A scene, camera or light
// number that names nothing makes the call change nothing and log a line.
#pragma once

#include "script/procedures.h"

struct Scene;
struct SceneCamera;

// One camera's tracks at `frame`: origin, roll, fov and target from the
// tracks it has. Its frame and view matrix are not touched.
void PoseCamera(SceneCamera& camera, float frame);

// One camera at `frame`: PoseCamera, then its frame vectors (direction, up,
// right and the working copies) and view matrix rebuilt from the pose, also
// when it has no tracks.
void EvaluateCamera(SceneCamera& camera, float frame);

// Every omni light's position and every object's position and rotation at
// `frame`, in record order; the cameras are left alone.
void PoseLightsAndObjects(Scene& scene, float frame);

// The scene as SceneMotion poses it: `camera`, one of the scene's,
// evaluated, then the lights and objects. Other cameras keep their last pose.
void PoseScene(Scene& scene, SceneCamera& camera, float frame);

// The whole scene at `frame`: every camera evaluated, then the lights and
// objects.
void PoseScene(Scene& scene, float frame);

// The scene numbered by parameter 0 (SceneParam) and its camera numbered by
// parameter `slot`; both null, with a log line naming the procedure, when
// either is missing.
struct SceneCameraParams {
    Scene* scene = nullptr;
    SceneCamera* camera = nullptr;
};
SceneCameraParams ReadSceneCameraParams(ProcContext& ctx, ParamBlock* params, int slot, const char* procedure);

// The camera alone of ReadSceneCameraParams.
SceneCamera* CameraParam(ProcContext& ctx, ParamBlock* params, int slot, const char* procedure);

// (scene, unused, unused, camera, first frame F0, last frame F1, start time
// T0, end time T1) poses the scene with that camera at the frame that the
// show time reaches when F0..F1 runs over T0..T1 (hundredths of a second),
// extrapolated outside it. With T1 = T0: F0 before T0, F1 from T0 on.
void* ProcSceneMotion(ProcContext& ctx, ParamBlock* params);

// (scene, light, r, g, b, a) the light's ambient colour, the four parameter
// cells copied bit for bit.
void* ProcSceneLightAmbient(ProcContext& ctx, ParamBlock* params);
