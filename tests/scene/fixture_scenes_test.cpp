// The real scenes of the shared fixtures, read by the loader and compared
// with what Debian's lib3ds reads from the same files: names and counts of
// materials, meshes, cameras and lights, the faces each material covers,
// texture names, positions and the frame segment.
#include "scene_test_support.h"

#include "player/run.h"

#include <algorithm>
#include <cmath>
#include <map>

#ifdef MIRAVELD_HAVE_LIB3DS
#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#endif

namespace {

// File names inside the fixtures' 3ds folder, in the mixed case the files use.
const char* const kFixtureScenes[] = {
    "CameraRollAnim.3ds", "CameraRollAnimWithChildObject.3ds", "RotatingCube.3DS", "TargetCameraAnim.3ds",
    "cart_wheel.3DS",     "cube_with_diffuse_texture.3DS",     "cubes_with_alpha.3DS", "fels.3ds",
    "jeep1.3ds",          "mar_rifle.3ds",                     "test1.3ds",
};

// Returns null when ReadScene fails; groups are prepared only for a scene that read.
std::unique_ptr<Scene> LoadFixture(const std::string& name)
{
    // Through the data library, from the fixtures folder as the show folder.
    ResetRun();
    std::error_code ec;
    auto previous = std::filesystem::current_path();
    // ReadScene is given a bare name, so the fixtures' 3ds folder is made the current directory
    // while it reads.
    std::filesystem::current_path(FixturesDir() / "3ds");
    auto scene = std::make_unique<Scene>();
    bool ok = ReadScene(*scene, name);
    // The error_code overload, so failing to restore the directory does not throw and skip the
    // return.
    std::filesystem::current_path(previous, ec);
    if (!ok) return nullptr;
    PrepareSceneGroups(*scene);
    return scene;
}

TEST_F(SceneTest, FixtureScenesLoadWithPreparedMeshes)
{
    REQUIRE_FIXTURES();
    for (const char* name : kFixtureScenes) {
        SCOPED_TRACE(name);
        auto scene = LoadFixture(name);
        ASSERT_TRUE(scene);
        EXPECT_FALSE(scene->objects.empty());
        for (const SceneObject& o : scene->objects) {
            // Meshes without texture coordinates are skipped here; for the rest the prepared
            // arrays must match the stated counts and every normal must be a number.
            if (o.texCoordCount == 0) continue;
            EXPECT_EQ(o.faces.size(), static_cast<std::size_t>(o.faceCount));
            EXPECT_EQ(o.vertices.size(), static_cast<std::size_t>(o.vertexCount));
            for (const MeshVertex& v : o.vertices) EXPECT_FALSE(std::isnan(v.normal.x));
        }
    }
    // jeep1: 2032 triangles in 7 meshes, one JPEG texture.
    auto jeep = LoadFixture("jeep1.3ds");
    ASSERT_TRUE(jeep);
    int triangles = 0;
    for (const SceneObject& o : jeep->objects) triangles += o.faceCount;
    EXPECT_EQ(jeep->objects.size(), 7u);
    EXPECT_EQ(triangles, 2032);
    ASSERT_EQ(jeep->materials.size(), 1u);
    ASSERT_TRUE(jeep->materials[0].textureName);
    EXPECT_EQ(*jeep->materials[0].textureName, "jeep1.jpg");
}

#ifdef MIRAVELD_HAVE_LIB3DS

// Walks a lib3ds list through its next pointers and returns the names sorted, so order does not
// affect the comparison.
template <typename Node, typename Key>
std::vector<std::string> SortedNames(Node* first, Key key)
{
    std::vector<std::string> names;
    for (Node* n = first; n; n = n->next) names.push_back(key(n));
    std::sort(names.begin(), names.end());
    return names;
}

// The same for the loader's records, whose name converts to std::string.
template <typename Record>
std::vector<std::string> SortedNames(const std::vector<Record>& records)
{
    std::vector<std::string> names;
    for (const Record& r : records) names.emplace_back(r.name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SceneTest, FixtureScenesAgreeWithLib3ds)
{
    REQUIRE_FIXTURES();
    for (const char* name : kFixtureScenes) {
        SCOPED_TRACE(name);
        auto scene = LoadFixture(name);
        ASSERT_TRUE(scene);
        // lib3ds reads the file by its full path, independent of the current directory.
        Lib3dsFile* file = lib3ds_file_load((FixturesDir() / "3ds" / name).c_str());
        ASSERT_NE(file, nullptr);
        // lib3ds keeps its lists sorted by name; ours follow the file.
        auto name3ds = [](auto* n) { return std::string(n->name); };
        EXPECT_EQ(SortedNames(scene->materials), SortedNames(file->materials, name3ds));
        EXPECT_EQ(SortedNames(scene->objects), SortedNames(file->meshes, name3ds));
        EXPECT_EQ(SortedNames(scene->cameras), SortedNames(file->cameras, name3ds));
        EXPECT_EQ(SortedNames(scene->lights), SortedNames(file->lights, name3ds));

        for (Lib3dsMaterial* m = file->materials; m; m = m->next) {
            int i = FindMaterial(*scene, m->name);
            ASSERT_GE(i, 0) << m->name;
            const Material& ours = scene->materials[static_cast<std::size_t>(i)];
            // Transparency is stored as a whole percent: lib3ds's 0.5 must read as 50.
            EXPECT_EQ(ours.transparency, static_cast<int>(std::lround(m->transparency * 100.0f))) << m->name;
            // A material without a texture counts as an empty name, matching lib3ds.
            EXPECT_EQ(std::string(ours.textureName.value_or("")), std::string(m->texture1_map.name)) << m->name;
        }
        for (Lib3dsMesh* m = file->meshes; m; m = m->next) {
            int i = FindObject(*scene, m->name);
            ASSERT_GE(i, 0) << m->name;
            const SceneObject& ours = scene->objects[static_cast<std::size_t>(i)];
            EXPECT_EQ(static_cast<Lib3dsDword>(ours.vertexCount), m->points) << m->name;
            EXPECT_EQ(static_cast<Lib3dsDword>(ours.faceCount), m->faces) << m->name;
            EXPECT_EQ(static_cast<Lib3dsDword>(ours.texCoordCount), m->texels) << m->name;
            // The faces each material covers.
            std::map<std::string, int> theirs, mine;
            for (Lib3dsDword f = 0; f < m->faces; ++f)
                if (m->faceL[f].material[0]) ++theirs[m->faceL[f].material];
            for (const MaterialGroup& g : ours.groups) mine[std::string(g.materialName)] += g.faceCount;
            // Group counts are compared only for textured meshes, the same ones the first test
            // checks.
            if (ours.texCoordCount > 0) {
                EXPECT_EQ(mine, theirs) << m->name;
            }
            // Bounded by both counts, so a count mismatch reported above cannot index past the
            // loader's vertices.
            for (Lib3dsDword v = 0; v < m->points && v < ours.vertices.size(); ++v)
                for (int c = 0; c < 3; ++c)
                    ASSERT_FLOAT_EQ((&ours.vertices[v].position.x)[c] * 50.0f, m->pointL[v].pos[c]);
        }
        for (Lib3dsCamera* c = file->cameras; c; c = c->next) {
            const SceneCamera& ours = scene->cameras[static_cast<std::size_t>(FindCamera(*scene, c->name))];
            EXPECT_NEAR(ours.origin.x * 50.0f, c->position[0], 1e-3f);
            EXPECT_NEAR(ours.target.z * 50.0f, c->target[2], 1e-3f);
        }
        for (Lib3dsLight* l = file->lights; l; l = l->next) {
            const OmniLight& ours = scene->lights[static_cast<std::size_t>(FindLight(*scene, l->name))];
            EXPECT_EQ(ours.diffuse[0], l->color[0]);
            EXPECT_NEAR(ours.position.y * 50.0f, l->position[1], 1e-3f);
        }
        // The frame segment is compared only when the scene has frames.
        if (scene->frameCount != 0) {
            EXPECT_EQ(scene->frameStart, file->segment_from);
            EXPECT_EQ(scene->frameEnd, file->segment_to);
        }
        lib3ds_file_free(file);
    }
}

#else

TEST_F(SceneTest, FixtureScenesAgreeWithLib3ds)
{
    // Reported as skipped, not passed, when lib3ds is absent.
    GTEST_SKIP() << "lib3ds is not installed";
}

#endif

}  // namespace
