// Vector3 operations: direct formulas, each component in double.
#include "math/vector3.h"

#include <cmath>

namespace {

// Every result is rounded from double to float only here, once per component.
Vector3 Make(double x, double y, double z)
{
    return Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

}  // namespace

Vector3 Vector3::Set(double nx, double ny, double nz)
{
    *this = Make(nx, ny, nz);
    return *this;
}

Vector3 Vector3::Scale(double s)
{
    *this = ::Scale(*this, s);
    return *this;
}

Vector3 Vector3::Divide(double s)
{
    *this = ::Divide(*this, s);
    return *this;
}

Vector3 Vector3::Normalize()
{
    // The length is rounded to float first so that the division uses the same
    // divisor whichever precision Length works in.
    const float length = static_cast<float>(Length(*this));
    if (length != 0.0f && !std::isnan(length)) *this = ::Divide(*this, length);
    return *this;
}

Vector3 Add(const Vector3& a, const Vector3& b)
{
    // Each float is widened before the operation, so a sum or difference is rounded once, when
    // Make stores it.
    return Make(double(a.x) + b.x, double(a.y) + b.y, double(a.z) + b.z);
}

Vector3 Subtract(const Vector3& a, const Vector3& b)
{
    return Make(double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z);
}

Vector3 Scale(const Vector3& a, double s)
{
    return Make(s * a.x, s * a.y, s * a.z);
}

Vector3 Divide(const Vector3& a, double s)
{
    return Make(a.x / s, a.y / s, a.z / s);
}

float Dot(const Vector3& a, const Vector3& b)
{
    // Products and their sum stay in double; only the final value is rounded to float.
    return static_cast<float>(double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z);
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    // Cross((1,0,0), (0,1,0)) gives (0·0 − 0·1, 0·0 − 1·0, 1·1 − 0·0) = (0, 0, 1).
    return Make(double(a.y) * b.z - double(a.z) * b.y,
                double(a.z) * b.x - double(a.x) * b.z,
                double(a.x) * b.y - double(a.y) * b.x);
}

double Length(const Vector3& a)
{
    // The result stays in double; Normalize rounds it to float before dividing.
    return std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
}

Vector3 Normalized(const Vector3& a)
{
    // This divides by the unrounded double length, whereas Normalize divides by the length rounded
    // to float.
    return Divide(a, Length(a));
}
