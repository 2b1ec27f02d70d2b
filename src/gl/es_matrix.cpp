// The matrix stacks of the es backend, computed in single precision as
// desktop GL keeps them (double arguments are rounded first, as it does).
#include "gl/es_state.h"

#include <cmath>
#include <numbers>

namespace gl::es {

namespace {

// Desktop GL's least depths would do; these are Mesa's, which the engine
// has run under.
constexpr std::size_t kModelviewDepth = 32, kProjectionDepth = 32, kTextureDepth = 10;

void MultiplyCurrent(const Matrix& by)
{
    Matrix& top = CurrentStack().back();
    top = Multiply(top, by);
}

}  // namespace

Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            r.m[col * 4 + row] = a.m[row] * b.m[col * 4] + a.m[4 + row] * b.m[col * 4 + 1] +
                                 a.m[8 + row] * b.m[col * 4 + 2] + a.m[12 + row] * b.m[col * 4 + 3];
    return r;
}

void Transform(const Matrix& m, const float in[4], float out[4])
{
    for (int row = 0; row < 4; ++row)
        out[row] = m.m[row] * in[0] + m.m[4 + row] * in[1] + m.m[8 + row] * in[2] + m.m[12 + row] * in[3];
}

std::vector<Matrix>& CurrentStack()
{
    switch (gState.server.matrixMode) {
    case GL_PROJECTION:
        return gState.projection;
    case GL_TEXTURE:
        return gState.texture[gState.server.texture.active];
    default:
        return gState.modelview;
    }
}

void MatrixMode(GLenum mode)
{
    if (!Server("glMatrixMode")) return;
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION && mode != GL_TEXTURE) return RaiseError(GL_INVALID_ENUM);
    gState.server.matrixMode = mode;
}

void LoadIdentity()
{
    if (!Server("glLoadIdentity")) return;
    CurrentStack().back() = Matrix{};
}

void LoadMatrixf(const GLfloat* m)
{
    if (!Server("glLoadMatrixf")) return;
    std::copy(m, m + 16, CurrentStack().back().m);
}

void MultMatrixf(const GLfloat* m)
{
    if (!Server("glMultMatrixf")) return;
    Matrix by;
    std::copy(m, m + 16, by.m);
    MultiplyCurrent(by);
}

void PushMatrix()
{
    if (!Server("glPushMatrix")) return;
    std::vector<Matrix>& stack = CurrentStack();
    const std::size_t depth = gState.server.matrixMode == GL_MODELVIEW    ? kModelviewDepth
                              : gState.server.matrixMode == GL_PROJECTION ? kProjectionDepth
                                                                          : kTextureDepth;
    if (stack.size() >= depth) return RaiseError(GL_STACK_OVERFLOW);
    stack.push_back(stack.back());
}

void PopMatrix()
{
    if (!Server("glPopMatrix")) return;
    std::vector<Matrix>& stack = CurrentStack();
    if (stack.size() <= 1) return RaiseError(GL_STACK_UNDERFLOW);
    stack.pop_back();
}

void Translatef(GLfloat x, GLfloat y, GLfloat z)
{
    if (!Server("glTranslatef")) return;
    Matrix by;
    by.m[12] = x;
    by.m[13] = y;
    by.m[14] = z;
    MultiplyCurrent(by);
}

