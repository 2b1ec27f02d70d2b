// Vertices on the es backend: immediate mode and client arrays both become
// triangles in one waiting batch, drawn from a buffer object when the next
// state change, read or query needs the picture (never a draw per vertex).
#include "gl/es_state.h"

#include <cstring>

namespace gl::es {

namespace {

int UnitIndex(GLenum unit)
{
    const int index = static_cast<int>(unit) - static_cast<int>(GL_TEXTURE0);
    return index >= 0 && index < kUnits ? index : -1;
}

// A vertex at `position` with the current colour, normal and coordinates.
Vertex CurrentVertex(float x, float y, float z)
{
    const CurrentGroup& c = gState.server.current;
    Vertex v;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    std::memcpy(v.color, c.color, sizeof v.color);
    std::memcpy(v.normal, c.normal, sizeof v.normal);
    std::memcpy(v.texCoord, c.texCoord, sizeof v.texCoord);
    return v;
}

void AddVertex(float x, float y, float z)
{
    if (!gState.inBegin) return;  // outside Begin/End desktop GL's result is undefined; nothing drawn
    gState.primitive.push_back(CurrentVertex(x, y, z));
}

// Reads `count` floats (the rest left as they are) of array element `i`.
void ReadElement(const ClientArray& array, GLint i, float* out, int count)
{
    const GLsizei stride = array.stride != 0 ? array.stride : static_cast<GLsizei>(array.size * sizeof(float));
    const auto* element = reinterpret_cast<const float*>(static_cast<const char*>(array.pointer) +
                                                         static_cast<std::ptrdiff_t>(i) * stride);
    std::memcpy(out, element, sizeof(float) * static_cast<std::size_t>(std::min(count, array.size)));
}

bool SetPointer(ClientArray& array, GLint size, GLenum type, GLsizei stride, const void* pointer, const char* call)
{
    if (type != GL_FLOAT) {
        Refuse((std::string(call) + " of a type other than GL_FLOAT").c_str());
        return false;
    }
    if (stride < 0) {
        RaiseError(GL_INVALID_VALUE);
        return false;
    }
    array.size = size;
    array.stride = stride;
    array.pointer = pointer;
    return true;
}

ClientArray* ArrayFor(GLenum array)
{
    ClientState& c = gState.client;
    switch (array) {
    case GL_VERTEX_ARRAY:
        return &c.vertex;
    case GL_COLOR_ARRAY:
        return &c.color;
    case GL_NORMAL_ARRAY:
        return &c.normal;
    case GL_TEXTURE_COORD_ARRAY:
        return &c.texCoord[c.clientActive];
    default:
        return nullptr;
    }
}

void SetClientState(GLenum array, bool enabled, const char* call)
{
    ClientArray* target = ArrayFor(array);
    if (target) {
        target->enabled = enabled;
        return;
    }
    // Arrays the engine never fills: switching them off is what it asks.
    if (!enabled && (array == GL_INDEX_ARRAY || array == GL_EDGE_FLAG_ARRAY)) return;
    Refuse((std::string(call) + " of an array other than vertex, colour, normal and texture coordinates").c_str());
}

}  // namespace

bool AppendTriangles(GLenum mode, const Vertex* v, std::size_t count, std::vector<Vertex>& out)
{
    auto triangle = [&out, v](std::size_t a, std::size_t b, std::size_t c) {
        out.push_back(v[a]);
        out.push_back(v[b]);
        out.push_back(v[c]);
    };
    switch (mode) {
    case GL_TRIANGLES:
        for (std::size_t i = 0; i + 2 < count; i += 3) triangle(i, i + 1, i + 2);
        return true;
    case GL_TRIANGLE_STRIP:
        // Every other triangle turned back, as GL orders a strip.
        for (std::size_t i = 0; i + 2 < count; ++i)
            if (i % 2 == 0)
                triangle(i, i + 1, i + 2);
            else
                triangle(i + 1, i, i + 2);
        return true;
    case GL_QUADS:
        // Split from the first vertex, as the desktop driver splits them;
        // flat shading needs the last vertex last in both halves, where the
        // diagonal does not show.
        for (std::size_t i = 0; i + 3 < count; i += 4)
            if (gState.server.lighting.shadeModel == GL_FLAT) {
                triangle(i, i + 1, i + 3);
                triangle(i + 1, i + 2, i + 3);
            } else {
                triangle(i, i + 1, i + 2);
                triangle(i, i + 2, i + 3);
            }
        return true;
    case GL_POLYGON:
        for (std::size_t i = 1; i + 1 < count; ++i) triangle(0, i, i + 1);
        return true;
    default:
        return false;
    }
}

void Flush()
{
    if (gState.batch.empty()) return;
    DrawTriangles(gState.batch.data(), gState.batch.size(), false);
    gState.batch.clear();
}

void Begin(GLenum mode)
{
    if (!Drawing("glBegin")) return;
    if (mode != GL_TRIANGLES && mode != GL_TRIANGLE_STRIP && mode != GL_QUADS && mode != GL_POLYGON)
        return Refuse("glBegin of a primitive other than triangles, strips, quads and polygons");
    gState.inBegin = true;
    gState.beginMode = mode;
    gState.primitive.clear();
}

void End()
{
    if (!gState.inBegin) return RaiseError(GL_INVALID_OPERATION);
    gState.inBegin = false;
    AppendTriangles(gState.beginMode, gState.primitive.data(), gState.primitive.size(), gState.batch);
    gState.primitive.clear();
}

void Vertex2f(GLfloat x, GLfloat y)
{
    AddVertex(x, y, 0.0f);
}

void Vertex2i(GLint x, GLint y)
{
    AddVertex(static_cast<float>(x), static_cast<float>(y), 0.0f);
}

void Vertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    AddVertex(x, y, z);
}

