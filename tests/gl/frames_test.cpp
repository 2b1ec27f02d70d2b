// The same small scenes drawn through the layer on desktop GL and on the es
// backend: the frames must match within the tolerance, and the es backend
// must refuse nothing the scenes ask.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gl/layer_frames.h"

namespace {

constexpr int kSide = 96;

// A texture of `w` x `h` pixels (RGB or RGBA) in a pattern of its own,
// linear filtering, no mip-maps.
GLuint MakeTexture(int w, int h, bool alpha, int seed)
{
    const int channels = alpha ? 4 : 3;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[(static_cast<std::size_t>(y) * w + x) * channels + c] =
                    static_cast<std::uint8_t>((x * 37 + y * 91 + c * 53 + seed * 29) % 256);
    GLuint name = 0;
    gl::GenTextures(1, &name);
    gl::BindTexture(GL_TEXTURE_2D, name);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_RGBA : GL_RGB, w, h, 0, alpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                   pixels.data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

void Clear(float r, float g, float b, float a)
{
    gl::ClearColor(r, g, b, a);
    gl::ClearDepth(1.0);
    gl::ClearStencil(0);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Window coordinates: (0, 0) the bottom left pixel corner.
void PixelProjection()
{
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Ortho(0.0, kSide, 0.0, kSide, -1.0, 1.0);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
}

void ImmediatePrimitives()
{
    Clear(0.1f, 0.1f, 0.2f, 1.0f);
    PixelProjection();
    gl::ShadeModel(GL_SMOOTH);
    gl::Begin(GL_TRIANGLES);
    gl::Color3f(1, 0, 0);
    gl::Vertex2f(4, 4);
    gl::Color3f(0, 1, 0);
    gl::Vertex2f(44, 8);
    gl::Color3f(0, 0, 1);
    gl::Vertex2f(20, 40);
    gl::End();
    gl::Begin(GL_QUADS);
    gl::Color4f(1, 1, 0, 1);
    gl::Vertex2i(50, 4);
    gl::Color4f(0, 1, 1, 1);
    gl::Vertex2i(92, 6);
    gl::Color4f(1, 0, 1, 1);
    gl::Vertex2i(88, 44);
    gl::Color4f(0.3f, 0.3f, 0.3f, 1);
    gl::Vertex2i(54, 40);
    gl::End();
    // Flat shading takes each triangle's last vertex.
    gl::ShadeModel(GL_FLAT);
    gl::Begin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 8; ++i) {
        gl::Color3f(i / 8.0f, 1.0f - i / 8.0f, (i % 3) / 2.0f);
        gl::Vertex3f(4.0f + i * 10.0f, i % 2 ? 70.0f : 50.0f, 0.0f);
    }
    gl::End();
    gl::ShadeModel(GL_SMOOTH);
    // Colours beyond [0, 1] are clamped: white, and a fully transparent fade.
    gl::Color4d(255.0, 255.0, 255.0, 255.0);
    gl::Recti(4, 76, 30, 92);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::Color4f(1.0f, 0.0f, 0.0f, -0.5f);
    gl::Recti(10, 80, 60, 94);
    gl::Color4f(0.0f, 1.0f, 0.0f, 0.5f);
    const GLfloat corner[3] = {90, 92, 0};
    gl::Begin(GL_TRIANGLES);
    gl::Vertex2f(40, 76);
    gl::Vertex2f(90, 76);
    gl::Vertex3fv(corner);
    gl::End();
    gl::Disable(GL_BLEND);
}

// The scene renderer's two array paths: interleaved textured triangles, and
// light-map runs (colour array, then both units' coordinate arrays).
void ClientArrays()
{
    Clear(0, 0, 0, 1);
    PixelProjection();
    const GLuint base = MakeTexture(8, 8, false, 1);
    const GLuint lightMap = MakeTexture(4, 4, false, 2);
    gl::Enable(GL_TEXTURE_2D);
    gl::BindTexture(GL_TEXTURE_2D, base);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl::Color4f(1, 1, 1, 1);
    // u, v, normal, position
    const float interleaved[] = {
        0, 0, 0, 0, 1, 4, 4, 0, 1, 0, 0, 0, 1, 44, 4, 0, 1, 1, 0, 0, 1, 44, 44, 0,
        0, 0, 0, 0, 1, 4, 4, 0, 1, 1, 0, 0, 1, 44, 44, 0, 0, 1, 0, 0, 1, 4, 44, 0,
    };
    gl::PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    gl::InterleavedArrays(GL_T2F_N3F_V3F, 0, interleaved);
    gl::DrawArrays(GL_TRIANGLES, 0, 6);
    gl::PopClientAttrib();
    // The pop switched the arrays off again: this draws nothing.
    gl::DrawArrays(GL_TRIANGLES, 0, 6);

    // u, v, r, g, b, lu, lv, x, y, z
    const float runs[] = {
        0, 0, 1, 0, 0, 0, 0, 50, 4, 0, 1, 0, 0, 1, 0, 1, 0, 92, 4, 0, 1, 1, 0, 0, 1, 1, 1, 92, 44, 0,
        0, 0, 1, 1, 0, 0, 0, 4, 50, 0, 1, 0, 0, 1, 1, 1, 0, 44, 50, 0, 1, 1, 1, 0, 1, 1, 1, 44, 92, 0,
        0, 0, 1, 1, 1, 0, 0, 50, 50, 0, 1, 0, 1, 1, 1, 1, 0, 92, 50, 0, 1, 1, 1, 1, 1, 1, 1, 92, 92, 0,
    };
    constexpr GLsizei stride = 10 * sizeof(float);
    gl::VertexPointer(3, GL_FLOAT, stride, runs + 7);
    gl::ColorPointer(3, GL_FLOAT, stride, runs + 2);
    gl::ClientActiveTextureARB(GL_TEXTURE1);
    gl::TexCoordPointer(2, GL_FLOAT, stride, runs + 5);
    gl::ClientActiveTextureARB(GL_TEXTURE0);
    gl::TexCoordPointer(2, GL_FLOAT, stride, runs);
    gl::EnableClientState(GL_VERTEX_ARRAY);
    gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl::DisableClientState(GL_NORMAL_ARRAY);
    // A coloured run ...
    gl::EnableClientState(GL_COLOR_ARRAY);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::DisableClientState(GL_COLOR_ARRAY);
    gl::Color3f(1, 1, 1);
    // ... and two light-mapped ones: base replaced, times the light map.
    gl::ActiveTextureARB(GL_TEXTURE0);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl::ActiveTextureARB(GL_TEXTURE1);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl::BindTexture(GL_TEXTURE_2D, lightMap);
    gl::Enable(GL_TEXTURE_2D);
    gl::ClientActiveTextureARB(GL_TEXTURE1);
    gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl::DrawArrays(GL_TRIANGLES, 3, 6);
    gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl::ClientActiveTextureARB(GL_TEXTURE0);
    gl::Disable(GL_TEXTURE_2D);
    gl::ActiveTextureARB(GL_TEXTURE0);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl::DisableClientState(GL_VERTEX_ARRAY);
    gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void TexturedQuad(float x0, float y0, float x1, float y1)
{
    gl::Begin(GL_QUADS);
    gl::TexCoord2f(0, 0);
    gl::MultiTexCoord2fARB(GL_TEXTURE1, 0, 0);
    gl::Vertex2f(x0, y0);
    gl::TexCoord2f(1, 0);
    gl::MultiTexCoord2fARB(GL_TEXTURE1, 1, 0);
    gl::Vertex2f(x1, y0);
    gl::TexCoord2f(1, 1);
    gl::MultiTexCoord2fARB(GL_TEXTURE1, 1, 1);
    gl::Vertex2f(x1, y1);
    gl::TexCoord2f(0, 1);
    gl::MultiTexCoord2fARB(GL_TEXTURE1, 0, 1);
    gl::Vertex2f(x0, y1);
    gl::End();
}

// Two units in their environments; a unit with texture 0 or an incomplete
// texture draws as if switched off.
void TwoUnits()
{
    Clear(0, 0, 0, 1);
    PixelProjection();
    const GLuint rgb = MakeTexture(8, 8, false, 3);
    const GLuint rgba = MakeTexture(8, 8, true, 4);
    const GLuint incomplete = MakeTexture(8, 8, false, 5);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);  // no levels below
    gl::Color4f(0.9f, 0.6f, 0.3f, 0.8f);
    struct Case {
        GLenum env0, env1;
        GLuint tex0, tex1;
    };
    const Case cases[] = {
        {GL_MODULATE, GL_MODULATE, rgb, rgba}, {GL_REPLACE, GL_MODULATE, rgba, rgb}, {GL_MODULATE, GL_REPLACE, rgb, rgba},
        {GL_REPLACE, GL_MODULATE, rgb, 0},     {GL_MODULATE, GL_MODULATE, rgba, incomplete}, {GL_DECAL, GL_ADD, rgba, rgb},
        {GL_ADD, GL_DECAL, rgb, rgba},         {GL_MODULATE, GL_REPLACE, incomplete, rgb},  {GL_REPLACE, GL_REPLACE, 0, 0},
    };
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int i = 0; i < 9; ++i) {
        const Case& c = cases[i];
        gl::ActiveTextureARB(GL_TEXTURE1);
        gl::Enable(GL_TEXTURE_2D);
        gl::BindTexture(GL_TEXTURE_2D, c.tex1);
        gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(c.env1));
        gl::ActiveTextureARB(GL_TEXTURE0);
        gl::Enable(GL_TEXTURE_2D);
        gl::BindTexture(GL_TEXTURE_2D, c.tex0);
        gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(c.env0));
        const float x = 4.0f + (i % 3) * 31.0f, y = 4.0f + (i / 3) * 31.0f;
        TexturedQuad(x, y, x + 28, y + 28);
    }
}

