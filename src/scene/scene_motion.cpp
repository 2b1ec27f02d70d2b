// Posing a scene from its key tracks, the camera frame and view matrix, and
// the procedures that pose a scene at the show time and set a light's
// ambient colour.
#include "scene/scene_motion.h"

#include "common/log.h"
#include "scene/scene.h"
#include "scene/scene_params.h"
#include "script/show.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace {

// The unrolled right and up of a camera looking along unit `direction` where
// the general formula gives a zero vector: straight up or down (world z has
// no part across the direction), or a direction so short that its products
// vanish in float.
void VerticalFrame(const Vector3& direction, Vector3& right, Vector3& up)
{
    right.Set(direction.y, -direction.x, 0.0);
    right.Normalize();
    if (Length(right) == 0.0) right.Set(1.0, 0.0, 0.0);
    up = Cross(Scale(direction, -1.0), right);
}

// The look-at matrix of the camera's stored frame at its origin.
void SetViewMatrix(SceneCamera& camera)
{
    const Vector3& r = camera.right;
    const Vector3& u = camera.up;
    const Vector3& d = camera.direction;
    const Vector3& o = camera.origin;
    const float m[16] = {r.x, u.x, -d.x, 0.0f,
                         r.y, u.y, -d.y, 0.0f,
                         r.z, u.z, -d.z, 0.0f,
                         -Dot(o, r), -Dot(o, u), Dot(o, d), 1.0f};
    camera.viewMatrix.CopyFrom(m);
}

// The camera whose target is its origin: no direction to look along.
void KeepCameraFrame(SceneCamera& camera)
{
    if (Length(camera.direction) == 0.0) {
        Log() << "Camera " << camera.name << " : target equals origin, looking along +y\n";
        camera.direction.Set(0.0, 1.0, 0.0);
        camera.right.Set(1.0, 0.0, 0.0);
        camera.up.Set(0.0, 0.0, 1.0);
        camera.workDirection = camera.direction;
        camera.workRight = camera.right;
        camera.workUp = camera.up;
    } else {
        Log() << "Camera " << camera.name << " : target equals origin, the last view is kept\n";
    }
    SetViewMatrix(camera);
}

// The camera's frame and view matrix from its origin, target and roll.
void SetCameraFrame(SceneCamera& camera)
{
    Vector3 d = Subtract(camera.target, camera.origin);
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) {
        KeepCameraFrame(camera);
        return;
    }
    // Right is horizontal, up is world z with its part along d taken away
    // (both scaled by the horizontal length of d until normalised).
    Vector3 right, up;
    right.Set(d.y, -d.x, 0.0);
    up.Set(-double(d.x) * d.z, -double(d.y) * d.z, double(d.x) * d.x + double(d.y) * d.y);
    d.Normalize();
    right.Normalize();
    up.Normalize();
    if (Length(right) == 0.0 || Length(up) == 0.0) VerticalFrame(d, right, up);

    // Negated, so that a positive roll turns the picture counter-clockwise.
    const double angle = camera.roll * -std::numbers::pi / 180.0;
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    camera.workRight.Set(c * right.x + s * up.x, c * right.y + s * up.y, c * right.z + s * up.z);
    camera.workUp.Set(-s * right.x + c * up.x, -s * right.y + c * up.y, -s * right.z + c * up.z);
    camera.workDirection = d;
    camera.direction = d;
    camera.up = camera.workUp;
    camera.right = camera.workRight;
    SetViewMatrix(camera);
}

// The 3DS frame at show time `t` of a call that runs frames f0..f1 over show
// times t0..t1: the differences are taken as floats, as the show format does.
float MotionFrame(double t, std::int32_t f0, std::int32_t f1, std::int32_t t0, std::int32_t t1)
{
    // A window of no length would divide by zero: the call jumps from its
    // first frame to its last at t0.
    if (t1 == t0) return static_cast<float>(t < t0 ? f0 : f1);
    const float frames = static_cast<float>(std::int64_t{f1} - f0);
    const float times = static_cast<float>(std::int64_t{t1} - t0);
    return static_cast<float>(f0 + (t - t0) * frames / times);
}

}  // namespace

void PoseCamera(SceneCamera& camera, float frame)
{
    if (camera.originTrack) camera.origin = camera.originTrack->Evaluate(frame);
    if (camera.rollTrack) camera.roll = camera.rollTrack->Evaluate(frame);
    if (camera.fovTrack) camera.fov = camera.fovTrack->Evaluate(frame);
    if (camera.targetTrack) camera.target = camera.targetTrack->Evaluate(frame);
}

void EvaluateCamera(SceneCamera& camera, float frame)
{
    PoseCamera(camera, frame);
    SetCameraFrame(camera);
}

void PoseLightsAndObjects(Scene& scene, float frame)
{
    for (OmniLight& light : scene.lights)
        if (light.positionTrack) light.position = light.positionTrack->Evaluate(frame);
    for (SceneObject& object : scene.objects) {
        if (object.positionTrack) object.position = object.positionTrack->Evaluate(frame);
        if (object.rotationTrack) object.rotationTrack->Evaluate(frame, object.rotation);
    }
}

void PoseScene(Scene& scene, SceneCamera& camera, float frame)
{
    EvaluateCamera(camera, frame);
    PoseLightsAndObjects(scene, frame);
}

void PoseScene(Scene& scene, float frame)
{
    for (SceneCamera& camera : scene.cameras) EvaluateCamera(camera, frame);
    PoseLightsAndObjects(scene, frame);
}

SceneCameraParams ReadSceneCameraParams(ProcContext& ctx, ParamBlock* p, int slot, const char* procedure)
{
    Scene* scene = SceneParam(ctx, p, procedure);
    if (!scene) return {};
    const std::int32_t number = IntParam(p, slot);
    if (number < 0 || static_cast<std::size_t>(number) >= scene->cameras.size()) {
        Log() << "ERROR : " << procedure << ": scene " << IntParam(p, 0) << " has no camera " << number << "\n";
        return {};
    }
    return {scene, &scene->cameras[static_cast<std::size_t>(number)]};
}

SceneCamera* CameraParam(ProcContext& ctx, ParamBlock* p, int slot, const char* procedure)
{
    return ReadSceneCameraParams(ctx, p, slot, procedure).camera;
}

void* ProcSceneMotion(ProcContext& ctx, ParamBlock* p)
{
    const auto [scene, camera] = ReadSceneCameraParams(ctx, p, 3, "SceneMotion");
    if (!camera) return nullptr;
    const float frame = MotionFrame(ctx.time, IntParam(p, 4), IntParam(p, 5), IntParam(p, 6), IntParam(p, 7));
    PoseScene(*scene, *camera, frame);
    return nullptr;
}

void* ProcSceneLightAmbient(ProcContext& ctx, ParamBlock* p)
{
    Scene* scene = SceneParam(ctx, p, "SceneLightAmbient");
    if (!scene) return nullptr;
    const std::int32_t number = IntParam(p, 1);
    if (number < 0 || static_cast<std::size_t>(number) >= scene->lights.size()) {
        Log() << "ERROR : SceneLightAmbient: scene " << IntParam(p, 0) << " has no light " << number << "\n";
        return nullptr;
    }
    // Copied as bits, not read as floats: a script may pass any 32-bit cell.
    std::array<float, 4>& ambient = scene->lights[static_cast<std::size_t>(number)].ambient;
    for (std::size_t i = 0; i < ambient.size(); ++i) std::memcpy(&ambient[i], (*p)[2 + i], sizeof(float));
    return nullptr;
}