void Vertex3fv(const GLfloat* v)
{
    AddVertex(v[0], v[1], v[2]);
}

// Colours are kept as given; the pipeline clamps them as desktop GL does.
void Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    float* c = gState.server.current.color;
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

void Color3f(GLfloat r, GLfloat g, GLfloat b)
{
    Color4f(r, g, b, 1.0f);
}

void Color4d(GLdouble r, GLdouble g, GLdouble b, GLdouble a)
{
    Color4f(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}

void Normal3f(GLfloat x, GLfloat y, GLfloat z)
{
    float* n = gState.server.current.normal;
    n[0] = x;
    n[1] = y;
    n[2] = z;
}

void TexCoord2f(GLfloat s, GLfloat t)
{
    gState.server.current.texCoord[0][0] = s;
    gState.server.current.texCoord[0][1] = t;
}

void MultiTexCoord2fARB(GLenum unit, GLfloat s, GLfloat t)
{
    const int index = UnitIndex(unit);
    if (index < 0) return RaiseError(GL_INVALID_ENUM);
    gState.server.current.texCoord[index][0] = s;
    gState.server.current.texCoord[index][1] = t;
}

void ClientActiveTextureARB(GLenum unit)
{
    const int index = UnitIndex(unit);
    if (index < 0) return RaiseError(GL_INVALID_ENUM);
    gState.client.clientActive = index;
}

// A rectangle is a polygon of its four corners in the current colour.
void Recti(GLint x1, GLint y1, GLint x2, GLint y2)
{
    if (!Drawing("glRecti")) return;
    const Vertex corners[4] = {
        CurrentVertex(static_cast<float>(x1), static_cast<float>(y1), 0.0f),
        CurrentVertex(static_cast<float>(x2), static_cast<float>(y1), 0.0f),
        CurrentVertex(static_cast<float>(x2), static_cast<float>(y2), 0.0f),
        CurrentVertex(static_cast<float>(x1), static_cast<float>(y2), 0.0f),
    };
    AppendTriangles(GL_POLYGON, corners, 4, gState.batch);
}

void VertexPointer(GLint size, GLenum type, GLsizei stride, const void* p)
{
    if (size < 2 || size > 3) return Refuse("glVertexPointer of other than 2 or 3 coordinates");
    SetPointer(gState.client.vertex, size, type, stride, p, "glVertexPointer");
}

void ColorPointer(GLint size, GLenum type, GLsizei stride, const void* p)
{
    if (size < 3 || size > 4) return RaiseError(GL_INVALID_VALUE);
    SetPointer(gState.client.color, size, type, stride, p, "glColorPointer");
}

void NormalPointer(GLenum type, GLsizei stride, const void* p)
{
    SetPointer(gState.client.normal, 3, type, stride, p, "glNormalPointer");
}

void TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* p)
{
    if (size != 2) return Refuse("glTexCoordPointer of other than 2 coordinates");
    SetPointer(gState.client.texCoord[gState.client.clientActive], size, type, stride, p, "glTexCoordPointer");
}

