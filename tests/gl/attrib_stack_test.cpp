// The attribute stacks: after a push, a change of the group and a pop, what
// is drawn next is what was drawn before the change, for each group the
// engine pushes (and GL_ALL_ATTRIB_BITS), on both backends.
#include <gtest/gtest.h>

#include <vector>
#include <cstring>

#include "gl/layer_frames.h"

namespace {

constexpr int kSide = 64;

struct StackState {
    GLuint textures[2] = {};
    GLuint glyphs = 0;
};
StackState gStack;

// State far from GL's defaults in every group, so that a pop restoring a
// default instead of the pushed value shows.
void SetUpState()
{
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Ortho(0.0, kSide, 0.0, kSide, -1.0, 1.0);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    gl::ClearColor(0.1f, 0.2f, 0.3f, 0.5f);
    gl::ClearDepth(0.9);
    gl::ClearStencil(0);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::Enable(GL_ALPHA_TEST);
    gl::AlphaFunc(GL_GEQUAL, 0.2f);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_STENCIL_TEST);
    gl::StencilFunc(GL_EQUAL, 0, ~0u);
    gl::StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_FRONT);
    gl::FrontFace(GL_CW);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(2, 4, 58, 56);
    gl::Viewport(1, 2, 62, 60);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_FALSE, GL_TRUE);
    gl::ShadeModel(GL_FLAT);
    gl::Enable(GL_LIGHTING);
    const GLfloat diffuse[4] = {0.9f, 0.8f, 0.2f, 1}, ambient[4] = {0.3f, 0.1f, 0.1f, 1}, position[4] = {40, 50, 30, 1};
    gl::Lightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    gl::Lightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    gl::Lightfv(GL_LIGHT0, GL_POSITION, position);
    gl::Enable(GL_LIGHT0);
    gl::GenTextures(2, gStack.textures);
    for (int t = 0; t < 2; ++t) {
        const GLubyte pixels[4 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, static_cast<GLubyte>(t * 255), 255, 255};
        gl::BindTexture(GL_TEXTURE_2D, gStack.textures[t]);
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    gl::BindTexture(GL_TEXTURE_2D, gStack.textures[0]);
    gl::Enable(GL_TEXTURE_2D);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gStack.glyphs = gl::GenLists(1);
    const GLubyte block[4] = {0xF0, 0x90, 0x90, 0xF0};
    gl::NewList(gStack.glyphs, GL_COMPILE);
    gl::Bitmap(4, 4, 0, 0, 5, 0, block);
    gl::EndList();
    gl::ListBase(gStack.glyphs);
    gl::Color4f(0.8f, 0.5f, 0.9f, 0.7f);
    gl::Normal3f(0.0f, 0.6f, 0.8f);
    gl::TexCoord2f(0.75f, 0.25f);
}

