// The preview's drawing over the show's frame: the plain state it draws
// in, and the frame kept as a picture and drawn back.
#include "player/overlay_drawing.h"

#include "gl/gl.h"

#include <initializer_list>

namespace {

// Selects texture unit `unit`; without the multitexture entry points only
// unit 0 exists. False when the unit cannot be selected.
bool SelectUnit(GLenum unit)
{
    if (gl::HasMultitexture()) {
        gl::ActiveTextureARB(unit);
        return true;
    }
    return unit == GL_TEXTURE0_ARB;
}

// The buffer the show draws into is the one to read: the offscreen
// driver's surface has no back buffer.
void ReadTheDrawBuffer()
{
    GLint drawBuffer = GL_BACK;
    gl::GetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    gl::ReadBuffer(static_cast<GLenum>(drawBuffer));
}

}  // namespace

void BeginOverlayDrawing(int width, int height)
{
    gl::PushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        if (!SelectUnit(unit)) continue;
        gl::Disable(GL_TEXTURE_1D);
        gl::Disable(GL_TEXTURE_2D);
        for (GLenum coordinate : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
            gl::Disable(coordinate);
    }
    for (GLenum capability : {GL_LIGHTING, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_BLEND, GL_FOG,
                              GL_SCISSOR_TEST, GL_COLOR_LOGIC_OP, GL_INDEX_LOGIC_OP, GL_COLOR_MATERIAL, GL_CULL_FACE})
        gl::Disable(capability);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::Viewport(0, 0, width, height);
    gl::MatrixMode(GL_PROJECTION);
    gl::PushMatrix();
    gl::LoadIdentity();
    gl::Ortho(0.0, width, 0.0, height, -1.0, 1.0);
    gl::MatrixMode(GL_MODELVIEW);
    gl::PushMatrix();
    gl::LoadIdentity();
}

void EndOverlayDrawing()
{
    gl::MatrixMode(GL_MODELVIEW);
    gl::PopMatrix();
    gl::MatrixMode(GL_PROJECTION);
    gl::PopMatrix();
    // The attributes bring back the matrix mode, the viewport, the enables,
    // the colour, the list base and the active texture unit.
    gl::PopAttrib();
}

void KeepFramePicture(FramePicture& picture, int width, int height)
{
    // The texture group holds the active unit and every unit's binding; the
    // pixel group the read buffer.
    gl::PushAttrib(GL_TEXTURE_BIT | GL_PIXEL_MODE_BIT);
    SelectUnit(GL_TEXTURE0_ARB);
    if (!picture.texture) gl::GenTextures(1, &picture.texture);
    gl::BindTexture(GL_TEXTURE_2D, picture.texture);
    ReadTheDrawBuffer();
    if (picture.width == width && picture.height == height) {
        gl::CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    } else {
        // A texture of the window's own size: every pixel once, unfiltered.
        gl::CopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 0, 0, width, height, 0);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        picture.width = width;
        picture.height = height;
    }
    gl::PopAttrib();
}

bool DrawFramePicture(const FramePicture& picture, int width, int height)
{
    if (!picture.texture || picture.width != width || picture.height != height) return false;
    BeginOverlayDrawing(width, height);
    gl::Enable(GL_TEXTURE_2D);
    gl::BindTexture(GL_TEXTURE_2D, picture.texture);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl::MatrixMode(GL_TEXTURE);
    gl::PushMatrix();
    gl::LoadIdentity();
    gl::Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    gl::Begin(GL_QUADS);
    gl::TexCoord2f(0.0f, 0.0f);
    gl::Vertex2i(0, 0);
    gl::TexCoord2f(1.0f, 0.0f);
    gl::Vertex2i(width, 0);
    gl::TexCoord2f(1.0f, 1.0f);
    gl::Vertex2i(width, height);
    gl::TexCoord2f(0.0f, 1.0f);
    gl::Vertex2i(0, height);
    gl::End();
    gl::PopMatrix();
    EndOverlayDrawing();
    return true;
}

void DeleteFramePicture(FramePicture& picture)
{
    if (picture.texture) gl::DeleteTextures(1, &picture.texture);
    picture = FramePicture{};
}

void ClearTopRows(int rows, int width, int height)
{
    if (rows <= 0) return;
    gl::PushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(0, height - rows, width, rows);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Black as start-up clears the window.
    gl::ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::PopAttrib();
}
