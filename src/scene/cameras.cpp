// The camera projections: SetCamView, ResetCam and Nadhlad.
#include "scene/cameras.h"

#include "gl/gl.h"
#include "scene/scene.h"
#include "scene/scene_motion.h"
#include "script/show.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// Fixed whatever the window: the show is framed for 4:3.
constexpr double kCameraAspect = 1.3333333333333333;
// The near planes are single-precision values handed over as doubles.
constexpr double kCameraNear = 0.001f;
constexpr double kDefaultNear = 0.01f;
constexpr double kFar = 100.0;

// The part of the push done at show time `t`: 0 at t0 to 1 at t1 along a
// half sine.
double NadhladEase(double t, std::int32_t t0, std::int32_t t1)
{
    // A window of no length would divide by zero: the push is all at t0.
    if (t1 == t0) return t < t0 ? 0.0 : 1.0;
    const double c = (t - t0) / (double(t1) - t0);
    return (std::sin((c - 0.5) * std::numbers::pi) + 1.0) / 2.0;
}

}  // namespace

void ApplyCameraProjection(const SceneCamera& camera)
{
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Perspective(camera.fov * 0.75, kCameraAspect, kCameraNear, kFar);
    gl::MultMatrixf(camera.viewMatrix.m);
}

void* ProcSetCamView(ProcContext& ctx, ParamBlock* p)
{
    if (const SceneCamera* camera = CameraParam(ctx, p, 1, "SetCamView")) ApplyCameraProjection(*camera);
    return nullptr;
}

void* ProcResetCam(ProcContext&, ParamBlock*)
{
    // The window layer sets the viewport to the window and nothing changes it
    // for good, so it gives the window's size here.
    GLint viewport[4] = {};
    gl::GetIntegerv(GL_VIEWPORT, viewport);
    const GLint height = viewport[3] == 0 ? 1 : viewport[3];
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Perspective(45.0, static_cast<GLfloat>(viewport[2]) / static_cast<GLfloat>(height), kDefaultNear, kFar);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    return nullptr;
}

void* ProcNadhlad(ProcContext& ctx, ParamBlock* p)
{
    const SceneCamera* camera = CameraParam(ctx, p, 1, "Nadhlad");
    if (!camera) return nullptr;
    const double shift = IntParam(p, 2) / 1000.0 * NadhladEase(ctx.time, IntParam(p, 3), IntParam(p, 4));
    Vector3 way = Subtract(Subtract(camera->target, camera->origin), Scale(camera->right, IntParam(p, 5) / 100.0));
    way.Normalize();
    // Applied after the view matrix: the world moves by shift x way.
    gl::MatrixMode(GL_PROJECTION);
    gl::Translated(shift * way.x, shift * way.y, shift * way.z);
    gl::MatrixMode(GL_MODELVIEW);
    return nullptr;
}