// Draws with whatever state is current and leaves it as it found it. What
// it changes on the way is put back by hand, not by nested pushes: Mesa's
// desktop driver does not restore a group pushed twice when the outer push
// is popped.
void DrawBase()
{
    // The whole frame is wiped first: the scissor box and colour mask of
    // the state would keep what an earlier drawing left outside them.
    GLfloat clearColor[4];
    GLint colorMask[4];
    gl::GetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    gl::GetIntegerv(GL_COLOR_WRITEMASK, colorMask);
    const bool scissor = gl::IsEnabled(GL_SCISSOR_TEST);
    gl::Disable(GL_SCISSOR_TEST);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::ClearColor(0, 0, 0, 0);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::ClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    gl::ColorMask(static_cast<GLboolean>(colorMask[0]), static_cast<GLboolean>(colorMask[1]),
                  static_cast<GLboolean>(colorMask[2]), static_cast<GLboolean>(colorMask[3]));
    if (scissor) gl::Enable(GL_SCISSOR_TEST);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    GLint active = GL_TEXTURE0;
    gl::GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    GLfloat normal[3], texCoord[4];
    gl::GetFloatv(GL_CURRENT_NORMAL, normal);
    gl::ActiveTextureARB(GL_TEXTURE0);
    gl::GetFloatv(GL_CURRENT_TEXTURE_COORDS, texCoord);
    gl::ActiveTextureARB(static_cast<GLenum>(active));
    gl::PushMatrix();
    gl::Rotatef(10.0f, 0.0f, 0.0f, 1.0f);
    gl::Begin(GL_QUADS);
    // Clockwise: the front face here, and culled.
    gl::Vertex3f(5, 5, 0.5f);
    gl::Vertex3f(5, 25, 0.5f);
    gl::Vertex3f(25, 25, 0.5f);
    gl::Vertex3f(25, 5, 0.5f);
    // Counter-clockwise: drawn, in the current normal and coordinates.
    gl::Vertex3f(30, 5, 0.2f);
    gl::Vertex3f(60, 5, 0.2f);
    gl::Vertex3f(60, 40, -0.9f);
    gl::Vertex3f(30, 40, -0.9f);
    gl::Normal3f(0.0f, 0.0f, 1.0f);
    gl::TexCoord2f(0.2f, 0.8f);
    gl::Vertex3f(10, 20, 0.0f);
    gl::Vertex3f(50, 20, 0.0f);
    gl::Vertex3f(50, 60, 0.0f);
    gl::TexCoord2f(0.9f, 0.1f);
    gl::Vertex3f(10, 60, 0.0f);
    gl::End();
    gl::PopMatrix();
    gl::Normal3f(normal[0], normal[1], normal[2]);
    gl::TexCoord2f(texCoord[0], texCoord[1]);

    // Bitmaps untextured and unlit, as the HUD draws them.
    const bool lighting = gl::IsEnabled(GL_LIGHTING);
    bool textured[2];
    for (int unit : {1, 0}) {
        gl::ActiveTextureARB(GL_TEXTURE0 + unit);
        textured[unit] = gl::IsEnabled(GL_TEXTURE_2D);
        gl::Disable(GL_TEXTURE_2D);
    }
    gl::Disable(GL_LIGHTING);
    gl::RasterPos2i(46, 52);
    const GLubyte text[3] = {0, 0, 0};
    gl::CallLists(3, GL_UNSIGNED_BYTE, text);
    for (int unit : {1, 0}) {
        gl::ActiveTextureARB(GL_TEXTURE0 + unit);
        if (textured[unit]) gl::Enable(GL_TEXTURE_2D);
    }
    if (lighting) gl::Enable(GL_LIGHTING);
    gl::ActiveTextureARB(static_cast<GLenum>(active));
}

// last after the pop (the es backend restores it, as GL says).
void ChangeCurrent()
{
    gl::Color4f(0.1f, 1.0f, 0.1f, 1.0f);
    gl::Normal3f(1.0f, 0.0f, 0.0f);
}

void ChangeEnables()
{
    for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_SCISSOR_TEST,
                       GL_LIGHT0, GL_TEXTURE_2D})
        gl::Disable(cap);
    gl::Enable(GL_LIGHT1);
}

void ChangeColorBuffer()
{
    gl::BlendFunc(GL_ONE, GL_ONE);
    gl::AlphaFunc(GL_LESS, 0.9f);
    gl::ColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::ClearColor(1, 0, 0, 1);
    gl::Disable(GL_BLEND);
}

void ChangeDepth()
{
    gl::DepthFunc(GL_GREATER);
    gl::DepthMask(GL_FALSE);
    gl::ClearDepth(0.1);
    gl::Disable(GL_DEPTH_TEST);
}

void ChangeStencil()
{
    gl::StencilFunc(GL_NEVER, 1, ~0u);
    gl::StencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    gl::ClearStencil(3);
}

void ChangePolygon()
{
    gl::CullFace(GL_FRONT_AND_BACK);
    gl::FrontFace(GL_CCW);
}

void ChangeScissor()
{
    gl::Scissor(0, 0, 20, 20);
    gl::Disable(GL_SCISSOR_TEST);
}

void ChangeViewport()
{
    gl::Viewport(10, 10, 30, 20);
}

void ChangeTransform()
{
    gl::MatrixMode(GL_PROJECTION);
}

void ChangeLighting()
{
    const GLfloat blue[4] = {0, 0, 1, 1}, position[4] = {-10, 0, 5, 1};
    gl::Lightfv(GL_LIGHT0, GL_DIFFUSE, blue);
    gl::Lightfv(GL_LIGHT0, GL_POSITION, position);
    gl::ShadeModel(GL_SMOOTH);
    gl::Disable(GL_LIGHTING);
}

void ChangeTexture()
{
    gl::BindTexture(GL_TEXTURE_2D, gStack.textures[1]);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl::ActiveTextureARB(GL_TEXTURE1);
    gl::Enable(GL_TEXTURE_2D);
    gl::BindTexture(GL_TEXTURE_2D, gStack.textures[0]);
}

