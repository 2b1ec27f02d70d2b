#include "anim/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectQuaternion(const Quaternion& q, float x, float y, float z, float w)
{
    EXPECT_NEAR(q.x, x, 1e-6);
    EXPECT_NEAR(q.y, y, 1e-6);
    EXPECT_NEAR(q.z, z, 1e-6);
    EXPECT_NEAR(q.w, w, 1e-6);
}

TEST(Quaternion, FromAxisAngleAndProduct)
{
    const Quaternion z90 = FromAxisAngle(kPi / 2, Vector3{0, 0, 1});
    const float h = std::sqrt(0.5f);
    ExpectQuaternion(z90, 0, 0, h, h);
    // The axis is not normalised.
    ExpectQuaternion(FromAxisAngle(kPi, Vector3{0, 2, 0}), 0, 2, 0, 0);
    ExpectQuaternion(Multiply(z90, z90), 0, 0, 1, 0);
    // i·j = k, j·i = -k.
    const Quaternion i{1, 0, 0, 0}, j{0, 1, 0, 0};
    ExpectQuaternion(Multiply(i, j), 0, 0, 1, 0);
    ExpectQuaternion(Multiply(j, i), 0, 0, -1, 0);
}

TEST(Quaternion, LengthOfZeroIsOne)
{
    EXPECT_EQ(Length(Quaternion{}), 1.0f);
    ExpectQuaternion(Normalized(Quaternion{}), 0, 0, 0, 0);
    ExpectQuaternion(Normalized(Quaternion{0, 3, 0, 4}), 0, 0.6f, 0, 0.8f);
}

TEST(Quaternion, ExpPure)
{
    ExpectQuaternion(ExpPure(Vector3{0, 0, kPi / 4}), 0, 0, std::sin(kPi / 4), std::cos(kPi / 4));
    // Small vectors (|sin n| < 0.001) keep their vector part as it is.
    ExpectQuaternion(ExpPure(Vector3{0.0005f, 0, 0}), 0.0005f, 0, 0, std::cos(0.0005f));
    ExpectQuaternion(ExpPure(Vector3{}), 0, 0, 0, 1);
}

TEST(Quaternion, SlerpHasNoSignFlip)
{
    const Quaternion a{0, 0, 0, 1};
    const Quaternion b = FromAxisAngle(kPi / 2, Vector3{0, 0, 1});
    const Quaternion half = Slerp(a, b, 0.5f);
    ExpectQuaternion(half, 0, 0, std::sin(kPi / 8), std::cos(kPi / 8));
    // -b is the same rotation, but the slerp takes the long way round to it:
    // half way is a turn of 135° the other way.
    const Quaternion longWay = Slerp(a, Negated(b), 0.5f);
    ExpectQuaternion(longWay, 0, 0, -std::sin(3 * kPi / 8), std::cos(3 * kPi / 8));
    // Equal inputs interpolate linearly (and stay normalised).
    ExpectQuaternion(Slerp(b, b, 0.3f), b.x, b.y, b.z, b.w);
}

TEST(Quaternion, ToAxisAngle)
{
    const AxisAngle a = ToAxisAngle(FromAxisAngle(kPi / 2, Vector3{0, 1, 0}));
    EXPECT_NEAR(a.x, 0, 1e-6);
    EXPECT_NEAR(a.y, 1, 1e-6);
    EXPECT_NEAR(a.degrees, 90, 1e-4);
    // Not normalised on the way in.
    EXPECT_NEAR(ToAxisAngle(Quaternion{0, 0, 2, 0}).degrees, 180, 1e-4);
    // Near zero angle the axis is (1, 0, 0); float's acos near 1 is coarse,
    // so the angle is only small, not exact.
    for (float angle : {0.0f, 1e-4f, 0.0019f}) {
        const AxisAngle small = ToAxisAngle(FromAxisAngle(angle, Vector3{0, 0, 1}));
        EXPECT_EQ(small.x, 1) << angle;
        EXPECT_EQ(small.z, 0) << angle;
        EXPECT_LT(small.degrees, 0.15f) << angle;
    }
    const AxisAngle above = ToAxisAngle(FromAxisAngle(0.05f, Vector3{0, 0, 1}));
    EXPECT_NEAR(above.z, 1, 1e-3);
    EXPECT_NEAR(above.degrees, 0.05f * 180 / kPi, 1e-2);
}

}  // namespace