// The fragment stages as the engine sets them: the opaque-only alpha test,
// blends against destination alpha with an alpha-only colour mask, the
// shadow volumes' stencil counting, depth, culling and the letterbox.
void Fragments()
{
    Clear(0.2f, 0.2f, 0.2f, 0.0f);
    PixelProjection();
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(0, kSide / 8, kSide, kSide * 3 / 4);
    // Alpha test: only alpha 1 passes, then only alpha >= 0.5.
    gl::Enable(GL_ALPHA_TEST);
    gl::AlphaFunc(GL_EQUAL, 1.0f);
    gl::Begin(GL_QUADS);
    gl::Color4f(1, 0, 0, 1);
    gl::Vertex2f(0, 0);
    gl::Color4f(1, 0, 0, 0);
    gl::Vertex2f(40, 0);
    gl::Vertex2f(40, 40);
    gl::Color4f(1, 0, 0, 1);
    gl::Vertex2f(0, 40);
    gl::End();
    gl::AlphaFunc(GL_GEQUAL, 0.5f);
    gl::Begin(GL_QUADS);
    gl::Color4f(0, 1, 0, 0);
    gl::Vertex2f(44, 0);
    gl::Color4f(0, 1, 0, 1);
    gl::Vertex2f(96, 0);
    gl::Vertex2f(96, 40);
    gl::Color4f(0, 1, 0, 0);
    gl::Vertex2f(44, 40);
    gl::End();
    gl::Disable(GL_ALPHA_TEST);
    // Destination alpha: written alone, then blended by.
    gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    gl::Color4f(1, 1, 1, 0.25f);
    gl::Recti(0, 44, 48, 70);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
    gl::Color4f(0, 0, 1, 1);
    gl::Recti(0, 44, 48, 70);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
    gl::Color4f(0.5f, 0.5f, 0, 0.5f);
    gl::Recti(10, 50, 30, 90);
    gl::Disable(GL_BLEND);
    // Depth: a far quad, a near one half over it, a farther one hidden.
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    gl::Begin(GL_QUADS);
    gl::Color3f(1, 1, 0);
    gl::Vertex3f(52, 44, 0.5f);
    gl::Vertex3f(94, 44, 0.5f);
    gl::Vertex3f(94, 70, -0.5f);
    gl::Vertex3f(52, 70, -0.5f);
    gl::Color3f(0, 1, 1);
    gl::Vertex3f(60, 50, 0.0f);
    gl::Vertex3f(90, 50, 0.0f);
    gl::Vertex3f(90, 66, 0.0f);
    gl::Vertex3f(60, 66, 0.0f);
    gl::End();
    gl::DepthFunc(GL_LEQUAL);
    gl::Color3f(1, 0, 1);
    gl::Recti(56, 46, 70, 80);
    gl::Disable(GL_DEPTH_TEST);
    // Stencil: front faces count up, back faces down (culled by turns),
    // then what is left non-zero is darkened.
    gl::Enable(GL_STENCIL_TEST);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl::StencilFunc(GL_ALWAYS, 1, ~0u);
    gl::FrontFace(GL_CCW);
    gl::StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    gl::Recti(20, 72, 80, 86);  // counter-clockwise: front
    gl::FrontFace(GL_CW);
    gl::StencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    gl::Recti(50, 72, 90, 86);
    gl::FrontFace(GL_CCW);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::StencilFunc(GL_NOTEQUAL, 0, ~0u);
    gl::StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::Color4f(0, 0, 0, 0.6f);
    gl::Disable(GL_CULL_FACE);
    gl::Recti(0, 0, kSide, kSide);
    gl::Disable(GL_STENCIL_TEST);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_SCISSOR_TEST);
}

