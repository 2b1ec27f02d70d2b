// The GL extension entry points the renderers call: GL_ARB_multitexture's,
// fetched once a context exists. The window layer hands over its platform's
// look-up so that nothing here knows the window system.
#pragma once

#include <GL/gl.h>

struct GLExtensions {
    PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB = nullptr;
    PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;
};
extern GLExtensions gGLExtensions;

using GLProcLookup = void* (*)(const char* name);

// True when the current context has GL_ARB_multitexture and `lookup` finds
// its three entry points (kept in gGLExtensions). Needs a current context.
bool LoadMultitexture(GLProcLookup lookup);

// Forgets the entry points (the context they belong to is gone).
void ResetGLExtensions();
