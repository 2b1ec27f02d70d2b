// How the scene readers send vectors to the log: "x y z".
#pragma once

#include "math/vector3.h"
#include "common/log.h"

inline LogStream& operator<<(LogStream& log, const Vector3& v)
{
    return log << v.x << " " << v.y << " " << v.z;
}