// GL_T2F_N3F_V3F: the arrays it names are set and switched on, colour
// switched off; the texture array is the client-active unit's.
void InterleavedArrays(GLenum format, GLsizei stride, const void* p)
{
    if (format != GL_T2F_N3F_V3F) return Refuse("glInterleavedArrays of a layout other than GL_T2F_N3F_V3F");
    if (stride < 0) return RaiseError(GL_INVALID_VALUE);
    const GLsizei step = stride != 0 ? stride : static_cast<GLsizei>(8 * sizeof(float));
    const auto* base = static_cast<const float*>(p);
    ClientState& c = gState.client;
    SetPointer(c.texCoord[c.clientActive], 2, GL_FLOAT, step, base, "glInterleavedArrays");
    SetPointer(c.normal, 3, GL_FLOAT, step, base + 2, "glInterleavedArrays");
    SetPointer(c.vertex, 3, GL_FLOAT, step, base + 5, "glInterleavedArrays");
    c.texCoord[c.clientActive].enabled = true;
    c.normal.enabled = true;
    c.vertex.enabled = true;
    c.color.enabled = false;
}

void EnableClientState(GLenum array)
{
    SetClientState(array, true, "glEnableClientState");
}

void DisableClientState(GLenum array)
{
    SetClientState(array, false, "glDisableClientState");
}

// The enabled arrays' elements, with the current values for the others,
// copied into the batch: the arrays may change as soon as this returns.
void DrawArrays(GLenum mode, GLint first, GLsizei count)
{
    if (!Drawing("glDrawArrays")) return;
    if (first < 0 || count < 0) return RaiseError(GL_INVALID_VALUE);
    const ClientState& c = gState.client;
    if (!c.vertex.enabled || count == 0) return;
    // The arrays are gathered where Begin and End gather vertices: a store
    // kept from draw to draw.
    std::vector<Vertex>& vertices = gState.primitive;
    vertices.assign(static_cast<std::size_t>(count), CurrentVertex(0, 0, 0));
    for (GLsizei i = 0; i < count; ++i) {
        Vertex& v = vertices[static_cast<std::size_t>(i)];
        ReadElement(c.vertex, first + i, v.position, 3);
        if (c.color.enabled) {
            v.color[3] = 1.0f;
            ReadElement(c.color, first + i, v.color, 4);
        }
        if (c.normal.enabled) ReadElement(c.normal, first + i, v.normal, 3);
        for (int unit = 0; unit < kUnits; ++unit)
            if (c.texCoord[unit].enabled) ReadElement(c.texCoord[unit], first + i, v.texCoord[unit], 2);
    }
    if (!AppendTriangles(mode, vertices.data(), vertices.size(), gState.batch))
        Refuse("glDrawArrays of a primitive other than triangles, strips, quads and polygons");
    vertices.clear();
}

}  // namespace gl::es
