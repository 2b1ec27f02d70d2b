// What the es backend answers and refuses: the ES 3.0 entry points it
// resolves, the queries the engine makes, features the engine only switches
// off, calls outside the subset, and the shader cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gl/es3_names.h"
#include "gl/layer_frames.h"

namespace {

TEST(EsBackend, ResolvesOnlyOpenGLES30EntryPoints)
{
    std::vector<std::string> resolved = gl::EsEntryPointNames();
    std::vector<std::string> allowed = Es30NamesTheLayerResolves();
    std::sort(resolved.begin(), resolved.end());
    std::sort(allowed.begin(), allowed.end());
    EXPECT_EQ(resolved, allowed);
    // And every one of them is there on a real ES 3 context.
    const LayerFrame frame = DrawThroughLayer(gl::Backend::Es, 8, 8, [] {});
    EXPECT_EQ(frame.error, "");
}

// The queries the engine makes answer on both backends as on desktop GL
// with multitexture.
TEST(EsBackend, AnswersTheEnginesQueriesAsDesktopGL)
{
    for (gl::Backend backend : kBothBackends) {
        SCOPED_TRACE(BackendName(backend));
        const LayerFrame frame = DrawThroughLayer(backend, 40, 30, [] {}, [backend] {
            const char* extensions = reinterpret_cast<const char*>(gl::GetString(GL_EXTENSIONS));
            ASSERT_NE(extensions, nullptr);
            EXPECT_NE(std::strstr(extensions, "GL_ARB_multitexture"), nullptr);
            EXPECT_NE(gl::GetString(GL_VERSION), nullptr);
            for (const char* name : {"glActiveTextureARB", "glClientActiveTextureARB", "glMultiTexCoord2fARB"})
                EXPECT_NE(gl::LookUpProc(name), nullptr) << name;
            if (backend == gl::Backend::Es) {
                EXPECT_FALSE(gl::HasTimerQuery()) << "ES 3.0 has no timer queries";
            }
            GLint viewport[4] = {};
            gl::GetIntegerv(GL_VIEWPORT, viewport);
            EXPECT_EQ(viewport[2], 40);
            EXPECT_EQ(viewport[3], 30);
            GLint size = 0, alignment = 0;
            gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
            EXPECT_GE(size, 2048);
            gl::GetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            EXPECT_EQ(alignment, 4);
            gl::MatrixMode(GL_PROJECTION);
            gl::Perspective(45.0, 4.0 / 3.0, 0.01, 100.0);
            GLfloat projection[16], modelview[16];
            gl::GetFloatv(GL_PROJECTION_MATRIX, projection);
            gl::GetFloatv(GL_MODELVIEW_MATRIX, modelview);
            EXPECT_NEAR(projection[5], 1.0 / std::tan(22.5 * 3.14159265358979 / 180.0), 1e-5);
            EXPECT_FLOAT_EQ(projection[11], -1.0f);
            EXPECT_FLOAT_EQ(modelview[0], 1.0f);
            gl::MatrixMode(GL_MODELVIEW);
            gl::ActiveTextureARB(GL_TEXTURE1);
            gl::Enable(GL_TEXTURE_2D);
            EXPECT_TRUE(gl::IsEnabled(GL_TEXTURE_2D));
            gl::ActiveTextureARB(GL_TEXTURE0);
            EXPECT_FALSE(gl::IsEnabled(GL_TEXTURE_2D));
            const GLfloat diffuse[4] = {0.5f, 0.25f, 1.0f, 1.0f};
            gl::Lightfv(GL_LIGHT3, GL_DIFFUSE, diffuse);
            GLfloat back[4] = {};
            gl::GetLightfv(GL_LIGHT3, GL_DIFFUSE, back);
            EXPECT_EQ(std::memcmp(back, diffuse, sizeof back), 0);
        });
        EXPECT_EQ(frame.error, "");
        EXPECT_EQ(frame.faults, 0);
        EXPECT_EQ(frame.glError, static_cast<GLenum>(GL_NO_ERROR));
    }
}

struct RefusalCase {
    const char* name;
    std::function<void()> call;
    bool refused;
};

// Features the engine only switches off are accepted off and refused on;
// calls outside the subset are refused, never ignored.
TEST(EsBackend, RefusesWhatItDoesNotEmulate)
{
    const RefusalCase cases[] = {
        {"disable fog", [] { gl::Disable(GL_FOG); }, false},
        {"disable texture generation", [] { gl::Disable(GL_TEXTURE_GEN_S); }, false},
        {"disable logic ops", [] { gl::Disable(GL_COLOR_LOGIC_OP); }, false},
        {"disable 1D textures", [] { gl::Disable(GL_TEXTURE_1D); }, false},
        {"disable colour material", [] { gl::Disable(GL_COLOR_MATERIAL); }, false},
        {"enable fog", [] { gl::Enable(GL_FOG); }, true},
        {"enable texture generation", [] { gl::Enable(GL_TEXTURE_GEN_T); }, true},
        {"enable logic ops", [] { gl::Enable(GL_COLOR_LOGIC_OP); }, true},
        {"enable 1D textures", [] { gl::Enable(GL_TEXTURE_1D); }, true},
        {"enable colour material", [] { gl::Enable(GL_COLOR_MATERIAL); }, true},
        {"lines", [] { gl::Begin(GL_LINES); }, true},
        {"another environment", [] { gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND); }, true},
        {"a light's specular colour", [] {
             const GLfloat white[4] = {1, 1, 1, 1};
             gl::Lightfv(GL_LIGHT0, GL_SPECULAR, white);
         }, true},
        {"a read from another buffer", [] { gl::ReadBuffer(GL_FRONT_LEFT); }, true},
        {"a timer query", [] {
             GLuint id = 0;
             gl::GenQueries(1, &id);
         }, true},
        {"a bitmap outside a list", [] { gl::Bitmap(0, 0, 0, 0, 1, 0, nullptr); }, true},
        {"a clear inside a list", [] {
             const GLuint list = gl::GenLists(1);
             gl::NewList(list, GL_COMPILE);
             gl::Clear(GL_COLOR_BUFFER_BIT);
             gl::EndList();
         }, true},
    };
    for (const RefusalCase& c : cases) {
        const LayerFrame frame = DrawThroughLayer(gl::Backend::Es, 8, 8, c.call);
        ASSERT_EQ(frame.error, "");
        EXPECT_EQ(frame.faults, c.refused ? 1 : 0) << c.name;
    }
}

