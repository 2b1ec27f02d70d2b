/*
 * Checks Matrix4 against fixed numbers and against GL. A new matrix is all zeros, Identity sets
 * elements 0, 5, 10 and 15, and translation sits in elements 12 to 14, as in GL's column-major
 * layout. Multiply(a, b) must match loading a and multiplying by b on GL's modelview stack; that
 * comparison needs a test context and depends on REQUIRE_GL passing.
 */
#include "gl/gl.h"
#include "math/matrix4.h"

#include <gtest/gtest.h>

#include "support/gl_context.h"

namespace {

// CopyFrom gets only a start pointer, so every list passed here holds all sixteen elements.
Matrix4 FromValues(std::initializer_list<float> values)
{
    Matrix4 m;
    m.CopyFrom(values.begin());
    return m;
}

// kA is not symmetric and its values are exact in binary, so both a wrong transpose and a swapped
// product order show.
const Matrix4 kA = FromValues({0.5f, -1.25f, 2, 0.125f, 3, 0.75f, -0.5f, 1, 1.5f, 2.25f, -3, 0.25f, 4, -2, 1, 1});
// kB has values such as 0.3 and 1.1 that float cannot hold exactly, so products are compared with
// EXPECT_FLOAT_EQ.
const Matrix4 kB = FromValues({-1, 0.5f, 0.25f, 0, 2, 1.5f, -0.75f, 0.5f, 0.3f, -2.5f, 1.1f, 0, 7, 3, -5, 1});

TEST(Matrix4, ConstructionZeroAndIdentity)
{
    Matrix4 m;
    for (float v : m.m) EXPECT_EQ(v, 0);
    m.Identity();
    // i % 5 == 0 picks the diagonal of a 4 x 4 held in 16 floats: indices 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i % 5 == 0 ? 1 : 0) << i;
    m.Zero();
    for (float v : m.m) EXPECT_EQ(v, 0);
}

TEST(Matrix4, IdentityProductAndTranslation)
{
    Matrix4 id;
    id.Identity();
    const Matrix4 p = Multiply(id, kA);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.m[i], kA.m[i]);

    Matrix4 t;
    t.Identity();
    // With these elements the point (0, 0, 0, 1) must come out as (3, -4, 5, 1).
    t.m[12] = 3;
    t.m[13] = -4;
    t.m[14] = 5;
    float x = 0, y = 0, z = 0, w = 1;
    Transform(t, x, y, z, w);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -4);
    EXPECT_EQ(z, 5);
    EXPECT_EQ(w, 1);
}

TEST(Matrix4, TransformReadsAllInputsBeforeWriting)
{
    // A matrix that swaps x and y: written in place, a transform that wrote x
    // before reading it would give (y, y).
    Matrix4 swap;
    // Column-major: element 1 carries input x into output y, and element 4 carries input y into
    // output x.
    swap.m[1] = 1;
    swap.m[4] = 1;
    swap.m[10] = 1;
    swap.m[15] = 1;
    float x = 1, y = 2, z = 3, w = 1;
    Transform(swap, x, y, z, w);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(z, 3);
}

TEST(Matrix4, SetRowAndTranspose)
{
    Matrix4 m;
    m.Identity();
    m.m[13] = 9;
    // Row 1 is elements 1, 5, 9 and 13; SetRow writes only the first three.
    m.SetRow(Vector3{1, 2, 3}, 1);
    EXPECT_EQ(m.m[1], 1);
    EXPECT_EQ(m.m[5], 2);
    EXPECT_EQ(m.m[9], 3);
    EXPECT_EQ(m.m[13], 9);  // the fourth column stays

    const Matrix4 t = kA.Transposed();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t.m[4 * c + r], kA.m[4 * r + c]);
    Matrix4 u;
    // The matrix Assign returns must already hold the copy, and Transpose in place must then agree
    // with Transposed.
    EXPECT_EQ(u.Assign(kA).m[7], kA.m[7]);
    u.Transpose();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(u.m[i], t.m[i]);
}

TEST(Matrix4, MultiplyMatchesGLMultMatrix)
{
    TestGLContext gl;
    REQUIRE_GL(gl);
    // Both orders and a square, so Multiply with its operands swapped would fail.
    const Matrix4 pairs[][2] = {{kA, kB}, {kB, kA}, {kA, kA}};
    for (const auto& pair : pairs) {
        gl::MatrixMode(GL_MODELVIEW);
        // MultMatrixf multiplies the current matrix on the right, leaving pair[0] × pair[1], which
        // Multiply must reproduce.
        gl::LoadMatrixf(pair[0].m);
        gl::MultMatrixf(pair[1].m);
        Matrix4 fromGL;
        gl::GetFloatv(GL_MODELVIEW_MATRIX, fromGL.m);
        const Matrix4 ours = Multiply(pair[0], pair[1]);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(ours.m[i], fromGL.m[i]) << "element " << i;
    }
    // A GL error would mean a call above was refused and the comparison read a matrix GL never
    // set.
    ASSERT_EQ(gl::GetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
