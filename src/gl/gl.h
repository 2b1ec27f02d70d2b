// The GL layer: every GL and GLU call of the engine goes through here, as
// gl::Name for glName and gluName (a mechanical rename of a call site).
// Two backends, chosen by gl::Init once the context is current:
//
//   desktop  the desktop GL library itself: each function is an inline
//            forward to the same call, nothing added but one predictable
//            branch.
//   es       our own fixed-function pipeline on OpenGL ES 3.0 core entry
//            points only (gl/es_entry_points.h lists every one resolved),
//            held to WebGL 2's rules: vertex data always in buffer objects,
//            no buffer mapping, read-back only from the buffer drawn.
//
// The subset emulated on es, exactly what the engine calls:
//   - matrices: projection, model-view and one texture stack per unit;
//     MatrixMode, LoadIdentity, LoadMatrixf, MultMatrixf, PushMatrix,
//     PopMatrix, Translatef/d, Rotatef, Ortho, Perspective (gluPerspective);
//     the GL_*_MATRIX and GL_VIEWPORT queries; Viewport, Scissor.
//   - vertices: Begin/End for GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS with
//     Vertex2f/2i/3f/3fv, Color3f/4f/4d, Normal3f, TexCoord2f,
//     MultiTexCoord2fARB, Recti; collected into one buffer, across Begin/End
//     pairs and DrawArrays calls, and drawn when a state change, a read or
//     Flush (before a frame is shown) needs it. Client arrays of floats
//     (VertexPointer, ColorPointer, NormalPointer, TexCoordPointer per client
//     unit, InterleavedArrays GL_T2F_N3F_V3F, Enable/DisableClientState,
//     DrawArrays), copied into a buffer object per draw; the client-attribute
//     stack for the vertex-array and pixel-store groups.
//   - lighting: per vertex in eye space, positional or directional lights
//     (Lightfv GL_AMBIENT, GL_DIFFUSE, GL_POSITION), GL's default material
//     (ambient 0.2, diffuse 0.8, no specular or emission), light-model
//     ambient 0.2, attenuation 1, normals not renormalised, no colour
//     material.
//   - textures: two units, GL_TEXTURE_2D only; TexEnvi GL_MODULATE,
//     GL_REPLACE, GL_DECAL, GL_ADD; a unit whose bound texture is 0 or
//     incomplete is disabled, as desktop GL has it; TexImage2D,
//     TexParameteri, CopyTexImage2D, CopyTexSubImage2D, Build2DMipmaps
//     (gluBuild2DMipmaps: power-of-two rescale and box-filtered levels);
//     PixelStorei for alignment, row length, skips and GL_UNPACK_LSB_FIRST.
//   - fragments: alpha test, blending, stencil, depth, culling, colour mask,
//     scissor, shade model; colours clamped to [0, 1] as desktop GL does.
//   - PushAttrib/PopAttrib of the current, enable, colour-buffer, depth,
//     stencil, polygon, scissor, viewport, transform, lighting, texture,
//     pixel-mode, hint and list groups (GL_ALL_ATTRIB_BITS included).
//   - text: display lists holding Bitmap calls (NewList GL_COMPILE, EndList,
//     GenLists, DeleteLists, ListBase, CallLists of GL_UNSIGNED_BYTE names),
//     RasterPos2i with its colour latched and its validity, bitmaps drawn
//     from a glyph texture.
//   - queries: GetString (GL_EXTENSIONS answers GL_ARB_multitexture),
//     LookUpProc of the ARB multitexture names, GetIntegerv of the state the
//     engine reads, GetFloatv of the matrices, IsEnabled, GetError;
//     GL_DRAW_BUFFER with ReadBuffer and ReadPixels (GL_RGB or GL_RGBA bytes);
//     timer queries are absent (HasTimerQuery is false: "no GL time").
//   - for the tests' own drawing and questions: Scalef, LookAt (gluLookAt),
//     GetBooleanv of the write masks, IsTexture, IsList, GetTexEnviv,
//     GetTexParameteriv of the filters, GetTexLevelParameteriv of a level's
//     size and format, GetTexImage (RGB or RGBA bytes, read through a
//     frame buffer object on es).
//   - features the engine only switches off (fog, texture generation, logic
//     ops, 1D textures, colour material, normalisation): Disable is accepted,
//     Enable is refused.
// Anything else the es backend is asked for is refused: one line on standard
// error naming the call, and Faults() counts it (the tests require 0). A
// function the layer does not offer is a build error at the call site.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <string>
#include <vector>

