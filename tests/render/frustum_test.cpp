#include "gl/gl.h"
#include "render/frustum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/gl_context.h"

namespace {

struct TestVertex {
    float u, v;
    Vector3 normal;
    Vector3 position;
};

TEST(BuildBoundingBox, SpansAllPositionsAndNeedsAVertex)
{
    const TestVertex vertices[] = {
        {0, 0, {}, {1, -2, 3}},
        {0, 0, {}, {-4, 5, 0}},
        {0, 0, {}, {2, 0, -6}},
    };
    const auto box = BuildBoundingBox(3, vertices);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->minX, -4);
    EXPECT_EQ(box->minY, -2);
    EXPECT_EQ(box->minZ, -6);
    EXPECT_EQ(box->maxX, 2);
    EXPECT_EQ(box->maxY, 5);
    EXPECT_EQ(box->maxZ, 3);

    const auto single = BuildBoundingBox(1, vertices);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->minX, single->maxX);
    EXPECT_FALSE(BuildBoundingBox(0, vertices));
}

TEST(ClipOutcode, OneBitPerPlane)
{
    EXPECT_EQ(ClipOutcode(0, 0, 0, 1), 0);
    EXPECT_EQ(ClipOutcode(1, -1, 1, 1), 0);  // on the planes is inside
    EXPECT_EQ(ClipOutcode(2, 0, 0, 1), 1);
    EXPECT_EQ(ClipOutcode(-2, 0, 0, 1), 2);
    EXPECT_EQ(ClipOutcode(0, 2, 0, 1), 4);
    EXPECT_EQ(ClipOutcode(0, -2, 0, 1), 8);
    EXPECT_EQ(ClipOutcode(0, 0, 2, 1), 16);
    EXPECT_EQ(ClipOutcode(0, 0, -2, 1), 32);
    // Behind the eye W is negative and a point can fail both planes of a pair.
    EXPECT_EQ(ClipOutcode(0, 0, 0, -1), 1 | 2 | 4 | 8 | 16 | 32);
}

// The camera of these cases: 60° field of view, aspect 1, near 1, far 100,
// at (0, 0, 5) looking at the origin. At the origin the view is 5·tan 30°
// ≈ 2.89 wide to each side.
struct BoxCase {
    const char* name;
    BoundingBox box;
    bool visible;
};
const BoxCase kCameraCases[] = {
    {"inside", {-1, -1, -1, 1, 1, 1}, true},
    {"left of the view", {-50, -1, -1, -40, 1, 1}, false},
    {"straddling the left plane", {-10, -1, -1, -2, 1, 1}, true},
    {"partly left and partly above", {-10, 0, -1, 0, 10, 1}, true},
    {"above the view", {-1, 20, -1, 1, 30, 1}, false},
    {"behind the camera", {-1, -1, 8, 1, 1, 12}, false},
    {"wide and behind the camera", {-100, -100, 8, 100, 100, 12}, false},
    {"closer than the near plane", {-0.1f, -0.1f, 4.2f, 0.1f, 0.1f, 4.8f}, false},
    {"through the camera plane", {-0.1f, -0.1f, 3, 0.1f, 0.1f, 7}, true},
    {"beyond the far plane", {-1, -1, -200, 1, 1, -150}, false},
    {"a point in view", {0.5f, 0.5f, 0, 0.5f, 0.5f, 0}, true},
    {"a point just left of the view", {-3, 0, 0, -3, 0, 0}, false},
};

// gluPerspective and gluLookAt written out, for the same camera.
Matrix4 HandPerspective(float fovDegrees, float aspect, float zNear, float zFar)
{
    const float f = 1.0f / std::tan(fovDegrees * std::numbers::pi_v<float> / 360.0f);
    Matrix4 m;
    m.m[0] = f / aspect;
    m.m[5] = f;
    m.m[10] = (zFar + zNear) / (zNear - zFar);
    m.m[11] = -1;
    m.m[14] = 2 * zFar * zNear / (zNear - zFar);
    return m;
}

Matrix4 HandLookAlongMinusZ(float eyeZ)
{
    Matrix4 m;
    m.Identity();
    m.m[14] = -eyeZ;
    return m;
}

TEST(IsBoxVisible, CameraCasesWithGluMatricesInAGLContext)
{
    TestGLContext gl;
    REQUIRE_GL(gl);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Perspective(60, 1, 1, 100);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    gl::LookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
    for (const BoxCase& c : kCameraCases) EXPECT_EQ(IsBoxVisible(c.box), c.visible) << c.name;
}

TEST(IsBoxVisible, CameraCasesWithHandBuiltMatrices)
{
    const Matrix4 projection = HandPerspective(60, 1, 1, 100);
    const Matrix4 modelview = HandLookAlongMinusZ(5);
    for (const BoxCase& c : kCameraCases)
        EXPECT_EQ(IsBoxInClipVolume(projection, modelview, c.box), c.visible) << c.name;
}

TEST(IsBoxVisible, ModelviewPlacesTheBox)
{
    TestGLContext gl;
    REQUIRE_GL(gl);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Perspective(60, 1, 1, 100);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    gl::LookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
    const BoundingBox box{-1, -1, -1, 1, 1, 1};
    gl::Translatef(-45, 0, 0);  // the object placed far to the left
    EXPECT_FALSE(IsBoxVisible(box));
    gl::Translatef(45, 0, 0);
    EXPECT_TRUE(IsBoxVisible(box));
}

TEST(IsBoxVisible, RejectsOnlyWhenOnePlaneHasAllCorners)
{
    // Identity projection, modelview turning 45° about z: the clip volume is
    // the unit cube seen diagonally. This box lies wholly outside beyond the
    // cube's corner, but some corners fail only the right plane and others
    // only the top one, so the conservative test keeps it.
    Matrix4 projection;
    projection.Identity();
    Matrix4 rotate;
    rotate.Identity();
    const float c = std::sqrt(0.5f);
    rotate.m[0] = c;
    rotate.m[1] = c;
    rotate.m[4] = -c;
    rotate.m[5] = c;
    EXPECT_TRUE(IsBoxInClipVolume(projection, rotate, BoundingBox{1.5f, -0.5f, -0.1f, 2, 0.5f, 0.1f}));
    // Further out every corner fails the right plane.
    EXPECT_FALSE(IsBoxInClipVolume(projection, rotate, BoundingBox{3, -0.5f, -0.1f, 4, 0.5f, 0.1f}));
}

}  // namespace