// Bitmaps from display lists with the raster position's rules.
void Bitmaps()
{
    Clear(0, 0, 0.3f, 1);
    PixelProjection();
    const GLuint base = gl::GenLists(3);
    // 8 x 8, rows of one byte, the first bit the left pixel.
    const GLubyte arrow[8] = {0x18, 0x3C, 0x7E, 0xFF, 0x18, 0x18, 0x18, 0x18};
    // 12 x 5 with rows padded to 2 bytes, read lowest bit first.
    const GLubyte bar[10] = {0xF1, 0x0C, 0x11, 0x08, 0xFF, 0x0F, 0x11, 0x08, 0xF1, 0x0C};
    gl::PushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::NewList(base, GL_COMPILE);
    gl::Bitmap(8, 8, 0.0f, 0.0f, 10.0f, 0.0f, arrow);
    gl::EndList();
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 2);
    gl::PixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    gl::NewList(base + 1, GL_COMPILE);
    gl::Bitmap(12, 5, 2.0f, 1.0f, 14.0f, 1.0f, bar);
    gl::EndList();
    gl::NewList(base + 2, GL_COMPILE);
    gl::Bitmap(0, 0, 0.0f, 0.0f, 6.0f, 0.0f, arrow);
    gl::EndList();
    gl::PopClientAttrib();
    gl::ListBase(base);
    const GLubyte text[] = {0, 1, 2, 0, 1, 0};
    // The colour is the one current when the position was set.
    gl::Color3f(1, 0.5f, 0);
    gl::RasterPos2i(4, 8);
    gl::Color3f(0, 1, 0);
    gl::CallLists(6, GL_UNSIGNED_BYTE, text);
    gl::RasterPos2i(4, 30);
    gl::CallLists(6, GL_UNSIGNED_BYTE, text);
    // Outside the view: nothing drawn until a valid position.
    gl::RasterPos2i(-20, 50);
    gl::Color3f(1, 1, 1);
    gl::CallLists(6, GL_UNSIGNED_BYTE, text);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::Color4f(1, 1, 1, 0.5f);
    gl::RasterPos2i(20, 60);
    gl::CallLists(6, GL_UNSIGNED_BYTE, text);
    gl::Disable(GL_BLEND);
    gl::DeleteLists(base, 3);
}

