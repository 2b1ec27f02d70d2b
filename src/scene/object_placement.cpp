// Object placement as a matrix, and the light-map modes' half-turn rule.
#include "scene/object_placement.h"

#include "scene/scene.h"

#include <cmath>
#include <numbers>

namespace {

// In the light-map modes an object whose origin z lies within
// kHalfTurnReach of this height turns by half its rotation track's angle.
constexpr double kHalfTurnHeight = 12.087299;
constexpr double kHalfTurnReach = 0.1;

Matrix4 Translation(const Vector3& by)
{
    Matrix4 m;
    m.Identity();
    m.m[12] = by.x;
    m.m[13] = by.y;
    m.m[14] = by.z;
    return m;
}

// The rotation glRotatef makes: `degrees` counter-clockwise about the unit
// axis along (x, y, z).
Matrix4 Rotation(float degrees, float x, float y, float z)
{
    Matrix4 m;
    m.Identity();
    const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    if (!(length > 0.0)) return m;
    const double ux = x / length, uy = y / length, uz = z / length;
    const double radians = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians), t = 1.0 - c;
    const double r[3][3] = {{ux * ux * t + c, ux * uy * t - uz * s, ux * uz * t + uy * s},
                            {uy * ux * t + uz * s, uy * uy * t + c, uy * uz * t - ux * s},
                            {uz * ux * t - uy * s, uz * uy * t + ux * s, uz * uz * t + c}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) m.m[4 * column + row] = static_cast<float>(r[row][column]);
    return m;
}

}  // namespace

float LightMapTurn(const SceneObject& object)
{
    const bool half =
        object.origin.z > kHalfTurnHeight - kHalfTurnReach && object.origin.z < kHalfTurnHeight + kHalfTurnReach;
    return half ? 0.5f : 1.0f;
}

Matrix4 ObjectPlacement(const SceneObject& object, float turn, bool throughRotationPoint)
{
    Matrix4 m;
    m.Identity();
    if (!object.positionTrack) return m;
    m = Translation(object.position);
    if (object.rotationTrack) {
        const AxisAngle& rotation = object.rotation;
        m = Multiply(m, Rotation(-rotation.degrees * turn, rotation.x, rotation.y, rotation.z));
        if (throughRotationPoint) m = Multiply(m, Translation(object.rotationPoint));
        m = Multiply(m, object.localSystem);
    }
    return Multiply(m, Translation(Scale(object.origin, -1.0)));
}
