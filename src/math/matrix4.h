// Matrix4: a 4x4 float matrix stored column-major, exactly as glLoadMatrixf
// and glMultMatrixf take it: element (row r, column c) is m[4c + r], so
// m[12..14] hold the translation. Column vectors multiply on the right, and
// Multiply(a, b) applies b first.
#pragma once

#include "math/vector3.h"

struct Matrix4 {
    float m[16] = {};

    // All sixteen elements 0 (also what construction gives).
    void Zero();
    // Ones on the diagonal, zeros elsewhere.
    void Identity();
    // Takes sixteen floats in storage order.
    void CopyFrom(const float* values);
    // m = other; returns a copy.
    Matrix4 Assign(const Matrix4& other);
    // Row i (0 to 2) of the upper 3x3 block = v; the fourth column stays.
    void SetRow(const Vector3& v, int i);
    // Exchanges (r, c) and (c, r) in place.
    void Transpose();
    Matrix4 Transposed() const;
};

inline Matrix4 IdentityMatrix()
{
    Matrix4 identity;
    identity.Identity();
    return identity;
}

// The product a·b, accumulated in float in the order GL uses, so it equals
// loading a into GL and multiplying by b with glMultMatrixf.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);

// (x, y, z, w) = m·(x, y, z, w). All four inputs are read before any is
// written, so they may be the same variables the caller reads back.
void Transform(const Matrix4& m, float& x, float& y, float& z, float& w);
