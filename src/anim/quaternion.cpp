// Quaternion operations of the rotation key tracks.
#include "anim/quaternion.h"

#include <cmath>
#include <numbers>

Quaternion FromAxisAngle(float angle, const Vector3& axis)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternion{s * axis.x, s * axis.y, s * axis.z, std::cos(angle * 0.5f)};
}

Quaternion Multiply(const Quaternion& a, const Quaternion& b)
{
    return Quaternion{
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
    };
}

Quaternion Scale(const Quaternion& q, float s)
{
    return Quaternion{q.x * s, q.y * s, q.z * s, q.w * s};
}

Quaternion Add(const Quaternion& a, const Quaternion& b)
{
    return Quaternion{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

Quaternion Negated(const Quaternion& q)
{
    return Quaternion{-q.x, -q.y, -q.z, -q.w};
}

float Dot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float Length(const Quaternion& q)
{
    const float length = std::sqrt(Dot(q, q));
    return length == 0.0f ? 1.0f : length;
}

Quaternion Normalized(const Quaternion& q)
{
    return Scale(q, 1.0f / Length(q));
}

Quaternion ExpPure(const Vector3& v)
{
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float s = std::sin(n);
    // Below this the factor sin n / n is taken as 1 (it is 0/0 at n = 0).
    if (std::fabs(s) < 0.001f) return Quaternion{v.x, v.y, v.z, std::cos(n)};
    const float k = s / n;
    return Quaternion{v.x * k, v.y * k, v.z * k, std::cos(n)};
}

SlerpAngle SlerpAngleOf(const Quaternion& a, const Quaternion& b)
{
    const float d = Dot(a, b);
    return SlerpAngle{d, std::acos(d)};
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t, SlerpAngle angle)
{
    const float d = angle.cosine, theta = angle.theta;
    float wa, wb;
    // A dot product rounded above 1 makes acos NaN: the inputs are then as
    // close as they can be, and linear weights are exact enough.
    if (!(theta >= 0.001f)) {
        wa = 1.0f - t;
        wb = t;
    } else {
        // sin((1 - t)θ)/sin θ and sin(tθ)/sin θ, from one sine and cosine of
        // tθ: sin θ = √(1 - d²) and sin((1 - t)θ) = sin θ cos tθ - d sin tθ.
        const float s = std::sqrt(1.0f - d * d);
        float sinT, cosT;
        sincosf(t * theta, &sinT, &cosT);
        wb = sinT / s;
        wa = cosT - d * wb;
    }
    return Normalized(Add(Scale(a, wa), Scale(b, wb)));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    return Slerp(a, b, t, SlerpAngleOf(a, b));
}

AxisAngle ToAxisAngle(const Quaternion& q)
{
    const Quaternion n = Normalized(q);
    const float a = std::acos(n.w);
    // sin(acos w), without a second transcendental call.
    const float s = static_cast<float>(std::sqrt(1.0 - double(n.w) * n.w));
    AxisAngle out;
    if (s < 0.001f) {
        out.x = 1.0f;
    } else {
        out.x = n.x / s;
        out.y = n.y / s;
        out.z = n.z / s;
    }
    out.degrees = 2.0f * a * 180.0f / std::numbers::pi_v<float>;
    return out;
}
