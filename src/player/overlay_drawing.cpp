// The preview's drawing over the show's frame: the plain state it draws
// in, and the frame kept as a picture and drawn back.
#include "player/overlay_drawing.h"

#include "render/gl_extensions.h"

#include <GL/gl.h>

#include <initializer_list>

namespace {

// Selects texture unit `unit`; without the multitexture entry points only
// unit 0 exists. False when the unit cannot be selected.
bool SelectUnit(GLenum unit)
{
    if (gGLExtensions.glActiveTextureARB) {
        gGLExtensions.glActiveTextureARB(unit);
        return true;
    }
    return unit == GL_TEXTURE0_ARB;
}

// The buffer the show draws into is the one to read: the offscreen
// driver's surface has no back buffer.
void ReadTheDrawBuffer()
{
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glReadBuffer(static_cast<GLenum>(drawBuffer));
}

}  // namespace

void BeginOverlayDrawing(int width, int height)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        if (!SelectUnit(unit)) continue;
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
        for (GLenum coordinate : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
            glDisable(coordinate);
    }
    for (GLenum capability : {GL_LIGHTING, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_BLEND, GL_FOG,
                              GL_SCISSOR_TEST, GL_COLOR_LOGIC_OP, GL_INDEX_LOGIC_OP, GL_COLOR_MATERIAL, GL_CULL_FACE})
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void EndOverlayDrawing()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // The attributes bring back the matrix mode, the viewport, the enables,
    // the colour, the list base and the active texture unit.
    glPopAttrib();
}

void KeepFramePicture(FramePicture& picture, int width, int height)
{
    // The texture group holds the active unit and every unit's binding; the
    // pixel group the read buffer.
    glPushAttrib(GL_TEXTURE_BIT | GL_PIXEL_MODE_BIT);
    SelectUnit(GL_TEXTURE0_ARB);
    if (!picture.texture) glGenTextures(1, &picture.texture);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    ReadTheDrawBuffer();
    if (picture.width == width && picture.height == height) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    } else {
        // A texture of the window's own size: every pixel once, unfiltered.
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 0, 0, width, height, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        picture.width = width;
        picture.height = height;
    }
    glPopAttrib();
}

bool DrawFramePicture(const FramePicture& picture, int width, int height)
{
    if (!picture.texture || picture.width != width || picture.height != height) return false;
    BeginOverlayDrawing(width, height);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(0, 0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(width, 0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(width, height);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(0, height);
    glEnd();
    glPopMatrix();
    EndOverlayDrawing();
    return true;
}

void DeleteFramePicture(FramePicture& picture)
{
    if (picture.texture) glDeleteTextures(1, &picture.texture);
    picture = FramePicture{};
}

void ClearTopRows(int rows, int width, int height)
{
    if (rows <= 0) return;
    glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, height - rows, width, rows);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Black as start-up clears the window.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
}