// gluBuild2DMipmaps of sides that are not powers of two, drawn magnified and
// minified.
void Mipmaps()
{
    Clear(0, 0, 0, 1);
    PixelProjection();
    const int w = 6, h = 3;
    std::vector<std::uint8_t> rgb(w * h * 3), rgba(5 * 5 * 4);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 47 % 256);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 71 % 256);
    GLuint names[2];
    gl::GenTextures(2, names);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::BindTexture(GL_TEXTURE_2D, names[0]);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    gl::Build2DMipmaps(GL_TEXTURE_2D, 3, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    gl::BindTexture(GL_TEXTURE_2D, names[1]);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    gl::Build2DMipmaps(GL_TEXTURE_2D, 4, 5, 5, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl::Enable(GL_TEXTURE_2D);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl::BindTexture(GL_TEXTURE_2D, names[0]);
    TexturedQuad(0, 0, 64, 64);
    TexturedQuad(66, 0, 70, 2);
    TexturedQuad(72, 0, 74, 1);
    gl::BindTexture(GL_TEXTURE_2D, names[1]);
    TexturedQuad(0, 66, 28, 94);
    TexturedQuad(66, 66, 68, 68);
    TexturedQuad(70, 66, 71, 67);
    gl::Disable(GL_TEXTURE_2D);
}

// The screen copy: what is drawn, copied into a texture, drawn back smaller
// over a cleared frame; then a part copied again into the same texture.
void ScreenCopy()
{
    ImmediatePrimitives();
    GLuint copy = 0;
    gl::GenTextures(1, &copy);
    gl::BindTexture(GL_TEXTURE_2D, copy);
    gl::CopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 128, 128, 0);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    Clear(0, 0, 0, 1);
    PixelProjection();
    gl::Enable(GL_TEXTURE_2D);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const float part = static_cast<float>(kSide) / 128.0f;
    gl::Begin(GL_QUADS);
    gl::TexCoord2f(0, 0);
    gl::Vertex2f(0, 0);
    gl::TexCoord2f(part, 0);
    gl::Vertex2f(kSide, 0);
    gl::TexCoord2f(part, part);
    gl::Vertex2f(kSide, kSide / 2.0f);
    gl::TexCoord2f(0, part);
    gl::Vertex2f(0, kSide / 2.0f);
    gl::End();
    gl::CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kSide, kSide / 2);
    gl::Begin(GL_QUADS);
    gl::TexCoord2f(0, 0);
    gl::Vertex2f(0, kSide / 2.0f);
    gl::TexCoord2f(part, 0);
    gl::Vertex2f(kSide, kSide / 2.0f);
    gl::TexCoord2f(part, part / 2);
    gl::Vertex2f(kSide, kSide);
    gl::TexCoord2f(0, part / 2);
    gl::Vertex2f(0, kSide);
    gl::End();
    gl::Disable(GL_TEXTURE_2D);
}

