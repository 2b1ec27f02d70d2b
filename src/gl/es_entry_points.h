// The OpenGL ES 3.0 entry points the es backend calls: resolved by name when
// the backend starts, nothing else reached. tests/gl holds the same names
// checked against the ES 3.0 header.
#pragma once

#include "gl/gl.h"

#include <string>

// X(function pointer type, name without its gl prefix); GL 1.x functions
// have no pointer type of their own and take their prototype's.
#define MIRAVELD_ES_ENTRY_POINTS(X)                                    \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                      \
    X(PFNGLATTACHSHADERPROC, AttachShader)                        \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                            \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                  \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                \
    X(decltype(&::glBindTexture), BindTexture)                    \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                  \
    X(decltype(&::glBlendFunc), BlendFunc)                        \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                  \
    X(PFNGLBUFFERDATAPROC, BufferData)                            \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                      \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)    \
    X(decltype(&::glClear), Clear)                                \
    X(decltype(&::glClearColor), ClearColor)                      \
    X(PFNGLCLEARDEPTHFPROC, ClearDepthf)                          \
    X(decltype(&::glClearStencil), ClearStencil)                  \
    X(decltype(&::glColorMask), ColorMask)                        \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                      \
    X(decltype(&::glCopyTexImage2D), CopyTexImage2D)              \
    X(decltype(&::glCopyTexSubImage2D), CopyTexSubImage2D)        \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                      \
    X(PFNGLCREATESHADERPROC, CreateShader)                        \
    X(decltype(&::glCullFace), CullFace)                          \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                      \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)            \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                      \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)          \
    X(PFNGLDELETESHADERPROC, DeleteShader)                        \
    X(decltype(&::glDeleteTextures), DeleteTextures)              \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)            \
    X(decltype(&::glDepthFunc), DepthFunc)                        \
    X(decltype(&::glDepthMask), DepthMask)                        \
    X(decltype(&::glDisable), Disable)                            \
    X(decltype(&::glDrawArrays), DrawArrays)                      \
    X(decltype(&::glEnable), Enable)                              \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)  \
    X(decltype(&::glFinish), Finish)                              \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)        \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)  \
    X(decltype(&::glFrontFace), FrontFace)                        \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                            \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                  \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                \
    X(decltype(&::glGenTextures), GenTextures)                    \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                  \
    X(decltype(&::glGetError), GetError)                          \
    X(decltype(&::glGetIntegerv), GetIntegerv)                    \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)              \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                        \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                          \
    X(decltype(&::glGetString), GetString)                        \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)            \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                          \
    X(decltype(&::glPixelStorei), PixelStorei)                    \
    X(decltype(&::glReadBuffer), ReadBuffer)                      \
    X(decltype(&::glReadPixels), ReadPixels)                      \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)          \
    X(decltype(&::glScissor), Scissor)                            \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                        \
    X(decltype(&::glStencilFunc), StencilFunc)                    \
    X(decltype(&::glStencilOp), StencilOp)                        \
    X(decltype(&::glTexImage2D), TexImage2D)                      \
    X(decltype(&::glTexParameteri), TexParameteri)                \
    X(decltype(&::glTexSubImage2D), TexSubImage2D)                \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                              \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                              \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                            \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                            \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)          \
    X(decltype(&::glViewport), Viewport)

namespace gl::es {

// One function pointer per entry of MIRAVELD_ES_ENTRY_POINTS, in the list's order and under the
// list's name without the gl prefix, so that a call reads gES.BindTexture(...) in the place of
// glBindTexture(...). Every member starts null, so a member that was never filled is null rather
// than a stray address. Because the members come from the list alone, a name added to or dropped
// from the list changes this struct with no edit here.
struct EntryPoints {
// Each X(type, name) becomes one member declaration with a null default: X(PFNGLACTIVETEXTUREPROC,
// ActiveTexture) turns into "PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;". The #undef right
// after the expansion frees the helper name so the list can be expanded again elsewhere with
// another X.
#define MIRAVELD_ES_MEMBER(type, name) type name = nullptr;
    // Expands the whole list inside the struct body, giving one member per entry point.
    MIRAVELD_ES_ENTRY_POINTS(MIRAVELD_ES_MEMBER)
#undef MIRAVELD_ES_MEMBER
};
// Filled by ResolveEntryPoints; the es backend calls ES only through it.
extern EntryPoints gES;

// Looks every entry point up; false with the first missing name.
bool ResolveEntryPoints(ProcLookup lookup, std::string& missing);

}  // namespace gl::es