// Every level of a stack pushed twice comes back (Mesa's desktop driver
// loses the outer level of the current values; the engine never nests them).
TEST(EsBackend, NestedPushesRestoreEachLevel)
{
    GLfloat inner[4] = {}, outer[4] = {};
    const LayerFrame frame = DrawThroughLayer(gl::Backend::Es, 8, 8, [&] {
        gl::Color4f(1, 0, 0, 1);
        gl::PushAttrib(GL_CURRENT_BIT);
        gl::Color4f(0, 1, 0, 1);
        gl::PushAttrib(GL_ALL_ATTRIB_BITS);
        gl::Color4f(0, 0, 1, 1);
        gl::PopAttrib();
        gl::GetFloatv(GL_CURRENT_COLOR, inner);
        gl::PopAttrib();
        gl::GetFloatv(GL_CURRENT_COLOR, outer);
    });
    ASSERT_EQ(frame.error, "");
    EXPECT_EQ(inner[1], 1.0f);
    EXPECT_EQ(outer[0], 1.0f);
    EXPECT_EQ(outer[1], 0.0f);
}

// Each combination of features builds its program once: a second frame of
// the same scene builds none.
TEST(EsBackend, BuildsEachShaderOnce)
{
    int afterFirst = 0, afterSecond = 0;
    auto frame = [] {
        gl::Clear(GL_COLOR_BUFFER_BIT);
        for (GLenum shade : {GL_SMOOTH, GL_FLAT}) {
            gl::ShadeModel(shade);
            gl::Begin(GL_TRIANGLES);
            gl::Vertex2f(0, 0);
            gl::Vertex2f(1, 0);
            gl::Vertex2f(0, 1);
            gl::End();
            gl::Enable(GL_ALPHA_TEST);
            gl::Recti(0, 0, 1, 1);
            gl::Disable(GL_ALPHA_TEST);
        }
    };
    const LayerFrame result = DrawThroughLayer(gl::Backend::Es, 8, 8, [&] {
        frame();
        gl::Finish();
        afterFirst = gl::ShaderBuilds();
        frame();
        gl::Finish();
        afterSecond = gl::ShaderBuilds();
    });
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(afterFirst, 4);
    EXPECT_EQ(afterSecond, afterFirst);
}

}  // namespace

