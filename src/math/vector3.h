// Vector3: the three-component float vector that scenes, animation and
// rendering share. Every component is computed in double and stored as float,
// so results do not depend on how the compiler orders float arithmetic.
// Value forms are free functions; the in-place forms are members that change
// the vector and return a copy of it.
#pragma once

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Sets all three components; returns a copy.
    Vector3 Set(double nx, double ny, double nz);
    // Multiplies every component by s; returns a copy of the result.
    Vector3 Scale(double s);
    // Divides every component by s (no check for 0); returns a copy.
    Vector3 Divide(double s);
    // Makes the vector unit length. A zero vector, or one whose length is not
    // a number, is left as it is. Returns a copy.
    Vector3 Normalize();
};

Vector3 Add(const Vector3& a, const Vector3& b);
Vector3 Subtract(const Vector3& a, const Vector3& b);
Vector3 Scale(const Vector3& a, double s);
// No check for s = 0.
Vector3 Divide(const Vector3& a, double s);
float Dot(const Vector3& a, const Vector3& b);
Vector3 Cross(const Vector3& a, const Vector3& b);
double Length(const Vector3& a);
// a divided by its length without the zero check: a zero vector gives
// non-finite components.
Vector3 Normalized(const Vector3& a);
