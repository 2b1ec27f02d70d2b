/*
 * Checks Vector3's arithmetic. In-place Normalize leaves zero-length and NaN-length vectors as
 * they were, while the value form Normalized divides anyway. The free functions and the in-place
 * members give the same results, and Dot sums in double.
 */
#include "math/vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void ExpectVector(const Vector3& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST(Vector3, NormalizeScalesToUnitAndLeavesZeroAndNaNLengthsAlone)
{
    Vector3 v{3, 0, 4};
    // A 3-4-5 triangle: the length is 5, so (3, 0, 4) becomes (0.6, 0, 0.8) both in the result and
    // in v itself.
    ExpectVector(v.Normalize(), 0.6f, 0, 0.8f);
    ExpectVector(v, 0.6f, 0, 0.8f);

    Vector3 zero{0, 0, 0};
    ExpectVector(zero.Normalize(), 0, 0, 0);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    Vector3 bad{nan, 1, 2};
    // A NaN length must leave y and z as they were rather than making them NaN too.
    bad.Normalize();
    EXPECT_TRUE(std::isnan(bad.x));
    EXPECT_EQ(bad.y, 1);
    EXPECT_EQ(bad.z, 2);

    // The value form has no zero check.
    const Vector3 inf = Normalized(Vector3{0, 0, 0});
    // Dividing by a zero length leaves x non-finite.
    EXPECT_FALSE(std::isfinite(inf.x));
}

TEST(Vector3, Operations)
{
    ExpectVector(Cross(Vector3{1, 0, 0}, Vector3{0, 1, 0}), 0, 0, 1);
    ExpectVector(Cross(Vector3{0, 1, 0}, Vector3{1, 0, 0}), 0, 0, -1);
    ExpectVector(Add(Vector3{1, 2, 3}, Vector3{4, 5, 6}), 5, 7, 9);
    ExpectVector(Subtract(Vector3{1, 2, 3}, Vector3{4, 5, 6}), -3, -3, -3);
    ExpectVector(Scale(Vector3{1, 2, 3}, 2), 2, 4, 6);
    ExpectVector(Divide(Vector3{1, 2, 3}, 2), 0.5f, 1, 1.5f);
    EXPECT_FLOAT_EQ(Dot(Vector3{1, 2, 3}, Vector3{4, 5, 6}), 32);
    // 4 + 9 + 36 = 49, so the length is exactly 7.
    EXPECT_DOUBLE_EQ(Length(Vector3{2, 3, 6}), 7);

    // The in-place forms change the vector and return what it became.
    Vector3 v{1, 2, 3};
    ExpectVector(v.Scale(3), 3, 6, 9);
    ExpectVector(v, 3, 6, 9);
    ExpectVector(v.Divide(3), 1, 2, 3);
    ExpectVector(v.Set(7, 8, 9), 7, 8, 9);
}

TEST(Vector3, DotIsComputedInDouble)
{
    // In float, 1e8 + 1 - 1e8 loses the 1; summed in double it survives.
    EXPECT_EQ(Dot(Vector3{1e8f, 1, -1e8f}, Vector3{1, 1, 1}), 1.0f);
}

}  // namespace