// The engine reads matrices back (a light into a caster's coordinates) and
// draws shadow volumes that meet their casters edge on edge: one unit in
// the last place of a rotation moves a shadow's edge by whole pixels. The
// es backend's matrices are desktop GL's to the bit.
TEST(EsBackend, MatricesEqualDesktopGLsToTheBit)
{
    // Random angles about random axes, about each axis (either way, any
    // length) and about none; translations, scales, a loaded matrix, the
    // projections.
    auto operations = [] {
        std::uint32_t seed = 99;
        auto next = [&seed](float low, float high) {
            seed = seed * 1664525u + 1013904223u;
            return low + (high - low) * static_cast<float>(seed >> 8) / 16777216.0f;
        };
        std::vector<std::function<void()>> steps;
        for (int i = 0; i < 40; ++i) {
            const float angle = next(-720.0f, 720.0f), x = next(-2, 2), y = next(-2, 2), z = next(-2, 2);
            steps.push_back([=] { gl::Rotatef(angle, x, y, z); });
            steps.push_back([=] { gl::Rotatef(angle, 0, 0, z); });
            steps.push_back([=] { gl::Rotatef(angle, 0, y, 0); });
            steps.push_back([=] { gl::Rotatef(angle, x, 0, 0); });
            steps.push_back([=] { gl::Translatef(x, y, z); });
        }
        steps.push_back([] { gl::Rotatef(30.0f, 0, 0, 0); });
        steps.push_back([] { gl::Translated(0.1, -0.2, 3.3); });
        steps.push_back([] { gl::Scalef(0.5f, 2.0f, -1.5f); });
        steps.push_back([] {
            const GLfloat m[16] = {0.8f, 0.1f, 0.2f, 0, -0.1f, 0.9f, 0.3f, 0, 0.2f, -0.3f, 1.1f, 0, 1, 2, 3, 1};
            gl::MultMatrixf(m);
        });
        steps.push_back([] { gl::LookAt(1.0, 2.0, 5.0, 0.1, -0.2, 0.0, 0.0, 1.0, 0.1); });
        steps.push_back([] { gl::Perspective(52.5, 4.0 / 3.0, 0.01, 100.0); });
        steps.push_back([] { gl::Ortho(-3.0, 5.0, -2.0, 2.5, -10.0, 10.0); });
        return steps;
    }();
    std::vector<GLfloat> matrices[2];
    for (gl::Backend backend : kBothBackends) {
        std::vector<GLfloat>& read = matrices[backend == gl::Backend::Es];
        const LayerFrame frame = DrawThroughLayer(backend, 8, 8, [] {}, [&] {
            gl::MatrixMode(GL_MODELVIEW);
            for (const auto& step : operations) {
                step();
                GLfloat m[16];
                gl::GetFloatv(GL_MODELVIEW_MATRIX, m);
                read.insert(read.end(), m, m + 16);
                // Every product starts again from one step, as the engine's
                // matrices do, so no error carries on.
                gl::LoadIdentity();
                gl::Translatef(0.25f, -0.5f, -4.0f);
            }
        });
        ASSERT_EQ(frame.error, "");
    }
    ASSERT_EQ(matrices[0].size(), matrices[1].size());
    for (std::size_t i = 0; i < matrices[0].size(); ++i)
        // Exactly equal; a zero's sign draws nothing different.
        ASSERT_EQ(matrices[0][i], matrices[1][i])
            << "step " << i / 16 << ", element " << i % 16 << ": desktop " << matrices[0][i] << ", es "
            << matrices[1][i];
}