void Translated(GLdouble x, GLdouble y, GLdouble z)
{
    Translatef(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void Scalef(GLfloat x, GLfloat y, GLfloat z)
{
    if (!Server("glScalef")) return;
    Matrix by;
    by.m[0] = x;
    by.m[5] = y;
    by.m[10] = z;
    MultiplyCurrent(by);
}

void Rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    if (!Server("glRotatef")) return;
    // The angle goes to radians in double precision, its sine and cosine
    // are taken in single precision: desktop GL's matrix to the last bit.
    const auto radians = static_cast<float>(angle * std::numbers::pi / 180.0);
    const float s = std::sin(radians), c = std::cos(radians);
    Matrix by;
    // About one axis the matrix is written out, as desktop GL writes it:
    // the axis keeps an exact 1, which the general form misses by a unit
    // in the last place (and a shadow volume's edge shows it).
    auto axis = [&](int i, int j, float sign) {  // i, j: the plane turned
        by.m[i * 4 + i] = c;
        by.m[j * 4 + j] = c;
        by.m[j * 4 + i] = -sign * s;
        by.m[i * 4 + j] = sign * s;
    };
    if (x == 0.0f && y == 0.0f && z != 0.0f) {
        axis(0, 1, z < 0.0f ? -1.0f : 1.0f);
    } else if (x == 0.0f && z == 0.0f && y != 0.0f) {
        axis(2, 0, y < 0.0f ? -1.0f : 1.0f);
    } else if (y == 0.0f && z == 0.0f && x != 0.0f) {
        axis(1, 2, x < 0.0f ? -1.0f : 1.0f);
    } else {
        const float length = std::sqrt(x * x + y * y + z * z);
        if (length <= 1.0e-4f) return;  // no axis: desktop GL leaves the matrix alone
        x /= length;
        y /= length;
        z /= length;
        const float t = 1.0f - c;
        by.m[0] = x * x * t + c;
        by.m[1] = y * x * t + z * s;
        by.m[2] = x * z * t - y * s;
        by.m[4] = x * y * t - z * s;
        by.m[5] = y * y * t + c;
        by.m[6] = y * z * t + x * s;
        by.m[8] = x * z * t + y * s;
        by.m[9] = y * z * t - x * s;
        by.m[10] = z * z * t + c;
    }
    MultiplyCurrent(by);
}

void Ortho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    if (!Server("glOrtho")) return;
    if (l == r || b == t || n == f) return RaiseError(GL_INVALID_VALUE);
    const float left = static_cast<float>(l), right = static_cast<float>(r), bottom = static_cast<float>(b),
                top = static_cast<float>(t), near = static_cast<float>(n), far = static_cast<float>(f);
    Matrix by;
    by.m[0] = 2.0f / (right - left);
    by.m[5] = 2.0f / (top - bottom);
    by.m[10] = -2.0f / (far - near);
    by.m[12] = -(right + left) / (right - left);
    by.m[13] = -(top + bottom) / (top - bottom);
    by.m[14] = -(far + near) / (far - near);
    MultiplyCurrent(by);
}

// gluPerspective: computed in double, then multiplied in as desktop GL
// multiplies a double matrix (rounded to single precision).
void Perspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    if (!Server("gluPerspective")) return;
    const double radians = fovy / 2 * std::numbers::pi / 180;
    const double deltaZ = zFar - zNear, sine = std::sin(radians);
    if (deltaZ == 0 || sine == 0 || aspect == 0) return;
    const double cotangent = std::cos(radians) / sine;
    Matrix by;
    by.m[0] = static_cast<float>(cotangent / aspect);
    by.m[5] = static_cast<float>(cotangent);
    by.m[10] = static_cast<float>(-(zFar + zNear) / deltaZ);
    by.m[11] = -1;
    by.m[14] = static_cast<float>(-2 * zNear * zFar / deltaZ);
    by.m[15] = 0;
    MultiplyCurrent(by);
}

// gluLookAt: its vectors in single precision, its eye translation in double
// (rounded as Translated rounds it), as GLU computes them.
void LookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,
            GLdouble upX, GLdouble upY, GLdouble upZ)
{
    if (!Server("gluLookAt")) return;
    auto normalize = [](float v[3]) {
        const float r = static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
        if (r == 0.0f) return;
        for (int i = 0; i < 3; ++i) v[i] /= r;
    };
    auto cross = [](const float a[3], const float b[3], float out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    float forward[3] = {static_cast<float>(centerX - eyeX), static_cast<float>(centerY - eyeY),
                        static_cast<float>(centerZ - eyeZ)};
    float up[3] = {static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ)};
    float side[3];
    normalize(forward);
    cross(forward, up, side);
    normalize(side);
    cross(side, forward, up);
    Matrix by;
    for (int i = 0; i < 3; ++i) {
        by.m[i * 4] = side[i];
        by.m[i * 4 + 1] = up[i];
        by.m[i * 4 + 2] = -forward[i];
    }
    MultiplyCurrent(by);
    Translated(-eyeX, -eyeY, -eyeZ);
}

}  // namespace gl::es
