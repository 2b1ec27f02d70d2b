// The placement the processor computes (for the lightmap baker) against the
// one the renderer builds on GL's modelview stack, for objects posed every
// way a scene poses them.
#include "gl/gl.h"
#include "scene/object_placement.h"

#include "render/scene_renderer.h"
#include "scene/scene.h"
#include "support/gl_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Both paths get the same object and must agree on all 16 elements within 1e-5. GL's matrix is
// read right after PlaceObject and popped only when PlaceObject reports a push, so each case
// starts from the same stack.
TEST(ObjectPlacement, EqualsTheModelviewTheRendererBuilds)
{
    TestGLContext gl;
    REQUIRE_GL(gl);
    struct Case {
        const char* name;
        bool positionTrack, rotationTrack;
        AxisAngle rotation;
        float turn;
        bool throughRotationPoint;
    } cases[] = {
        {"no tracks", false, false, {0, 0, 1, 30}, 1.0f, true},
        {"a rotation track alone does not place", false, true, {0, 0, 1, 30}, 1.0f, true},
        {"a position track", true, false, {0, 0, 1, 30}, 1.0f, true},
        {"both tracks", true, true, {0.3f, -0.5f, 0.8f, 71}, 1.0f, true},
        {"an axis not of unit length", true, true, {0, 0, 4, -120}, 1.0f, true},
        {"half a turn", true, true, {1, 1, 0, 90}, 0.5f, true},
        {"without the rotation point", true, true, {1, 0, 0, 45}, 1.0f, false},
        {"an axis of no length", true, true, {0, 0, 0, 45}, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject object;
        object.origin = Vector3{1.5f, -2.0f, 0.25f};
        object.position = Vector3{-0.5f, 3.0f, 2.0f};
        object.rotationPoint = Vector3{0.2f, 0.1f, -0.4f};
        object.rotation = c.rotation;
        // A quarter turn about z with the third row scaled by 1.5 makes a row/column mix-up
        // between the two paths show.
        object.localSystem.Identity();
        object.localSystem.SetRow(Vector3{0, 1, 0}, 0);
        object.localSystem.SetRow(Vector3{-1, 0, 0}, 1);
        object.localSystem.SetRow(Vector3{0, 0, 1.5f}, 2);
        if (c.positionTrack) object.positionTrack = std::make_unique<VectorTrack>();
        if (c.rotationTrack) object.rotationTrack = std::make_unique<RotationTrack>();

        gl::MatrixMode(GL_MODELVIEW);
        // Starting from identity makes the read matrix the placement alone.
        gl::LoadIdentity();
        const bool pushed = PlaceObject(object, c.turn, c.throughRotationPoint);
        GLfloat drawn[16];
        gl::GetFloatv(GL_MODELVIEW_MATRIX, drawn);
        if (pushed) gl::PopMatrix();

        const Matrix4 computed = ObjectPlacement(object, c.turn, c.throughRotationPoint);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(computed.m[i], drawn[i], 1e-5) << "element " << i;
    }
}

// Heights inside the band around the rule value (11.99 to 12.18) give half a turn; those just
// outside it and zero give a full turn.
TEST(ObjectPlacement, TheLightMapModesTurnHalfwayAtTheRuleHeight)
{
    struct Case {
        float originZ;
        float turn;
    } cases[] = {{12.087299f, 0.5f}, {11.99f, 0.5f}, {12.18f, 0.5f}, {12.2f, 1.0f}, {11.98f, 1.0f}, {0.0f, 1.0f}};
    for (const Case& c : cases) {
        SceneObject object;
        object.origin.z = c.originZ;
        EXPECT_EQ(LightMapTurn(object), c.turn) << "origin z " << c.originZ;
    }
}

}  // namespace
