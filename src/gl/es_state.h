// The es backend's own records: the fixed-function state desktop GL would
// hold, grouped as PushAttrib saves it, and the helpers its files share.
#pragma once

#include "gl/es_entry_points.h"
#include "gl/gl.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace gl::es {

constexpr int kUnits = 2;
constexpr int kLights = 8;

// Column-major, as GL hands matrices over.
struct Matrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
Matrix Multiply(const Matrix& a, const Matrix& b);
void Transform(const Matrix& m, const float in[4], float out[4]);

struct Light {
    float ambient[4] = {0, 0, 0, 1};
    float diffuse[4] = {0, 0, 0, 1};
    float position[4] = {0, 0, 1, 0};  // in eye space, as given under the model-view of the time
    bool enabled = false;
};

struct TextureUnit {
    bool enabled = false;  // GL_TEXTURE_2D
    GLuint binding = 0;
    GLenum envMode = GL_MODULATE;
};

// Server state, one record per attribute group. Enables live with the group
// that also saves them (GL_ENABLE_BIT saves them all).
struct CurrentGroup {
    float color[4] = {1, 1, 1, 1};
    float normal[3] = {0, 0, 1};
    float texCoord[kUnits][2] = {};
    float rasterPos[4] = {0, 0, 0, 1};  // window coordinates
    float rasterColor[4] = {1, 1, 1, 1};
    bool rasterValid = true;
};
struct ColorBufferGroup {
    bool alphaTest = false, blend = false, dither = true;
    GLenum alphaFunc = GL_ALWAYS;
    float alphaRef = 0;
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    float clearColor[4] = {0, 0, 0, 0};
};
struct DepthGroup {
    bool test = false;
    GLenum func = GL_LESS;
    GLboolean mask = GL_TRUE;
    float clear = 1;
};
struct StencilGroup {
    bool test = false;
    GLenum func = GL_ALWAYS;
    GLint ref = 0;
    GLuint mask = ~0u;
    GLenum fail = GL_KEEP, zfail = GL_KEEP, zpass = GL_KEEP;
    GLint clear = 0;
};
struct PolygonGroup {
    bool cull = false;
    GLenum cullMode = GL_BACK, frontFace = GL_CCW;
};
struct ScissorGroup {
    bool test = false;
    GLint box[4] = {};
};
struct LightingGroup {
    bool lighting = false;
    GLenum shadeModel = GL_SMOOTH;
    Light lights[kLights];
};
struct TextureGroup {
    int active = 0;
    TextureUnit units[kUnits];
};

struct ServerState {
    CurrentGroup current;
    ColorBufferGroup colorBuffer;
    DepthGroup depth;
    StencilGroup stencil;
    PolygonGroup polygon;
    ScissorGroup scissor;
    GLint viewport[4] = {};
    GLenum matrixMode = GL_MODELVIEW;
    LightingGroup lighting;
    TextureGroup texture;
    GLenum readBuffer = GL_BACK;
    GLenum perspectiveHint = GL_DONT_CARE;
    GLuint listBase = 0;
};

struct PixelStore {
    GLint alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
    bool lsbFirst = false, swapBytes = false;
};

struct ClientArray {
    bool enabled = false;
    GLint size = 4;
    GLsizei stride = 0;
    const void* pointer = nullptr;
};

struct ClientState {
    PixelStore pack, unpack;
    ClientArray vertex, color, normal, texCoord[kUnits];
    int clientActive = 0;
};

// One vertex as the pipeline's buffer holds it.
struct Vertex {
    float position[3];
    float color[4];
    float normal[3];
    float texCoord[kUnits][2];
};

struct TextureInfo {
    GLint width[16] = {}, height[16] = {};
    GLenum format[16] = {};  // GL_RGB or GL_RGBA; 0 while the level is undefined
    GLenum minFilter = GL_NEAREST_MIPMAP_LINEAR, magFilter = GL_LINEAR;
};

struct ListBitmap {
    GLsizei width = 0, height = 0;
    float xorig = 0, yorig = 0, xmove = 0, ymove = 0;
    int atlasX = 0, atlasY = 0;
};

struct SavedAttrib {
    GLbitfield mask;
    ServerState state;
};
struct SavedClientAttrib {
    GLbitfield mask;
    ClientState state;
};

struct Pipeline {
    GLuint vertexArray = 0, vertexBuffer = 0;
    std::size_t vertexBytes = 0;  // the vertex buffer's store
    GLuint atlas = 0;
    int atlasX = 0, atlasY = 0, atlasRow = 0;
};

// A generated shader program and where its uniforms are.
struct Program {
    GLuint id = 0;  // 0: the combination failed to build and draws nothing
    GLint mvp = -1, modelview = -1, normalMatrix = -1, texMatrix[kUnits] = {-1, -1};
    GLint sceneColor = -1, lightAmbient = -1, lightDiffuse = -1, lightPosition = -1, alphaRef = -1;
};

struct EsState {
    ServerState server;
    ClientState client;
    std::vector<Matrix> modelview{Matrix{}}, projection{Matrix{}}, texture[kUnits]{{Matrix{}}, {Matrix{}}};
    std::vector<SavedAttrib> attribStack;
    std::vector<SavedClientAttrib> clientAttribStack;
    // Immediate mode: the primitive being given and the triangles waiting.
    bool inBegin = false;
    GLenum beginMode = 0;
    std::vector<Vertex> primitive, batch;
    std::unordered_map<GLuint, TextureInfo> textures;
    std::map<GLuint, std::vector<ListBitmap>> lists;
    GLuint compiling = 0;
    GLenum drawBuffer = GL_BACK;
    GLenum error = GL_NO_ERROR;
    Pipeline pipeline;
    std::unordered_map<std::uint32_t, std::unique_ptr<Program>> programs;
    int faults = 0, shaderBuilds = 0;
};
extern EsState gState;

// Counts and names a call the backend does not emulate.
void Refuse(const char* what);
// Records a GL error as desktop GL would raise it (the first one is kept).
void RaiseError(GLenum error);
// Every call that reads or changes server state starts here: outside a list
// being compiled, with the waiting triangles drawn first.
bool Server(const char* call);
// What a call that only adds triangles checks: the same, without drawing the
// waiting ones (they are drawn under the same state, as one batch).
bool Drawing(const char* call);

// The own frame buffer (SetOwnFramebufferSize), made and bound at Init when
// a size is set; false with the reason when it cannot be made.
bool MakeOwnFramebuffer(std::string& error);
void FreeOwnFramebuffer();

// Draws the waiting triangles under the current state (glFlush, which a
// frame needs before it is shown).
void Flush();
// Appends one primitive of `mode` as triangles keeping GL's provoking vertex
// last in each; false for a mode the layer does not draw.
bool AppendTriangles(GLenum mode, const Vertex* vertices, std::size_t count, std::vector<Vertex>& out);
// Draws `count` vertices that are already triangles, with the bitmap
// program when `bitmap`.
void DrawTriangles(const Vertex* vertices, std::size_t count, bool bitmap);

std::vector<Matrix>& CurrentStack();
bool UnitComplete(int unit);
bool TextureHasAlpha(GLuint name);

// The server state re-issued to ES after a pop.
void ApplyServerState();
void ApplyUnpackStore();

bool MakePipeline(std::string& error);
void FreePipeline();
void FreePrograms();

}  // namespace gl::es
