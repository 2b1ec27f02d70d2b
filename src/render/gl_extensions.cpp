/*
 * Fetches GL_ARB_multitexture's three entry points into the global gGLExtensions through a look-up
 * the caller supplies. LoadMultitexture needs a current context, and ResetGLExtensions clears the
 * pointers once that context is gone.
 */
#include "render/gl_extensions.h"
#include "gl/gl.h"

#include <cstring>

GLExtensions gGLExtensions;

bool LoadMultitexture(GLProcLookup lookup)
{
    const char* extensions = reinterpret_cast<const char*>(gl::GetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "GL_ARB_multitexture")) return false;
    gGLExtensions.glMultiTexCoord2fARB = reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(lookup("glMultiTexCoord2fARB"));
    gGLExtensions.glActiveTextureARB = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(lookup("glActiveTextureARB"));
    gGLExtensions.glClientActiveTextureARB =
        reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(lookup("glClientActiveTextureARB"));
    // The pointers are stored even when only some are found; the result is true only when all
    // three are.
    return gGLExtensions.glMultiTexCoord2fARB && gGLExtensions.glActiveTextureARB &&
           gGLExtensions.glClientActiveTextureARB;
}

void ResetGLExtensions()
{
    gGLExtensions = GLExtensions{};
}
