// Quaternion: the rotation value of the rotation key tracks, four floats in
// the order x, y, z, w (w last), and AxisAngle, the form in which a rotation
// reaches the renderer (axis, then the angle in degrees, ready for glRotatef).
#pragma once

#include "math/vector3.h"

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

struct AxisAngle {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float degrees = 0.0f;
};

// (sin(angle/2)·axis, cos(angle/2)); the axis is used as it is, not normalised.
Quaternion FromAxisAngle(float angle, const Vector3& axis);
// The Hamilton product a·b (b's rotation applied first).
Quaternion Multiply(const Quaternion& a, const Quaternion& b);
Quaternion Scale(const Quaternion& q, float s);
Quaternion Add(const Quaternion& a, const Quaternion& b);
Quaternion Negated(const Quaternion& q);
float Dot(const Quaternion& a, const Quaternion& b);
// √(x² + y² + z² + w²), taken as 1 when it is 0 so normalising never divides by 0.
float Length(const Quaternion& q);
Quaternion Normalized(const Quaternion& q);
// exp of the pure quaternion (v, 0): (v·sin|v|/|v|, cos|v|); when |sin|v|| is
// below 0.001 the vector part is v unchanged.
Quaternion ExpPure(const Vector3& v);
// Spherical interpolation from a (t = 0) to b (t = 1), normalised. There is
// no sign flip: a negative dot product takes the long way, which the spin
// evaluation relies on. Nearly equal inputs interpolate linearly.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);

// The angle between two quaternions as Slerp works it out, to be kept for a
// pair that is interpolated again and again.
struct SlerpAngle {
    float cosine;  // the dot product
    float theta;   // its arc cosine (NaN when rounding put the dot above 1)
};
SlerpAngle SlerpAngleOf(const Quaternion& a, const Quaternion& b);
// Slerp with the pair's angle already known: the same result.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t, SlerpAngle angle);
// The normalised q as an axis and an angle in degrees; when the half angle's
// sine is below 0.001 the axis is (1, 0, 0).
AxisAngle ToAxisAngle(const Quaternion& q);
