// Light-map mode cost on a baked scene: two grids of 50 000 triangles in one
// material, lit through a named-layout lightmap file whose faces share 16
// atlas images in runs of consecutive faces, as the baker writes them; drawn
// headless at 640 x 480 (llvmpipe). Three ways to draw the frame, their
// frames interleaved so that the shared machine's noise falls on all alike:
//
//   floor         one clear, then the same triangles with one vertex-array
//                 call, one texture bound and no state changes (as
//                 bench/scene_render.cpp measures it);
//   light-map     SceneRenderLightMap, which draws runs of faces sharing
//                 both textures from the object's vertex arrays;
//   face by face  the same picture drawn one face at a time in immediate
//                 mode, both textures bound per face, as the mode did before
//                 its batches.
//
// Each frame ends with glFinish, so the rasteriser's threads are counted.
// Prints the median wall and process CPU time per frame of each, the ratios
// to the floor, and whether the light-map frame equals the face-by-face one
// pixel for pixel. Target: the light-map mode within 2 times the floor.
#include "grid_mesh.h"

#include "media/image_files.h"
#include "media/textures.h"
#include "gl/gl.h"
#include "render/render_state.h"
#include "render/scene_renderer.h"
#include "player/new_show.h"
#include "player/gl_window.h"
#include "player/runtime_procedures.h"
#include "player/run.h"
#include "scene/lightmap_writer.h"
#include "scene/lightmaps.h"
#include "scene/scene.h"
#include "scene/scene_setup.h"
#include "script/show.h"
#include "support/gl_context.h"
#include "support/param_block.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kAtlases = 16;
constexpr int kRounds = 15;

struct Times {
    std::vector<double> wall, cpu;  // ms per frame
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void WriteFlatTga(const TempDir& dir, const std::string& name, int side, Rgba colour)
{
    TgaFile tga;
    tga.width = tga.height = side;
    tga.pixels.assign(static_cast<std::size_t>(side * side), colour);
    dir.Write(name, EncodeTga(tga));
}

// The scene in slot 0 of a new show with its material texture and the 16
// atlases uploaded; false when there is no GL context or it did not load.
bool Prepare(Show& show, const TempDir& dir)
{
    ResetRun();
    gDisplay.displayWidth = kWidth;
    gDisplay.displayHeight = kHeight;
    InitGL();
    WriteFlatTga(dir, "mat.tga", 64, {180, 140, 90, 255});
    for (int i = 0; i < kAtlases; ++i) {
        const auto grey = static_cast<std::uint8_t>(100 + 8 * i);
        WriteFlatTga(dir, "atlas_" + std::to_string(i) + ".tga", 64, {grey, grey, grey, 255});
    }
    SceneFile file;
    file.materials.push_back(SceneFileMaterial{"mat", {}, "mat.tga"});
    for (const float left : {-125.0f, 0.0f}) {
        SceneFileObject grid;
        grid.name = left < 0 ? "left" : "right";
        grid.mesh = GridMesh(125, 200, Vector3{left, -100.0f, -300.0f});
        file.objects.push_back(grid);
    }
    file.objects.push_back(SceneFileObject{"cam", {}, SceneFileCamera{}, {}});
    dir.Write("grid.3ds", WriteSceneFile(file));

    // Each object's faces in 16 runs, one atlas each, every face on its own
    // small square of the atlas.
    ByteWriter lightMaps;
    constexpr int kFaces = 2 * 125 * 200;
    for (int object = 0; object < 2; ++object)
        for (int face = 0; face < kFaces; ++face) {
            NamedLightMapRecord record;
            record.object = object;
            record.face = face;
            record.colour = Vector3{1.0f, 1.0f, 1.0f};
            record.imageName = "atlas_" + std::to_string(face * kAtlases / kFaces);
            const float u = static_cast<float>(face % 64) / 64.0f, v = static_cast<float>(face / 64 % 64) / 64.0f;
            const float uv[3][2] = {{u, v}, {u + 1.0f / 64, v}, {u + 1.0f / 64, v + 1.0f / 64}};
            std::copy(&uv[0][0], &uv[0][0] + 6, &record.uv[0][0]);
            WriteNamedLightMapRecord(lightMaps, record);
        }
    dir.Write("grid.lm2", lightMaps.bytes);

    if (LoadSceneSlot(*show.scenes, "grid.3ds") != 0) return false;
    ProcContext ctx{show};
    TestParams textures{0};
    ProcSceneLoadTextures(ctx, &textures.block);
    TestParams load{0, "grid.lm2", ""};
    ProcSceneLoadLightMapNew(ctx, &load.block);
    ProcTexturesUpload(ctx, nullptr);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Perspective(45.0, 4.0 / 3.0, 0.1, 100.0);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    return true;
}

// The light-map mode of one object drawn face by face, for the comparison.
void DrawFacesOneByOne(TextureTable& textures, const SceneObject& object)
{
    const MaterialGroup& group = object.groups[0];
    for (std::size_t n = 0; n < group.faceCount; ++n) {
        const MeshFace& face = object.faces[group.FaceIndex(n)];
        gl::ActiveTextureARB(GL_TEXTURE0_ARB);
        gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        BindTextureIndex(textures, group.material->textureIndex);
        gl::Enable(GL_TEXTURE_2D);
        gl::ActiveTextureARB(GL_TEXTURE1_ARB);
        gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        BindTextureIndex(textures, face.lightMap);
        gl::Enable(GL_TEXTURE_2D);
        gl::Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        gl::Begin(GL_TRIANGLES);
        const std::uint16_t corners[3] = {face.a, face.b, face.c};
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& vertex = object.vertices[corners[k]];
            gl::MultiTexCoord2fARB(GL_TEXTURE0_ARB, vertex.u, vertex.v);
            // The mode's coordinates at scale 1, rounded as it rounds them.
            gl::MultiTexCoord2fARB(GL_TEXTURE1_ARB, 1.0f * (face.lightMapUV[k][0] - 0.5f) + 0.5f,
                                    1.0f * (face.lightMapUV[k][1] - 0.5f) + 0.5f);
            gl::Vertex3f(vertex.position.x, vertex.position.y, vertex.position.z);
        }
        gl::End();
        gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        gl::Disable(GL_TEXTURE_2D);
        gl::ActiveTextureARB(GL_TEXTURE0_ARB);
        gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        gl::Disable(GL_TEXTURE_2D);
    }
}

