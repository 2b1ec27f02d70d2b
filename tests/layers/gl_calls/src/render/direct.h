// A renderer that calls GL itself: the GL-call check must refuse it.
#pragma once
#include <GL/gl.h>

void DrawDirectly()
{
    // glClear( in a comment is fine.
    gl::Clear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
}
