// Where the drawing puts an object. An object with a position track stands
// at T(position) · R(−turn · angle, axis) · T(rotationPoint) · localSystem ·
// T(−origin), the middle three only with a rotation track (R turns by the
// track's angle, negated, about its axis); every other object is drawn where
// its vertices are stored, in world coordinates, even with a rotation track.
// The renderer builds the same product on GL's modelview stack; the lightmap
// baker needs it on the processor.
#pragma once

#include "math/matrix4.h"

struct SceneObject;

// The share of its rotation track's angle an object turns by in the
// light-map modes: 0.5 when its origin z lies within 0.1 of 12.087299 (a rule
// of the show format, kept for the shows animated with it), else 1.
float LightMapTurn(const SceneObject& object);

// The placement above as one matrix, multiplied in float in GL's order;
// identity for an object without a position track. `throughRotationPoint`
// false leaves out T(rotationPoint), as shadow casters and glenz objects
// stand. An axis of no length turns nothing.
Matrix4 ObjectPlacement(const SceneObject& object, float turn = 1.0f, bool throughRotationPoint = true);