void ChangeList()
{
    gl::ListBase(gStack.glyphs + 7);
}

void ChangeHint()
{
    gl::Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
}

void ChangeEverything()
{
    // The texture unit first: the other changes then land on unit 1 too.
    ChangeCurrent();
    ChangeColorBuffer();
    ChangeDepth();
    ChangeStencil();
    ChangePolygon();
    ChangeScissor();
    ChangeViewport();
    ChangeLighting();
    ChangeList();
    ChangeHint();
    ChangeTexture();
    ChangeEnables();
    ChangeTransform();
}

struct GroupCase {
    const char* name;
    GLbitfield mask;
    void (*change)();
};

const GroupCase kGroups[] = {
    {"Current", GL_CURRENT_BIT, ChangeCurrent},
    {"Enable", GL_ENABLE_BIT, ChangeEnables},
    {"ColorBuffer", GL_COLOR_BUFFER_BIT, ChangeColorBuffer},
    {"Depth", GL_DEPTH_BUFFER_BIT, ChangeDepth},
    {"Stencil", GL_STENCIL_BUFFER_BIT, ChangeStencil},
    {"Polygon", GL_POLYGON_BIT, ChangePolygon},
    {"ScissorAndColorBuffer", GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT, ChangeScissor},
    {"TransformAndViewport", GL_TRANSFORM_BIT | GL_VIEWPORT_BIT, [] { ChangeViewport(); ChangeTransform(); }},
    {"Lighting", GL_LIGHTING_BIT, ChangeLighting},
    {"TextureAndPixelMode", GL_TEXTURE_BIT | GL_PIXEL_MODE_BIT, ChangeTexture},
    {"List", GL_LIST_BIT, ChangeList},
    {"Hint", GL_HINT_BIT, ChangeHint},
    {"Shadows", GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT |
                    GL_CURRENT_BIT,
     [] { ChangeColorBuffer(); ChangeEnables(); ChangeStencil(); ChangeDepth(); ChangePolygon(); ChangeCurrent(); }},
    {"AllAttribBits", GL_ALL_ATTRIB_BITS, ChangeEverything},
};

class AttribStack : public testing::TestWithParam<std::tuple<gl::Backend, GroupCase>> {};

TEST_P(AttribStack, PopRestoresWhatIsDrawn)
{
    const auto& [backend, group] = GetParam();
    std::vector<std::uint8_t> before(kSide * kSide * 3), changed(kSide * kSide * 3);
    const LayerFrame after = DrawThroughLayer(backend, kSide, kSide, [&, &group = group] {
        SetUpState();
        DrawBase();
        gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl::ReadPixels(0, 0, kSide, kSide, GL_RGB, GL_UNSIGNED_BYTE, before.data());
        // The change itself shows (else the case would prove nothing) ...
        gl::PushAttrib(group.mask);
        group.change();
        gl::MatrixMode(GL_MODELVIEW);
        DrawBase();
        gl::ReadPixels(0, 0, kSide, kSide, GL_RGB, GL_UNSIGNED_BYTE, changed.data());
        gl::PopAttrib();
        // ... and is gone after the pop.
        gl::PushAttrib(group.mask);
        group.change();
        gl::PopAttrib();
        DrawBase();
    });
    ASSERT_EQ(after.error, "");
    EXPECT_EQ(after.faults, 0);
    EXPECT_EQ(after.glError, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(after.rgb == before) << "the frame after the pop differs from the one before the change";
    if (group.mask != GL_HINT_BIT) {
        EXPECT_FALSE(changed == before) << "the change does not show";
    }
}

// Mesa's desktop driver (22.3) does not bring the current values and the
// enables back in this sequence, so desktop GL runs only the other groups
// (the engine pushes those two only around drawing that sets them anew).
const GroupCase kDesktopGroups[] = {kGroups[2], kGroups[3], kGroups[4], kGroups[5], kGroups[6],
                                    kGroups[7], kGroups[8], kGroups[9], kGroups[10], kGroups[11]};

INSTANTIATE_TEST_SUITE_P(Groups, AttribStack,
                         testing::Combine(testing::Values(gl::Backend::Es), testing::ValuesIn(kGroups)),
                         [](const auto& info) {
                             return std::string(BackendName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });
INSTANTIATE_TEST_SUITE_P(DesktopGroups, AttribStack,
                         testing::Combine(testing::Values(gl::Backend::Desktop), testing::ValuesIn(kDesktopGroups)),
                         [](const auto& info) {
                             return std::string(BackendName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