namespace gl {

enum class Backend { Desktop, Es };
using ProcLookup = void* (*)(const char* name);

// Makes `backend` draw in the context current now; `lookup` finds entry
// points by name (SDL_GL_GetProcAddress). False with the reason when the
// context cannot serve it (es: an entry point or ES 3.0 missing, or the
// pipeline's buffers not made). Call again for each new context.
bool Init(Backend backend, ProcLookup lookup, std::string& error);

// Frees what the es backend made in the context; call while it is still
// current. The backend is desktop again afterwards.
void Shutdown();

Backend CurrentBackend();

// How many calls the es backend refused since Init (not emulated).
int Faults();

// How many shader programs the es backend built since Init: one per
// combination of enabled features, never again once it is cached.
int ShaderBuilds();

// The OpenGL ES entry points the es backend resolved, by name.
std::vector<std::string> EsEntryPointNames();

// The entry point `name` as desktop GL with multitexture answers it: on es
// the three GL_ARB_multitexture functions are the layer's own; any other
// name is null there.
void* LookUpProc(const char* name);

// Makes the es backend draw into a frame buffer object of its own of
// width x height (RGBA, 24-bit depth, 8-bit stencil) from the next Init on,
// in place of the surface's buffer: a browser canvas keeps neither its
// pixels between frames nor a destination alpha that stays hidden.
// PresentOwnFramebuffer copies a frame to the surface. 0 x 0, the default,
// draws into the surface.
void SetOwnFramebufferSize(int width, int height);

// Copies what was drawn into the own frame buffer to the surface (after
// drawing what waits); nothing without one.
void PresentOwnFramebuffer();

// True when GL_TIME_ELAPSED queries measure on this context: never on es.
bool HasTimerQuery();

// True when the context has GL_ARB_multitexture's three entry points:
// always on es, which emulates them.
bool HasMultitexture();

namespace detail {

struct DesktopProcs {
    PFNGLACTIVETEXTUREARBPROC activeTexture = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTexture = nullptr;
    PFNGLMULTITEXCOORD2FARBPROC multiTexCoord2f = nullptr;
    PFNGLGENQUERIESPROC genQueries = nullptr;
    PFNGLDELETEQUERIESPROC deleteQueries = nullptr;
    PFNGLBEGINQUERYPROC beginQuery = nullptr;
    PFNGLENDQUERYPROC endQuery = nullptr;
    PFNGLGETQUERYIVPROC getQueryiv = nullptr;
    PFNGLGETQUERYOBJECTUI64VPROC getQueryObjectui64v = nullptr;
};
extern bool gEs;
extern DesktopProcs gDesktop;

}  // namespace detail

// Every function of the subset: X(return type, name, parameters, arguments,
// the desktop call). Each becomes es::Name (gl/es_*.cpp) and the inline
// gl::Name below that picks the backend.
#define MIRAVELD_GL_FUNCTIONS(X)                                                                                   \
    X(void, Enable, (GLenum cap), (cap), ::glEnable)                                                               \
    X(void, Disable, (GLenum cap), (cap), ::glDisable)                                                             \
    X(GLboolean, IsEnabled, (GLenum cap), (cap), ::glIsEnabled)                                                    \
    X(GLenum, GetError, (), (), ::glGetError)                                                                      \
    X(void, MatrixMode, (GLenum mode), (mode), ::glMatrixMode)                                                     \
    X(void, LoadIdentity, (), (), ::glLoadIdentity)                                                                \
    X(void, LoadMatrixf, (const GLfloat* m), (m), ::glLoadMatrixf)                                                 \
    X(void, MultMatrixf, (const GLfloat* m), (m), ::glMultMatrixf)                                                 \
    X(void, PushMatrix, (), (), ::glPushMatrix)                                                                    \
    X(void, PopMatrix, (), (), ::glPopMatrix)                                                                      \
    X(void, Translatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), ::glTranslatef)                              \
    X(void, Translated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z), ::glTranslated)                           \
    X(void, Rotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z), ::glRotatef)              \
    X(void, Ortho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f), (l, r, b, t, n, f),    \
      ::glOrtho)                                                                                                   \
    X(void, Perspective, (GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar),                          \
      (fovy, aspect, zNear, zFar), ::gluPerspective)                                                               \
    X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h), ::glViewport)                        \
    X(void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h), ::glScissor)                          \
    X(void, GetIntegerv, (GLenum name, GLint* values), (name, values), ::glGetIntegerv)                            \
    X(void, GetFloatv, (GLenum name, GLfloat* values), (name, values), ::glGetFloatv)                              \
    X(const GLubyte*, GetString, (GLenum name), (name), ::glGetString)                                             \
    X(void, Begin, (GLenum mode), (mode), ::glBegin)                                                               \
    X(void, End, (), (), ::glEnd)                                                                                  \
    X(void, Vertex2f, (GLfloat x, GLfloat y), (x, y), ::glVertex2f)                                                \
    X(void, Vertex2i, (GLint x, GLint y), (x, y), ::glVertex2i)                                                    \
    X(void, Vertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), ::glVertex3f)                                  \
    X(void, Vertex3fv, (const GLfloat* v), (v), ::glVertex3fv)                                                     \
    X(void, Color3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b), ::glColor3f)                                    \
    X(void, Color4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), ::glColor4f)                      \
    X(void, Color4d, (GLdouble r, GLdouble g, GLdouble b, GLdouble a), (r, g, b, a), ::glColor4d)                  \
    X(void, Normal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), ::glNormal3f)                                  \
    X(void, TexCoord2f, (GLfloat s, GLfloat t), (s, t), ::glTexCoord2f)                                            \
    X(void, MultiTexCoord2fARB, (GLenum unit, GLfloat s, GLfloat t), (unit, s, t), detail::gDesktop.multiTexCoord2f) \
    X(void, ActiveTextureARB, (GLenum unit), (unit), detail::gDesktop.activeTexture)                               \
    X(void, ClientActiveTextureARB, (GLenum unit), (unit), detail::gDesktop.clientActiveTexture)                   \
    X(void, Recti, (GLint x1, GLint y1, GLint x2, GLint y2), (x1, y1, x2, y2), ::glRecti)                          \
    X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const void* p), (size, type, stride, p),       \
      ::glVertexPointer)                                                                                           \
    X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const void* p), (size, type, stride, p),        \
      ::glColorPointer)                                                                                            \
    X(void, NormalPointer, (GLenum type, GLsizei stride, const void* p), (type, stride, p), ::glNormalPointer)     \
    X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* p), (size, type, stride, p),     \
      ::glTexCoordPointer)                                                                                         \
    X(void, InterleavedArrays, (GLenum format, GLsizei stride, const void* p), (format, stride, p),                \
      ::glInterleavedArrays)                                                                                       \
    X(void, EnableClientState, (GLenum array), (array), ::glEnableClientState)                                     \
    X(void, DisableClientState, (GLenum array), (array), ::glDisableClientState)                                   \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count), ::glDrawArrays)           \
    X(void, PushClientAttrib, (GLbitfield mask), (mask), ::glPushClientAttrib)                                     \
    X(void, PopClientAttrib, (), (), ::glPopClientAttrib)                                                          \
    X(void, PushAttrib, (GLbitfield mask), (mask), ::glPushAttrib)                                                 \
    X(void, PopAttrib, (), (), ::glPopAttrib)                                                                      \
    X(void, BlendFunc, (GLenum s, GLenum d), (s, d), ::glBlendFunc)                                                \
    X(void, AlphaFunc, (GLenum func, GLclampf ref), (func, ref), ::glAlphaFunc)                                    \
    X(void, DepthFunc, (GLenum func), (func), ::glDepthFunc)                                                       \
    X(void, DepthMask, (GLboolean flag), (flag), ::glDepthMask)                                                    \
    X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a), ::glColorMask)          \
    X(void, StencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask), ::glStencilFunc)                 \
    X(void, StencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass), ::glStencilOp)             \
    X(void, CullFace, (GLenum mode), (mode), ::glCullFace)                                                         \
    X(void, FrontFace, (GLenum mode), (mode), ::glFrontFace)                                                       \
    X(void, ShadeModel, (GLenum mode), (mode), ::glShadeModel)                                                     \
    X(void, Hint, (GLenum target, GLenum mode), (target, mode), ::glHint)                                          \
    X(void, Clear, (GLbitfield mask), (mask), ::glClear)                                                           \
    X(void, ClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a), ::glClearColor)            \
    X(void, ClearDepth, (GLclampd depth), (depth), ::glClearDepth)                                                 \
    X(void, ClearStencil, (GLint s), (s), ::glClearStencil)                                                        \
    X(void, Finish, (), (), ::glFinish)                                                                            \
    X(void, Flush, (), (), ::glFlush)                                                                              \
    X(void, Lightfv, (GLenum light, GLenum name, const GLfloat* v), (light, name, v), ::glLightfv)                 \
    X(void, GetLightfv, (GLenum light, GLenum name, GLfloat* v), (light, name, v), ::glGetLightfv)                 \
    X(void, GenTextures, (GLsizei n, GLuint* names), (n, names), ::glGenTextures)                                  \
    X(void, DeleteTextures, (GLsizei n, const GLuint* names), (n, names), ::glDeleteTextures)                      \
    X(void, BindTexture, (GLenum target, GLuint name), (target, name), ::glBindTexture)                            \
    X(void, TexImage2D,                                                                                            \
      (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format, GLenum type,  \
       const void* pixels),                                                                                        \
      (target, level, internal, w, h, border, format, type, pixels), ::glTexImage2D)                               \
    X(void, TexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value), ::glTexParameteri)     \
    X(void, TexEnvi, (GLenum target, GLenum name, GLint value), (target, name, value), ::glTexEnvi)                \
    X(void, CopyTexImage2D,                                                                                        \
      (GLenum target, GLint level, GLenum internal, GLint x, GLint y, GLsizei w, GLsizei h, GLint border),         \
      (target, level, internal, x, y, w, h, border), ::glCopyTexImage2D)                                           \
    X(void, CopyTexSubImage2D,                                                                                     \
      (GLenum target, GLint level, GLint dx, GLint dy, GLint x, GLint y, GLsizei w, GLsizei h),                    \
      (target, level, dx, dy, x, y, w, h), ::glCopyTexSubImage2D)                                                  \
    X(GLint, Build2DMipmaps,                                                                                       \
      (GLenum target, GLint internal, GLsizei w, GLsizei h, GLenum format, GLenum type, const void* data),         \
      (target, internal, w, h, format, type, data), ::gluBuild2DMipmaps)                                           \
    X(void, PixelStorei, (GLenum name, GLint value), (name, value), ::glPixelStorei)                               \
    X(void, ReadBuffer, (GLenum mode), (mode), ::glReadBuffer)                                                     \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels),        \
      (x, y, w, h, format, type, pixels), ::glReadPixels)                                                          \
    X(GLuint, GenLists, (GLsizei range), (range), ::glGenLists)                                                    \
    X(void, DeleteLists, (GLuint list, GLsizei range), (list, range), ::glDeleteLists)                             \
    X(void, NewList, (GLuint list, GLenum mode), (list, mode), ::glNewList)                                        \
    X(void, EndList, (), (), ::glEndList)                                                                          \
    X(void, ListBase, (GLuint base), (base), ::glListBase)                                                         \
    X(void, CallLists, (GLsizei n, GLenum type, const void* lists), (n, type, lists), ::glCallLists)               \
    X(void, Bitmap,                                                                                                \
      (GLsizei w, GLsizei h, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove, const GLubyte* bits),     \
      (w, h, xorig, yorig, xmove, ymove, bits), ::glBitmap)                                                        \
    X(void, RasterPos2i, (GLint x, GLint y), (x, y), ::glRasterPos2i)                                              \
    X(void, GenQueries, (GLsizei n, GLuint* ids), (n, ids), detail::gDesktop.genQueries)                           \
    X(void, DeleteQueries, (GLsizei n, const GLuint* ids), (n, ids), detail::gDesktop.deleteQueries)               \
    X(void, BeginQuery, (GLenum target, GLuint id), (target, id), detail::gDesktop.beginQuery)                     \
    X(void, EndQuery, (GLenum target), (target), detail::gDesktop.endQuery)                                        \
    X(void, GetQueryiv, (GLenum target, GLenum name, GLint* value), (target, name, value),                         \
      detail::gDesktop.getQueryiv)                                                                                 \
    X(void, GetQueryObjectui64v, (GLuint id, GLenum name, GLuint64* value), (id, name, value),                     \
      detail::gDesktop.getQueryObjectui64v)                                                                        \
    /* What the tests draw and ask besides the engine's own calls. */                                             \
    X(void, Scalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), ::glScalef)                                      \
    X(void, LookAt,                                                                                                \
      (GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,          \
       GLdouble upX, GLdouble upY, GLdouble upZ),                                                                  \
      (eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ), ::gluLookAt)                                   \
    X(void, GetBooleanv, (GLenum name, GLboolean* values), (name, values), ::glGetBooleanv)                        \
    X(GLboolean, IsTexture, (GLuint name), (name), ::glIsTexture)                                                  \
    X(GLboolean, IsList, (GLuint list), (list), ::glIsList)                                                        \
    X(void, GetTexEnviv, (GLenum target, GLenum name, GLint* value), (target, name, value), ::glGetTexEnviv)       \
    X(void, GetTexParameteriv, (GLenum target, GLenum name, GLint* value), (target, name, value),                  \
      ::glGetTexParameteriv)                                                                                       \
    X(void, GetTexLevelParameteriv, (GLenum target, GLint level, GLenum name, GLint* value),                       \
      (target, level, name, value), ::glGetTexLevelParameteriv)                                                    \
    X(void, GetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, void* pixels),                   \
      (target, level, format, type, pixels), ::glGetTexImage)

namespace es {
#define MIRAVELD_GL_DECLARE_ES(ret, name, params, args, desktop) ret name params;
MIRAVELD_GL_FUNCTIONS(MIRAVELD_GL_DECLARE_ES)
#undef MIRAVELD_GL_DECLARE_ES
}  // namespace es

#ifdef MIRAVELD_GL_ES_ONLY
// The browser build has no desktop GL library: every call is the es backend's.
#define MIRAVELD_GL_FORWARD(ret, name, params, args, desktop) \
    inline ret name params { return es::name args; }
#else
#define MIRAVELD_GL_FORWARD(ret, name, params, args, desktop) \
    inline ret name params                                     \
    {                                                          \
        if (detail::gEs) return es::name args;                 \
        return desktop args;                                   \
    }
#endif
MIRAVELD_GL_FUNCTIONS(MIRAVELD_GL_FORWARD)
#undef MIRAVELD_GL_FORWARD

}  // namespace gl