std::vector<std::uint8_t> ReadFrame()
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth * kHeight * 4));
    gl::ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void Time(const std::function<void()>& draw, Times& times)
{
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = CpuMs();
    draw();
    gl::Finish();
    times.cpu.push_back(CpuMs() - cpu);
    times.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count());
}

}  // namespace

int main()
{
    TestGLContext context{kWidth, kHeight};
    TempDir dir{true};
    std::unique_ptr<Show> show = NewShow();
    if (!context.Ok() || !Prepare(*show, dir)) {
        std::fprintf(stderr, "no GL context, or the scene did not load\n");
        return 1;
    }
    const Scene& scene = show->scenes->scenes[0];
    ProcContext ctx{*show};

    std::vector<float> all;
    for (const SceneObject& object : scene.objects)
        for (const std::vector<float>& triangles : object.groupTriangles)
            all.insert(all.end(), triangles.begin(), triangles.end());
    const auto vertices = static_cast<GLsizei>(all.size() / 8);
    const auto floor = [&] {
        ProcClear(ctx, nullptr);
        BindTextureIndex(*show->textures, scene.materials[0].textureIndex);
        gl::Enable(GL_TEXTURE_2D);
        gl::InterleavedArrays(GL_T2F_N3F_V3F, 0, all.data());
        gl::DrawArrays(GL_TRIANGLES, 0, vertices);
        gl::DisableClientState(GL_VERTEX_ARRAY);
        gl::DisableClientState(GL_NORMAL_ARRAY);
        gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    };
    const auto lightMap = [&] {
        TestParams p{0, 0, 0, 0, 1000};
        ProcSceneRenderLightMap(ctx, &p.block);
    };
    const auto oneByOne = [&] {
        TestParams p{0, 0, 0, 0, 1000};
        ProcSceneRenderLightMap(ctx, &p.block);  // the same clear and state
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl::Disable(GL_CULL_FACE);
        for (const SceneObject& object : scene.objects) DrawFacesOneByOne(*show->textures, object);
    };

    // The first frame of the mode builds its arrays; the pictures are
    // compared once, before timing.
    lightMap();
    const std::vector<std::uint8_t> batched = ReadFrame();
    oneByOne();
    const bool same = batched == ReadFrame();

    Times floorTimes, lightMapTimes, oneByOneTimes;
    for (int round = 0; round < kRounds; ++round) {
        Time(floor, floorTimes);
        Time(lightMap, lightMapTimes);
        Time(oneByOne, oneByOneTimes);
    }
    const double floorWall = Median(floorTimes.wall), floorCpu = Median(floorTimes.cpu);
    std::printf("100000 triangles, 16 atlases, 640 x 480, median of %d frames each (ms: wall, process CPU)\n",
                kRounds);
    std::printf("  floor         %8.2f %8.2f\n", floorWall, floorCpu);
    for (const auto& [name, times] : {std::pair{"light-map    ", &lightMapTimes}, {"face by face ", &oneByOneTimes}})
        std::printf("  %s %8.2f %8.2f   ratio to the floor: wall %.2fx, CPU %.2fx\n", name, Median(times->wall),
                    Median(times->cpu), Median(times->wall) / floorWall, Median(times->cpu) / floorCpu);
    std::printf("light-map frame equals the face-by-face frame: %s\n", same ? "yes" : "NO");
    return same ? 0 : 1;
}
