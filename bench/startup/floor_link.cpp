// Floor of "a program that starts": links SDL 2, GL and GLU (and, being C++
// like the engine, libstdc++), calls one cheap function of each so that no
// linker drops them (run also links with --no-as-needed), and returns 0.
#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

int main(int, char**)
{
    SDL_version version;
    SDL_GetVersion(&version);                      // SDL 2: no initialisation needed
    const GLubyte* text = gluErrorString(GL_NO_ERROR);  // GLU: a table look-up
    GLenum error = glGetError();                   // GL: without a context, a no-op through the dispatch
    return version.major == 2 && text != nullptr && error == GL_NO_ERROR ? 0 : 1;
}