// The engine's matrices: a perspective with a camera matrix multiplied in,
// an object rotated and translated, a pushed texture matrix.
void Matrices()
{
    Clear(0, 0, 0, 1);
    gl::Enable(GL_DEPTH_TEST);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Perspective(45.0, 1.0, 0.1, 100.0);
    const GLfloat camera[16] = {1, 0, 0, 0, 0, 0.9f, -0.43f, 0, 0, 0.43f, 0.9f, 0, 0, 0, -1, 1};
    gl::MultMatrixf(camera);
    gl::Translated(0.0, 0.0, -3.0);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    const GLuint texture = MakeTexture(4, 4, false, 7);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl::Enable(GL_TEXTURE_2D);
    gl::MatrixMode(GL_TEXTURE);
    gl::PushMatrix();
    gl::Rotatef(20.0f, 0.0f, 0.0f, 1.0f);
    gl::Translatef(0.25f, 0.0f, 0.0f);
    gl::MatrixMode(GL_MODELVIEW);
    for (int i = 0; i < 3; ++i) {
        gl::PushMatrix();
        gl::Translatef(-1.2f + i * 1.2f, 0.0f, 0.0f);
        gl::Rotatef(30.0f * i + 10.0f, 0.3f, 1.0f, 0.2f);
        const GLfloat scale[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1};
        gl::MultMatrixf(scale);
        gl::Color3f(1.0f, 0.4f + 0.3f * i, 0.5f);
        gl::Begin(GL_QUADS);
        for (int face = 0; face < 2; ++face) {
            const float z = face ? -1.0f : 1.0f;
            gl::TexCoord2f(0, 0);
            gl::Vertex3f(-1, -1, z);
            gl::TexCoord2f(2, 0);
            gl::Vertex3f(1, -1, z);
            gl::TexCoord2f(2, 2);
            gl::Vertex3f(1, 1, z);
            gl::TexCoord2f(0, 2);
            gl::Vertex3f(-1, 1, z);
        }
        gl::End();
        gl::PopMatrix();
    }
    gl::MatrixMode(GL_TEXTURE);
    gl::PopMatrix();
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadMatrixf(camera);
    gl::Disable(GL_TEXTURE_2D);
    gl::Color3f(0.2f, 0.9f, 0.2f);
    gl::Begin(GL_TRIANGLES);
    gl::Vertex3f(-0.5f, -1.0f, 0.5f);
    gl::Vertex3f(0.5f, -1.0f, 0.5f);
    gl::Vertex3f(0.0f, -0.2f, 0.0f);
    gl::End();
    gl::Disable(GL_DEPTH_TEST);
}

