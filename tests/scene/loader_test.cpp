/*
 * Tests loading scene files into scenes. It covers how scene slots are handed out and how objects,
 * cameras, lights and materials are read. It also checks how objects are sorted into opaque and
 * transparent lists, and what happens when data is missing, too plentiful, out of range or
 * over-counted. Most tests build a SceneFile, load it with LoadScene or LoadSceneBytes, and
 * compare fields and logged lines. Names read from the file point into the scene's kept fileData,
 * which ViewsInto checks. Positions come back divided by 50, while axes keep their values.
 */
#include "scene_test_support.h"

#include "player/run.h"
#include "scene/scene_setup.h"
#include "support/param_block.h"

#include <cstring>

namespace {

// True when text lies wholly inside the scene's fileData bytes, meaning the name points into the
// file rather than into a copy.
bool ViewsInto(const Scene& scene, std::string_view text)
{
    auto* begin = reinterpret_cast<const char*>(scene.fileData.data());
    return text.data() >= begin && text.data() + text.size() <= begin + scene.fileData.size();
}

TEST_F(SceneTest, SlotsAreHandedOutInOrderAndFailedLoadsUseTheirSlot)
{
    TempDir dir(true);
    SceneFile file;
    file.objects.push_back(MeshObject("tri", TriangleMesh()));
    dir.Write("a.3ds", WriteSceneFile(file));
    ChunkWriter editorAlone;
    // An editor chunk on its own, with no main chunk around it, which the loader does not accept
    // as a scene.
    editorAlone.Whole(kChunkEditor, {});
    dir.Write("bad.3ds", editorAlone.out.bytes);

    ResetRun();
    SceneSlots& scenes = *show->scenes;
    // Every load attempt takes a slot, even for a bad or missing file, so the numbers run 0, 1, 2,
    // 3.
    EXPECT_EQ(LoadSceneSlot(scenes, "a.3ds"), 0);
    EXPECT_EQ(LoadSceneSlot(scenes, "bad.3ds"), 1);  // no kChunkMain at its start: empty slot
    EXPECT_EQ(LoadSceneSlot(scenes, "missing.3ds"), 2);
    EXPECT_EQ(LoadSceneSlot(scenes, "a.3ds"), 3);
    EXPECT_EQ(scenes.scenes[0].objects.size(), 1u);
    EXPECT_EQ(scenes.scenes[0].fileName, "a.3ds");
    EXPECT_TRUE(scenes.scenes[1].objects.empty());
    EXPECT_EQ(scenes.scenes[1].fileData.size(), 6u);  // the bytes are still kept
    EXPECT_TRUE(scenes.scenes[2].fileData.empty());
    EXPECT_EQ(scenes.scenes[3].objects.size(), 1u);

    while (scenes.sceneCount < 19) LoadSceneSlot(scenes, "a.3ds");
    EXPECT_EQ(LoadSceneSlot(scenes, "a.3ds"), 19);

    // The 21st load is refused; the procedure's cell says so with -1.
    LogCapture log;
    TestParams params{"a.3ds"};
    ProcContext ctx{*show};
    // ProcSceneLoad returns a pointer to a cell holding the slot number, which is -1 once every
    // slot is taken.
    auto* cell = static_cast<std::int32_t*>(ProcSceneLoad(ctx, &params.block));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(*cell, -1);
    EXPECT_EQ(scenes.sceneCount, 20);
    EXPECT_NE(log.Text().find("all 20 scene slots are used"), std::string::npos);
    // SceneAt accepts only 0 to 19.
    EXPECT_EQ(SceneAt(scenes, 20), nullptr);
    EXPECT_EQ(SceneAt(scenes, -1), nullptr);
    EXPECT_NE(SceneAt(scenes, 19), nullptr);
}

TEST_F(SceneTest, ObjectChunksHoldMeshesCamerasAndLights)
{
    SceneFile file;
    file.materials.push_back(NamedMaterial("mat", {}, "wall.tga"));
    // A camera from (100, 50, 0) looking at (0, 0, 100), with a roll of 3 and a lens of 35.
    SceneFileObject camera{"cam", {}, SceneFileCamera{{100, 50, 0}, {0, 0, 100}, 3.0f, 35.0f}, {}};
    SceneFileObject light{"lamp", {}, {}, SceneFileLight{{0, 0, 500}, Vector3{1.0f, 0.5f, 0.25f}}};
    file.objects = {camera, MeshObject("first", CubeMesh()), light, MeshObject("second", TriangleMesh())};
    auto scene = LoadScene(file);
    ASSERT_TRUE(scene);

    ASSERT_EQ(scene->objects.size(), 2u);  // object numbers count meshes only
    EXPECT_EQ(scene->objects[0].name, "first");
    EXPECT_EQ(scene->objects[1].name, "second");
    EXPECT_TRUE(ViewsInto(*scene, scene->objects[0].name));
    EXPECT_EQ(FindObject(*scene, "second"), 1);
    EXPECT_EQ(FindObject(*scene, "cam"), -1);

    ASSERT_EQ(scene->cameras.size(), 1u);
    const SceneCamera& cam = scene->cameras[0];
    EXPECT_EQ(cam.name, "cam");
    // Positions are divided by 50, so 100 becomes 2 and 50 becomes 1.
    EXPECT_FLOAT_EQ(cam.origin.x, 2.0f);
    EXPECT_FLOAT_EQ(cam.origin.y, 1.0f);
    EXPECT_FLOAT_EQ(cam.target.z, 2.0f);  // (0, 0, 100) in the file
    EXPECT_EQ(cam.fov, 45.0f);            // the lens is not kept
    EXPECT_EQ(cam.roll, 0.0f);
    EXPECT_EQ(cam.visibleSet, -1);
    EXPECT_EQ(cam.shadowSet, -1);
    EXPECT_EQ(cam.mirrorSet, -1);

    ASSERT_EQ(scene->lights.size(), 1u);
    const OmniLight& lamp = scene->lights[0];
    EXPECT_EQ(lamp.name, "lamp");
    EXPECT_FLOAT_EQ(lamp.position.z, 10.0f);
    // The light's colour becomes the diffuse colour with alpha 1, and the ambient colour gets the
    // same values.
    EXPECT_EQ(lamp.diffuse, (std::array<float, 4>{1.0f, 0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(lamp.ambient, lamp.diffuse);

    ASSERT_EQ(scene->materials.size(), 1u);
    EXPECT_EQ(scene->materials[0].name, "mat");
    ASSERT_TRUE(scene->materials[0].textureName);
    EXPECT_EQ(*scene->materials[0].textureName, "wall.tga");
    EXPECT_TRUE(ViewsInto(*scene, *scene->materials[0].textureName));
    EXPECT_EQ(scene->materials[0].textureIndex, -1);

    const SceneObject& cube = scene->objects[0];
    EXPECT_EQ(cube.vertexCount, 8);
    EXPECT_EQ(cube.faceCount, 12);
    EXPECT_EQ(cube.texCoordCount, 8);
    ASSERT_EQ(cube.groupCount, 1);
    EXPECT_EQ(cube.groups[0].material, &scene->materials[0]);
    EXPECT_EQ(cube.groups[0].faceCount, 12);
    // Objects start with a colour of 0.5 and castsShadow at 0.
    EXPECT_EQ(cube.colour.x, 0.5f);
    EXPECT_EQ(cube.castsShadow, 0);
    ASSERT_TRUE(cube.bounds);
    EXPECT_EQ(cube.bounds->maxX, 2.0f);
    EXPECT_EQ(cube.bounds->minZ, 0.0f);
    EXPECT_EQ(cube.groupTriangles.size(), 1u);
}

TEST_F(SceneTest, TransparencyAboveFiftyMakesAnObjectTransparent)
{
    SceneFile file;
    // A transparency of 50 is not enough to count as transparent; 51 is.
    file.materials = {NamedMaterial("opaque"), NamedMaterial("half", 50), NamedMaterial("glass", 51)};
    SceneFileMesh mixed = CubeMesh("opaque");
    mixed.groups.push_back({"glass", {0}});
    file.objects = {MeshObject("a", CubeMesh("half")), MeshObject("b", CubeMesh("glass")), MeshObject("c", mixed),
                    MeshObject("d", CubeMesh("Glass"))};  // names compare exactly: no material
    auto scene = LoadScene(file);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->materials[1].transparency, 50);
    EXPECT_EQ(scene->materials[2].transparency, 51);
    // Object c is transparent because one of its groups uses "glass", though its other group does
    // not. Object d matches no material, since names compare exactly, so it counts as opaque.
    EXPECT_EQ(scene->opaqueObjects, (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(scene->transparentObjects, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(scene->objects[3].groups[0].material, nullptr);
    EXPECT_EQ(scene->objects[3].groups[0].materialName, "Glass");
}

TEST_F(SceneTest, AmbientColourInEitherForm)
{
    struct Case {
        const char* what;
        std::optional<Vector3> floats;
        std::optional<std::array<std::uint8_t, 3>> bytes;
        std::array<float, 4> expected;
    } cases[] = {
        {"bytes", {}, std::array<std::uint8_t, 3>{255, 128, 0}, {1.0f, 128 / 255.0f, 0.0f, 0.0f}},
        {"floats", Vector3{0.25f, 0.5f, 0.75f}, {}, {0.25f, 0.5f, 0.75f, 0.0f}},
        {"floats win", Vector3{0.1f, 0.2f, 0.3f}, std::array<std::uint8_t, 3>{255, 255, 255}, {0.1f, 0.2f, 0.3f, 0}},
        {"none", {}, {}, {0, 0, 0, 0}},
    };
    // Byte components are divided by 255, so 128 gives 128/255. Floats win when both forms are
    // present, and no ambient gives zero; the fourth component is 0 in every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneFile file;
        file.ambientFloats = c.floats;
        file.ambientBytes = c.bytes;
        auto scene = LoadScene(file);
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->ambient, c.expected);
    }
}

TEST_F(SceneTest, MeshWithoutMappingIsListedButNotPrepared)
{
    LogCapture log;
    SceneFile file;
    file.materials.push_back(NamedMaterial("mat"));
    // bare loses its mapping coordinates, and ungrouped loses its groups.
    SceneFileMesh bare = CubeMesh();
    bare.texCoords.reset();
    SceneFileMesh ungrouped = CubeMesh();
    ungrouped.groups.clear();
    file.objects = {MeshObject("bare", bare), MeshObject("ungrouped", ungrouped)};
    auto scene = LoadScene(file);
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->objects.size(), 2u);
    const SceneObject& o = scene->objects[0];
    EXPECT_EQ(o.vertexCount, 8);
    EXPECT_EQ(o.faceCount, 12);
    EXPECT_EQ(o.texCoordCount, 0);
    EXPECT_EQ(o.groupCount, 0);
    // Counts are still read, but without mapping coordinates nothing is prepared: no faces,
    // vertices or bounds.
    EXPECT_TRUE(o.faces.empty());
    EXPECT_TRUE(o.vertices.empty());
    EXPECT_FALSE(o.bounds);
    // Both objects still go to the opaque list.
    EXPECT_EQ(scene->opaqueObjects, (std::vector<std::int32_t>{0, 1}));
    // Texture coordinates without groups: prepared, with no groups.
    EXPECT_EQ(scene->objects[1].groupCount, 0);
    EXPECT_EQ(scene->objects[1].faces.size(), 12u);
    // 12 triangles have 36 edges, and each edge of the closed cube is shared by two faces, so
    // there are 18 edges.
    EXPECT_EQ(scene->objects[1].edgeCount, 18);
    std::string text = log.Text();
    EXPECT_NE(text.find("WARNING : This object has no mapping coordinates \n"), std::string::npos);
    EXPECT_NE(text.find("WARNING : This object has no materail \n"), std::string::npos);
    EXPECT_NE(text.find("0.obj, Name bare\n"), std::string::npos);
    EXPECT_NE(text.find("1.obj, Name ungrouped\n"), std::string::npos);
}

TEST_F(SceneTest, LocalAxesSetTheObjectSystem)
{
    SceneFileMesh mesh = TriangleMesh();
    // The x axis is (0, 1, 0), the y axis (-1, 0, 0) and the z axis (0, 0, 2); the origin is (100,
    // -50, 25).
    mesh.axes = std::array<Vector3, 4>{Vector3{0, 1, 0}, Vector3{-1, 0, 0}, Vector3{0, 0, 2}, Vector3{100, -50, 25}};
    SceneFile file;
    file.objects.push_back(MeshObject("o", mesh));
    auto scene = LoadScene(file);
    ASSERT_TRUE(scene);
    const SceneObject& o = scene->objects[0];
    EXPECT_EQ(o.xAxis.y, 1.0f);
    EXPECT_EQ(o.zAxis.z, 2.0f);  // axes are not scaled
    // The origin is divided by 50: 100 becomes 2, -50 becomes -1 and 25 becomes 0.5.
    EXPECT_FLOAT_EQ(o.origin.x, 2.0f);
    EXPECT_FLOAT_EQ(o.origin.y, -1.0f);
    EXPECT_FLOAT_EQ(o.origin.z, 0.5f);
    EXPECT_EQ(o.position.x, o.origin.x);
    EXPECT_EQ(o.rotationPoint.x, 0.0f);  // loading leaves the rotation point alone
    // Rows 0-2 of the upper 3x3 block are the axes (column-major storage).
    const float expected[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(o.localSystem.m[i], expected[i]) << i;
}

TEST_F(SceneTest, MissingPiecesGetDefinedResults)
{
    LogCapture log;
    SceneFile file;
    // The first material has no name, no transparency and no texture.
    file.materials = {SceneFileMaterial{{}, {}, {}}, NamedMaterial("plain")};
    SceneFileObject light{"dark", {}, {}, SceneFileLight{{0, 0, 0}, {}}};
    // TriangleMesh("nowhere") groups its face under a material name that no material has.
    file.objects = {light, MeshObject("lost", TriangleMesh("nowhere"))};
    auto scene = LoadScene(file);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->materials[0].name, "");
    EXPECT_FALSE(scene->materials[1].textureName);
    EXPECT_EQ(scene->materials[1].textureIndex, -1);
    // A light without a colour becomes white with alpha 1.
    EXPECT_EQ(scene->lights[0].diffuse, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(scene->objects[0].groups[0].material, nullptr);
    std::string text = log.Text();
    EXPECT_NE(text.find("WARNING : material without a name"), std::string::npos);
    EXPECT_NE(text.find("WARNING : light dark has no colour"), std::string::npos);
    // The unmatched group logs material number -1.
    EXPECT_NE(text.find("Mat nowhere num -1 entries 1\n"), std::string::npos);

    SceneFile empty;
    // A file without an editor block gives an empty scene rather than a failure.
    empty.editor = false;
    auto none = LoadScene(empty);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->objects.empty());
}

TEST_F(SceneTest, PerSceneLimitsAreNeverOverrun)
{
    LogCapture log;
    SceneFile file;
    // 1001 materials and 1001 objects test a limit of 1000 each; 11 cameras and 11 lights test a
    // limit of 10 each.
    for (int i = 0; i < 1001; ++i) file.materials.push_back(NamedMaterial("m" + std::to_string(i)));
    SceneFileMesh point;  // the smallest mesh: counted, never prepared
    for (int i = 0; i < 1001; ++i) file.objects.push_back(MeshObject("o" + std::to_string(i), point));
    for (int i = 0; i < 11; ++i) file.objects.push_back({"c" + std::to_string(i), {}, SceneFileCamera{}, {}});
    for (int i = 0; i < 11; ++i)
        file.objects.push_back({"l" + std::to_string(i), {}, {}, SceneFileLight{{}, Vector3{1, 1, 1}}});
    auto scene = LoadScene(file);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->materials.size(), 1000u);
    EXPECT_EQ(scene->objects.size(), 1000u);
    EXPECT_EQ(scene->opaqueObjects.size(), 1000u);
    EXPECT_EQ(scene->cameras.size(), 10u);
    EXPECT_EQ(scene->lights.size(), 10u);
    EXPECT_EQ(FindObject(*scene, "o999"), 999);
    // The 1001st object is refused, so its name is not found.
    EXPECT_EQ(FindObject(*scene, "o1000"), -1);
    std::string text = log.Text();
    EXPECT_NE(text.find("more than 1000 materials"), std::string::npos);
    EXPECT_NE(text.find("object o1000 refused"), std::string::npos);
    EXPECT_NE(text.find("camera c10 refused"), std::string::npos);
    EXPECT_NE(text.find("light l10 refused"), std::string::npos);
}

TEST_F(SceneTest, IndicesOutsideTheMeshAreRefused)
{
    LogCapture log;
    SceneFile file;
    file.materials.push_back(NamedMaterial("mat"));
    SceneFileMesh badFace = CubeMesh();
    badFace.faces[3].c = 8;  // one past the last vertex
    SceneFileMesh badGroup = CubeMesh();
    // This group names faces 1 and 12, but a cube has faces 0 to 11.
    badGroup.groups.push_back({"mat", {1, 12}});
    file.objects = {MeshObject("badFace", badFace), MeshObject("badGroup", badGroup)};
    auto scene = LoadScene(file);
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->objects.size(), 2u);  // both keep their numbers
    // One bad face drops all of the object's faces and groups, but the object keeps its number.
    EXPECT_EQ(scene->objects[0].faceCount, 0);
    EXPECT_EQ(scene->objects[0].groupCount, 0);
    EXPECT_TRUE(scene->objects[0].faces.empty());
    // The bad second group is dropped, and the first group stays.
    EXPECT_EQ(scene->objects[1].groupCount, 1);  // the good group stays
    EXPECT_EQ(scene->objects[1].faceCount, 12);
    std::string text = log.Text();
    EXPECT_NE(text.find("face 3 of object badFace uses vertex 8 of 8"), std::string::npos);
    EXPECT_NE(text.find("group mat of object badGroup names face 12 of 12"), std::string::npos);
}

TEST_F(SceneTest, CountsLargerThanTheChunkAreCut)
{
    LogCapture log;
    // A mesh whose counts claim more than their chunks hold.
    ChunkWriter w;
    w.Begin(kChunkMain);
    w.Begin(kChunkEditor);
    w.Begin(kChunkMaterial);
    w.Begin(kChunkMaterialName);
    w.Text("mat");
    w.End();
    w.End();
    w.Begin(kChunkObject);
    w.Text("liar");
    w.Begin(kChunkMesh);
    w.Begin(kChunkVertices);
    w.out.Write<std::uint16_t>(60000);  // three vertices follow
    for (float v : {0.f, 0.f, 0.f, 50.f, 0.f, 0.f, 0.f, 50.f, 0.f}) w.out.Write(v);
    w.End();
    w.Begin(kChunkTexCoords);
    w.out.Write<std::uint16_t>(65535);  // two pairs follow, and half of one
    for (float v : {0.f, 0.f, 1.f, 0.f, 0.5f}) w.out.Write(v);
    w.End();
    w.Begin(kChunkFaces);
    w.out.Write<std::uint16_t>(2);  // one face follows
    // Four 16-bit values make up one face.
    for (std::uint16_t v : {0, 1, 2, 0}) w.out.Write(v);
    w.End();
    w.End();
    w.End();
    w.End();
    w.End();
    auto scene = LoadSceneBytes(w.out.bytes);
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->objects.size(), 1u);
    const SceneObject& o = scene->objects[0];
    // Counts are cut to what each chunk holds: 9 floats are 3 vertices, 5 floats are 2 whole
    // pairs, and 8 bytes are 1 face.
    EXPECT_EQ(o.vertexCount, 3);
    EXPECT_EQ(o.faceCount, 1);
    EXPECT_EQ(o.texCoordCount, 2);
    ASSERT_EQ(o.vertices.size(), 3u);
    EXPECT_EQ(o.vertices[2].u, 0.0f);  // no pair for the third vertex
    EXPECT_EQ(o.vertices[1].u, 1.0f);
    std::string text = log.Text();
    EXPECT_NE(text.find("liar claims 60000 vertices, its chunk holds 3"), std::string::npos);
    EXPECT_NE(text.find("liar claims 65535 mapping coordinates, its chunk holds 2"), std::string::npos);
}

TEST_F(SceneTest, LogFollowsTheReadingOrder)
{
    LogCapture log;
    SceneFile file;
    file.materials.push_back(NamedMaterial("mat", 20, "wall.tga"));
    file.objects = {MeshObject("tri", TriangleMesh()), {"cam", {}, SceneFileCamera{}, {}}};
    ASSERT_TRUE(LoadScene(file));
    std::string text = log.Text();
    const char* lines[] = {"---- Material list ----\n", "0 Material, Name mat\n", "Map1 wall.tga\n",
                           "---- Object list ----\n",   "0.obj, Name tri\n",      "Vert 3\n",
                           "Face 1\n",                  "MapVert 3\n",            "Mat mat num 0 entries 1\n",
                           "1.obj, Name cam\n",         "Camera 0 : cam\n",       "No Keyframes \n"};
    // Each line is searched from where the previous one was found, so the lines must appear in
    // this order.
    std::size_t at = 0;
    for (const char* line : lines) {
        std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after offset " << at << " in\n" << text;
        at = found;
    }
}

}  // namespace
