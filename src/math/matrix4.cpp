// Matrix4 operations: direct formulas in GL's column-major layout.
#include "math/matrix4.h"

#include <algorithm>
#include <iterator>
#include <utility>

void Matrix4::Zero()
{
    // Every element is set, including the w row and column, so the result never depends on what
    // the matrix held before.
    std::fill(std::begin(m), std::end(m), 0.0f);
}

void Matrix4::Identity()
{
    Zero();
    // With element (r, c) at m[4c + r], the diagonal (r = c) is m[5r], which gives indices 0, 5,
    // 10 and 15.
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Matrix4::CopyFrom(const float* values)
{
    std::copy(values, values + 16, m);
}

Matrix4 Matrix4::Assign(const Matrix4& other)
{
    *this = other;
    return *this;
}

void Matrix4::SetRow(const Vector3& v, int i)
{
    // Row i spans columns 0 to 2 at m[i], m[i + 4] and m[i + 8]. For example, i = 1 writes m[1],
    // m[5] and m[9].
    m[i] = v.x;
    m[i + 4] = v.y;
    m[i + 8] = v.z;
}

void Matrix4::Transpose()
{
    // Only pairs with c > r are swapped, so each off-diagonal pair is exchanged exactly once.
    // Looping over all c would swap every pair back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) std::swap(m[4 * c + r], m[4 * r + c]);
}

Matrix4 Matrix4::Transposed() const
{
    Matrix4 result = *this;
    result.Transpose();
    return result;
}

Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 p;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // (r, c) = Σk a(r, k)·b(k, c), where a(r, k) is a.m[4k + r] and b(k, c) is b.m[4c +
            // k]. The k = 0 term starts the sum and k = 1..3 are added in that order.
            float sum = a.m[r] * b.m[4 * c];
            for (int k = 1; k < 4; ++k) sum += a.m[4 * k + r] * b.m[4 * c + k];
            p.m[4 * c + r] = sum;
        }
    }
    return p;
}

void Transform(const Matrix4& m, float& x, float& y, float& z, float& w)
{
    const float ix = x, iy = y, iz = z, iw = w;
    x = m.m[0] * ix + m.m[4] * iy + m.m[8] * iz + m.m[12] * iw;
    y = m.m[1] * ix + m.m[5] * iy + m.m[9] * iz + m.m[13] * iw;
    z = m.m[2] * ix + m.m[6] * iy + m.m[10] * iz + m.m[14] * iw;
    w = m.m[3] * ix + m.m[7] * iy + m.m[11] * iz + m.m[15] * iw;
}