struct SceneCase {
    const char* name;
    void (*draw)();
};

const SceneCase kScenes[] = {
    {"ImmediatePrimitives", ImmediatePrimitives}, {"ClientArrays", ClientArrays}, {"TwoUnits", TwoUnits},
    {"Fragments", Fragments},                     {"Bitmaps", Bitmaps},           {"Mipmaps", Mipmaps},
    {"ScreenCopy", ScreenCopy},                   {"Matrices", Matrices},
};

class LayerScenes : public testing::TestWithParam<SceneCase> {};

TEST_P(LayerScenes, DrawTheSameFrameOnBothBackends)
{
    const SceneCase& scene = GetParam();
    const LayerFrame es = DrawThroughLayer(gl::Backend::Es, kSide, kSide, scene.draw);
    const LayerFrame desktop = DrawThroughLayer(gl::Backend::Desktop, kSide, kSide, scene.draw);
    ASSERT_EQ(desktop.error, "");
    ASSERT_EQ(es.error, "");
    EXPECT_EQ(es.faults, 0) << "the es backend refused a call of the scene";
    EXPECT_EQ(desktop.glError, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(es.glError, static_cast<GLenum>(GL_NO_ERROR));
    const FrameDifference d = CompareFrames(desktop, es);
    EXPECT_TRUE(FramesMatch(d, desktop)) << Describe(d);
    std::printf("[ scene %s ] %s\n", scene.name, Describe(d).c_str());
    // The scene draws something: not one flat colour.
    bool varied = false;
    for (std::size_t i = 3; i < desktop.rgb.size() && !varied; ++i) varied = desktop.rgb[i] != desktop.rgb[i % 3];
    EXPECT_TRUE(varied);
}

INSTANTIATE_TEST_SUITE_P(Scenes, LayerScenes, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

}  // namespace
