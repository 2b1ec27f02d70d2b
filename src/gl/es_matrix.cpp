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

void Rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    if (!Server("glRotatef")) return;
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length <= 1.0e-4f) return;  // no axis: desktop GL leaves the matrix alone
    x /= length;
    y /= length;
    z /= length;
    const double radians = angle * std::numbers::pi / 180.0;
    const float s = static_cast<float>(std::sin(radians)), c = static_cast<float>(std::cos(radians));
    const float t = 1.0f - c;
    Matrix by;
    by.m[0] = x * x * t + c;
    by.m[1] = y * x * t + z * s;
    by.m[2] = x * z * t - y * s;
    by.m[4] = x * y * t - z * s;
    by.m[5] = y * y * t + c;
    by.m[6] = y * z * t + x * s;
    by.m[8] = x * z * t + y * s;
    by.m[9] = y * z * t - x * s;
    by.m[10] = z * z * t + c;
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

}  // namespace gl::es
