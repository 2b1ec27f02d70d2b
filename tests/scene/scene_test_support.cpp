/*
 * These helpers build scenes for the tests by serialising a SceneFile with the writer and reading
 * the bytes back with ReadSceneData and then PrepareSceneGroups, either into a new Scene or into
 * slot 0 of the test's show. The mesh, key, material and node builders fill the SceneFile with the
 * pieces the tests share, in file units, which loading scales down by 50.
 */
#include "scene_test_support.h"

#include "common/log.h"

#include <fstream>
#include <sstream>

std::unique_ptr<Scene> LoadSceneBytes(std::vector<std::uint8_t> bytes)
{
    auto scene = std::make_unique<Scene>();
    // When ReadSceneData refuses the bytes the result is null. PrepareSceneGroups only runs on a
    // scene that was read successfully.
    if (!ReadSceneData(*scene, std::move(bytes))) return nullptr;
    PrepareSceneGroups(*scene);
    return scene;
}

std::unique_ptr<Scene> LoadScene(const SceneFile& file)
{
    return LoadSceneBytes(WriteSceneFile(file));
}

Scene& SceneTest::LoadFirstSlot(const SceneFile& file)
{
    Scene& scene = show->scenes->scenes[0];
    // EXPECT rather than ASSERT is used, because the function must return the slot; a failed read
    // is still reported and the test carries on.
    EXPECT_TRUE(ReadSceneData(scene, WriteSceneFile(file)));
    PrepareSceneGroups(scene);
    // Setting the count to 1 is what makes slot 0 visible to the procedures that take a scene
    // number.
    show->scenes->sceneCount = 1;
    return scene;
}

SceneFileMesh CubeMesh(const std::string& material)
{
    SceneFileMesh mesh;
    for (int i = 0; i < 8; ++i)
        mesh.vertices.push_back(Vector3{(i & 1) ? 100.0f : 0.0f, (i & 2) ? 100.0f : 0.0f, (i & 4) ? 100.0f : 0.0f});
    // Two outward-facing triangles per side.
    mesh.faces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    mesh.texCoords.emplace();
    // The coordinates are (i & 1, i >> 1), so i = 6 gives (0, 3); only the count of 8 is checked
    // elsewhere.
    for (int i = 0; i < 8; ++i) mesh.texCoords->push_back({static_cast<float>(i & 1), static_cast<float>(i >> 1)});
    SceneFileGroup group{material, {}};
    // The single group lists all 12 faces, 0 to 11.
    for (std::uint16_t f = 0; f < 12; ++f) group.faces.push_back(f);
    mesh.groups.push_back(group);
    return mesh;
}

SceneFileMesh TriangleMesh(const std::string& material)
{
    SceneFileMesh mesh;
    mesh.vertices = {Vector3{0, 0, 0}, Vector3{50, 0, 0}, Vector3{0, 50, 0}};
    mesh.faces = {{0, 1, 2}};
    mesh.texCoords = std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {0, 1}};
    mesh.groups.push_back({material, {0}});
    return mesh;
}

SceneFileKey Key(std::int32_t frame, float a, float b, float c, float d)
{
    SceneFileKey key;
    key.frame = frame;
    key.value = {a, b, c, d};
    return key;
}

SceneFileObject MeshObject(const std::string& name, SceneFileMesh mesh)
{
    SceneFileObject object;
    object.name = name;
    object.mesh = std::move(mesh);
    return object;
}

SceneFileMaterial NamedMaterial(const std::string& name, std::optional<std::uint16_t> transparency,
                                std::optional<std::string> texture)
{
    return SceneFileMaterial{name, transparency, std::move(texture)};
}

std::vector<SceneFileNode> AnimatedNodes(const Vector3& moverPivot)
{
    SceneFileNode object{SceneFileNodeKind::Object, "mover", moverPivot, {}, {}, {}, {}, {}, {}};
    // The keys at frames 0, 50 and 100 end at (100, 100, 0) in file units, which is (2, 2, 0) in
    // scene units.
    object.position = SceneFileTrack{0, {Key(0, 0, 0, 0), Key(50, 100, 0, 0), Key(100, 100, 100, 0)}};
    // Each rotation key holds the angle first and then the axis, here the x axis, going from 0 to
    // 1.5.
    object.rotation = SceneFileTrack{0, {Key(0, 0, 0, 0, 1), Key(100, 1.5f, 0, 0, 1)}};
    SceneFileNode camera{SceneFileNodeKind::Camera, "cam", {}, {}, {}, {}, {}, {}, {}};
    camera.position = SceneFileTrack{0, {Key(0, 0, -500, 100), Key(100, 500, -500, 100)}};
    camera.fov = SceneFileTrack{0, {Key(0, 40), Key(100, 80)}};
    camera.roll = SceneFileTrack{0, {Key(0, 0), Key(100, 30)}};
    // The target node carries the camera's name; its track becomes cameras[0].targetTrack.
    SceneFileNode target{SceneFileNodeKind::Target, "cam", {}, {}, {}, {}, {}, {}, {}};
    target.position = SceneFileTrack{0, {Key(0, 0, 0, 100), Key(100, 0, 0, 0)}};
    SceneFileNode light{SceneFileNodeKind::Light, "lamp", {}, {}, {}, {}, {}, {}, {}};
    light.position = SceneFileTrack{0, {Key(0, 0, 0, 250), Key(100, 250, 0, 250)}};
    return {object, camera, target, light};
}
