// The entry points the es backend may resolve, each checked by the compiler
// against the OpenGL ES 3.0 header: a name ES 3.0 lacks does not build.
// This file sees no desktop GL header.
#include <GLES3/gl3.h>

#include "gl/es3_names.h"

// Only the declaration is looked at: nothing is linked.
#define ES30(name) (sizeof(&::name) ? #name : #name)

std::vector<std::string> Es30NamesTheLayerResolves()
{
    return {
        ES30(glActiveTexture), ES30(glAttachShader), ES30(glBindBuffer), ES30(glBindFramebuffer),
        ES30(glBindRenderbuffer), ES30(glBlitFramebuffer), ES30(glDeleteRenderbuffers),
        ES30(glFramebufferRenderbuffer), ES30(glGenRenderbuffers), ES30(glRenderbufferStorage),
        ES30(glBindTexture), ES30(glBindVertexArray), ES30(glBlendFunc), ES30(glBufferData),
        ES30(glBufferSubData), ES30(glCheckFramebufferStatus), ES30(glClear), ES30(glClearColor),
        ES30(glClearDepthf), ES30(glClearStencil), ES30(glColorMask), ES30(glCompileShader),
        ES30(glCopyTexImage2D), ES30(glCopyTexSubImage2D), ES30(glCreateProgram), ES30(glCreateShader),
        ES30(glCullFace), ES30(glDeleteBuffers), ES30(glDeleteFramebuffers), ES30(glDeleteProgram),
        ES30(glDeleteShader), ES30(glDeleteTextures), ES30(glDeleteVertexArrays), ES30(glDepthFunc),
        ES30(glDepthMask), ES30(glDisable), ES30(glDrawArrays), ES30(glEnable), ES30(glEnableVertexAttribArray),
        ES30(glFinish), ES30(glFramebufferTexture2D), ES30(glFrontFace), ES30(glGenBuffers),
        ES30(glGenFramebuffers), ES30(glGenTextures), ES30(glGenVertexArrays), ES30(glGetError),
        ES30(glGetIntegerv), ES30(glGetProgramInfoLog), ES30(glGetProgramiv), ES30(glGetShaderInfoLog),
        ES30(glGetShaderiv), ES30(glGetString), ES30(glGetUniformLocation), ES30(glLinkProgram),
        ES30(glPixelStorei), ES30(glReadBuffer), ES30(glReadPixels), ES30(glScissor), ES30(glShaderSource),
        ES30(glStencilFunc), ES30(glStencilOp), ES30(glTexImage2D), ES30(glTexParameteri),
        ES30(glTexSubImage2D), ES30(glUniform1f), ES30(glUniform1i), ES30(glUniform4fv),
        ES30(glUniformMatrix3fv), ES30(glUniformMatrix4fv), ES30(glUseProgram), ES30(glVertexAttribPointer),
        ES30(glViewport),
    };
}
