// What the renderer's tests share: scenes written with the 3DS writer into
// a temporary show folder, loaded as a script loads them, drawn into a real
// GL context with the window's start-up state under a view from above, and
// pixels read back.
#pragma once

#include "media/image_files.h"
#include "media/textures.h"
#include "gl/gl.h"
#include "render/render_procedures.h"
#include "render/render_state.h"
#include "render/scene_renderer.h"
#include "player/new_show.h"
#include "player/gl_window.h"
#include "player/runtime_procedures.h"
#include "player/run.h"
#include "scene/scene.h"
#include "scene/scene_motion.h"
#include "scene/scene_setup.h"
#include "scene/scene_writer.h"
#include "scene/visibility.h"
#include "script/show.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/param_block.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace render_test {

inline constexpr int kSize = 64;

struct Pixel {
    int r, g, b;
};

inline Pixel At(int x, int y)
{
    std::uint8_t rgba[4] = {};
    gl::ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

inline void ExpectPixel(Pixel got, Pixel want, const std::string& where, int tolerance = 3)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

// The pixel showing scene point (x, y) under LookFromAbove's view.
inline Pixel AtScene(float x, float y)
{
    return At(static_cast<int>(16.0f * (x + 2.0f)), static_cast<int>(16.0f * (y + 2.0f)));
}

// The pixel showing scene point (x, y, z) under the flight mode's fixed
// 45-degree 4:3 projection from the origin.
inline Pixel AtFlight(float x, float y, float z)
{
    const double f = 1.0 / std::tan(std::numbers::pi / 8.0);
    const double ndcX = x * f / (4.0 / 3.0) / -z, ndcY = y * f / -z;
    return At(static_cast<int>((ndcX + 1.0) * kSize / 2), static_cast<int>((ndcY + 1.0) * kSize / 2));
}

// A scene position in the file's units, which the loader divides by 50.
inline Vector3 FileUnits(float x, float y, float z)
{
    return Vector3{x * 50.0f, y * 50.0f, z * 50.0f};
}

using Corners = std::array<Vector3, 4>;  // scene units

// A rectangle at height z, counter-clockwise seen from +z (front-facing for
// a viewer above it).
inline Corners Flat(float x0, float y0, float x1, float y1, float z)
{
    return {Vector3{x0, y0, z}, Vector3{x1, y0, z}, Vector3{x1, y1, z}, Vector3{x0, y1, z}};
}

// Quads of two triangles each, mapping coordinates (0, 0) to (1, 1) across
// each, one group of `material` holding every face.
inline SceneFileMesh QuadsMesh(const std::vector<Corners>& quads, const std::string& material)
{
    SceneFileMesh mesh;
    mesh.texCoords.emplace();
    SceneFileGroup group{material, {}};
    for (const Corners& quad : quads) {
        const auto v = static_cast<std::uint16_t>(mesh.vertices.size());
        for (const Vector3& corner : quad) mesh.vertices.push_back(FileUnits(corner.x, corner.y, corner.z));
        mesh.texCoords->insert(mesh.texCoords->end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        for (SceneFileFace face : {SceneFileFace{v, std::uint16_t(v + 1), std::uint16_t(v + 2), 0},
                                   SceneFileFace{v, std::uint16_t(v + 2), std::uint16_t(v + 3), 0}}) {
            group.faces.push_back(static_cast<std::uint16_t>(mesh.faces.size()));
            mesh.faces.push_back(face);
        }
    }
    mesh.groups.push_back(group);
    return mesh;
}

inline SceneFileObject MeshObject(const std::string& name, SceneFileMesh mesh)
{
    return {name, std::move(mesh), {}, {}};
}

inline SceneFileObject Camera()
{
    return {"cam", {}, SceneFileCamera{}, {}};
}

inline SceneFileObject Lamp(const std::string& name, Vector3 scenePosition, Vector3 colour)
{
    return {name, {}, {}, SceneFileLight{FileUnits(scenePosition.x, scenePosition.y, scenePosition.z), colour}};
}

// A material named `name` whose texture is `name`.tga.
inline SceneFileMaterial TexturedMaterial(const std::string& name, std::uint16_t transparency = 0)
{
    return SceneFileMaterial{name, transparency, name + ".tga"};
}

// An object node with a position track of one key per (frame, position).
inline SceneFileNode MovingNode(const std::string& name, std::vector<std::pair<std::int32_t, Vector3>> keys)
{
    SceneFileNode node{SceneFileNodeKind::Object, name, Vector3{0, 0, 0}, SceneFileTrack{}, {}, {}, {}, {}, {}};
    for (const auto& [frame, p] : keys) {
        const Vector3 file = FileUnits(p.x, p.y, p.z);
        node.position->keys.push_back(SceneFileKey{frame, {}, {file.x, file.y, file.z, 0}});
    }
    return node;
}

enum class Mode { Lit, LightMap, Flight };

inline const char* ModeName(Mode mode)
{
    switch (mode) {
    case Mode::Lit: return "lit";
    case Mode::LightMap: return "light-map";
    case Mode::Flight: return "flight";
    }
    return "";
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRun();
        REQUIRE_GL(gl);
        savedDisplay = {gDisplay.displayWidth, gDisplay.displayHeight};
        gDisplay.displayWidth = gDisplay.displayHeight = kSize;
        InitGL();
        LookFromAbove();
    }
    void TearDown() override
    {
        ResetRun();
        gl::Shutdown();
        gDisplay.displayWidth = savedDisplay[0];
        gDisplay.displayHeight = savedDisplay[1];
    }
    // The camera the tests use in place of SetCamView: an orthographic view
    // down -z of x and y from -2 to 2, z from -20 to 20.
    static void LookFromAbove()
    {
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::Ortho(-2.0, 2.0, -2.0, 2.0, -20.0, 20.0);
        gl::MatrixMode(GL_MODELVIEW);
        gl::LoadIdentity();
    }

    // A flat 4 x 4 TGA in the show folder.
    void WriteTexture(const std::string& name, Rgba colour)
    {
        WriteTexture(name, 4, 4, [colour](int, int) { return colour; });
    }
    // A TGA whose pixel (x, y), y = 0 the bottom row, is `colour(x, y)`.
    void WriteTexture(const std::string& name, int width, int height, const std::function<Rgba(int, int)>& colour)
    {
        TgaFile tga;
        tga.width = width;
        tga.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) tga.pixels.push_back(colour(x, y));
        dir.Write(name, EncodeTga(tga));
    }

    // Loads the scene into the next slot as a script does (SceneLoad,
    // SceneLoadTextures, TexturesUpload).
    Scene& Load(const SceneFile& file)
    {
        const std::string name = "scene" + std::to_string(show->scenes->sceneCount) + ".3ds";
        dir.Write(name, WriteSceneFile(file));
        const std::int32_t slot = LoadSceneSlot(*show->scenes, name);
        EXPECT_GE(slot, 0);
        TestParams textures{slot};
        ProcContext ctx{*show};
        ProcSceneLoadTextures(ctx, &textures.block);
        UploadPendingTextures(*show->textures);
        return show->scenes->scenes[static_cast<std::size_t>(slot)];
    }

    // The texture table entry of an image in the show folder, uploaded.
    int Texture(const std::string& name)
    {
        const int index = AcquireTexture(*show->textures, name);
        UploadPendingTextures(*show->textures);
        return index;
    }

    // Scene 0 from camera 0 as a script frame draws it: the lit mode after
    // Clear, the light-map modes clearing for themselves.
    void Draw(Mode mode, std::int32_t scale = 1000, std::int32_t scene = 0)
    {
        ProcContext ctx{*show};
        switch (mode) {
        case Mode::Lit: {
            ProcClear(ctx, nullptr);
            TestParams p{scene, 0, 0, 0};
            ProcSceneRender(ctx, &p.block);
            break;
        }
        case Mode::LightMap: {
            TestParams p{scene, 0, 0, 0, scale};
            ProcSceneRenderLightMap(ctx, &p.block);
            break;
        }
        case Mode::Flight: {
            TestParams p{scene, 0, 0};
            ProcSceneFlightLightMap(ctx, &p.block);
            break;
        }
        }
    }

    TestGLContext gl{kSize, kSize};
    TempDir dir{true};
    std::array<std::int32_t, 2> savedDisplay{};
    std::unique_ptr<Show> show = NewShow();  // what the test's script has built
};

}  // namespace render_test
