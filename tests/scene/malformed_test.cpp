// Damaged scene files: every load must end without a crash and without a
// read outside the file (run under AddressSanitizer to see the latter), and
// what it keeps must hang together.
#include "scene_test_support.h"

#include <fstream>
#include <iterator>
#include <random>

namespace {

// Everything the loader reads, keyframer included.
SceneFile RichScene()
{
    SceneFile file;
    file.ambientBytes = std::array<std::uint8_t, 3>{10, 20, 30};
    file.materials = {NamedMaterial("mat", 60, "wall.tga"), NamedMaterial("other")};
    SceneFileMesh cube = CubeMesh();
    cube.axes = std::array<Vector3, 4>{Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}, Vector3{5, 5, 5}};
    cube.groups.push_back({"other", {0, 1}});
    // Two mesh objects, a camera and a light; the full-load check below expects two objects, so
    // only the meshes end up in scene.objects.
    file.objects = {MeshObject("cube", cube), MeshObject("tri", TriangleMesh("other")),
                    {"cam", {}, SceneFileCamera{{1, 2, 3}, {4, 5, 6}, 0, 50}, {}},
                    {"lamp", {}, {}, SceneFileLight{{7, 8, 9}, Vector3{1, 1, 1}}}};
    file.keyframer = true;
    file.segment = std::array<std::int32_t, 2>{0, 50};
    // Keys a and b are shared by every track below; the cube's second track adds a third key at
    // 50, the end of the segment set above.
    SceneFileKey a{0, {}, {0, 0, 0, 1}}, b{25, {0.5f, 0, 0, 0, 0}, {100, 0, 0, 1}};
    // After a full load the test below asserts that objects[0] has a rotation track, so one of
    // these cube tracks must survive as it.
    SceneFileNode object{SceneFileNodeKind::Object, "cube", Vector3{1, 1, 1}, SceneFileTrack{0, {a, b}},
                         SceneFileTrack{3, {a, b, SceneFileKey{50, {}, {2, 0, 1, 0}}}}, {}, {}, {}, {}};
    SceneFileNode camera{SceneFileNodeKind::Camera, "cam", {}, SceneFileTrack{0, {a, b}}, {}, {},
                         SceneFileTrack{0, {a, b}}, SceneFileTrack{0, {a}}, {}};
    // The target node names "cam", the same name as the camera node before it.
    SceneFileNode target{SceneFileNodeKind::Target, "cam", {}, SceneFileTrack{0, {a, b}}, {}, {}, {}, {}, {}};
    SceneFileNode light{SceneFileNodeKind::Light, "lamp", {}, SceneFileTrack{0, {a, b}}, {}, {}, {}, {},
                        SceneFileTrack{0, {a}}};
    file.nodes = {object, camera, target, light};
    return file;
}

// True when the view lies wholly within the loaded file's bytes, which shows the loader kept a
// view into the file and did not read past it. An empty view counts as inside whatever its
// pointer, because an empty span or string_view may point anywhere, including null.
bool Inside(const Scene& scene, std::span<const std::uint8_t> view)
{
    const std::uint8_t* begin = scene.fileData.data();
    return view.empty() || (view.data() >= begin && view.data() + view.size() <= begin + scene.fileData.size());
}

// Names are checked the same way by reinterpreting their characters as bytes.
bool Inside(const Scene& scene, std::string_view text)
{
    return Inside(scene, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// What a load keeps must be consistent whatever the file held.
void ExpectConsistent(const Scene& scene)
{
    ASSERT_LE(scene.materials.size(), static_cast<std::size_t>(kMaxSceneMaterials));
    ASSERT_LE(scene.objects.size(), static_cast<std::size_t>(kMaxSceneObjects));
    ASSERT_LE(scene.cameras.size(), static_cast<std::size_t>(kMaxSceneCameras));
    ASSERT_LE(scene.lights.size(), static_cast<std::size_t>(kMaxSceneLights));
    // Each kept object has to be counted in exactly one of the two draw lists for these sizes to
    // add up.
    ASSERT_EQ(scene.opaqueObjects.size() + scene.transparentObjects.size(), scene.objects.size());
    for (const Material& m : scene.materials) {
        ASSERT_TRUE(Inside(scene, m.name));
        if (m.textureName) {
            ASSERT_TRUE(Inside(scene, *m.textureName));
        }
    }
    for (const SceneObject& o : scene.objects) {
        ASSERT_TRUE(Inside(scene, o.name));
        ASSERT_TRUE(Inside(scene, o.rawVertices));
        // Raw sizes follow the record widths: 12 bytes per vertex (three floats), 8 per face (four
        // 16-bit values) and 8 per texture coordinate (two floats), so 8 vertices need exactly 96
        // bytes.
        ASSERT_EQ(o.rawVertices.size(), 12u * static_cast<std::size_t>(o.vertexCount));
        ASSERT_EQ(o.rawFaces.size(), 8u * static_cast<std::size_t>(o.faceCount));
        ASSERT_EQ(o.rawTexCoords.size(), 8u * static_cast<std::size_t>(o.texCoordCount));
        ASSERT_EQ(o.groups.size(), static_cast<std::size_t>(o.groupCount));
        ASSERT_EQ(o.groupTriangles.size(), o.groups.size());
        // Decoded faces may be absent, but if any are present there must be one for every raw
        // face.
        if (!o.faces.empty()) {
            ASSERT_EQ(o.faces.size(), static_cast<std::size_t>(o.faceCount));
        }
        for (const MaterialGroup& g : o.groups) {
            ASSERT_TRUE(Inside(scene, g.faceIndices));
            // Each group face index takes two bytes of the file.
            ASSERT_EQ(g.faceIndices.size(), 2u * g.faceCount);
            // This also means a group that lists faces needs decoded faces, since every index must
            // be below faces.size().
            for (std::size_t n = 0; n < g.faceCount; ++n) ASSERT_LT(g.FaceIndex(n), o.faces.size());
        }
        for (const MeshFace& f : o.faces) {
            ASSERT_LT(f.a, o.vertices.size());
            ASSERT_LT(f.b, o.vertices.size());
            ASSERT_LT(f.c, o.vertices.size());
        }
    }
    for (const SceneCamera& c : scene.cameras) ASSERT_TRUE(Inside(scene, c.name));
    for (const OmniLight& l : scene.lights) ASSERT_TRUE(Inside(scene, l.name));
}

// An unreadable path yields an empty vector, which the caller rejects.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loading the whole file first proves the rich scene loads with two mesh objects and an animated
// cube, so the truncations below cut through material, mesh, camera, light and keyframer data
// rather than through a file that already fails. Every prefix length from 0 to one byte short of
// the whole is then tried.
TEST_F(SceneTest, TruncatedAtEveryOffset)
{
    const std::vector<std::uint8_t> whole = WriteSceneFile(RichScene());
    auto full = LoadSceneBytes(whole);
    ASSERT_TRUE(full);
    ASSERT_EQ(full->objects.size(), 2u);
    ASSERT_TRUE(full->objects[0].rotationTrack);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        auto scene = LoadSceneBytes(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
        // A file that still holds its first chunk header is read as far as it goes.
        ASSERT_EQ(scene != nullptr, size >= 6);
        if (scene) ExpectConsistent(*scene);
    }
}

// Prefixes step by 1 + size/200, so about 200 per file: a 10000-byte file is cut at 0, 51, 102 and
// so on.
TEST_F(SceneTest, RealScenesTruncatedAndDamaged)
{
    REQUIRE_FIXTURES();
    std::mt19937 random(11);
    for (const char* name : {"jeep1.3ds", "RotatingCube.3DS", "CameraRollAnim.3ds", "test1.3ds"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> whole = ReadFile(FixturesDir() / "3ds" / name);
        ASSERT_FALSE(whole.empty());
        for (std::size_t size = 0; size < whole.size(); size += 1 + whole.size() / 200) {
            auto scene = LoadSceneBytes(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
            if (scene) ExpectConsistent(*scene);
        }
        for (int round = 0; round < 100; ++round) {
            std::vector<std::uint8_t> damaged = whole;
            // Between 1 and 8 bytes are overwritten (round 0 writes one, round 7 writes eight),
            // always at offset 6 or later, so the main chunk header stays whole and a scene must
            // come back.
            for (int n = 0; n < 1 + round % 8; ++n) damaged[6 + random() % (damaged.size() - 6)] = static_cast<std::uint8_t>(random());
            auto scene = LoadSceneBytes(damaged);
            ASSERT_TRUE(scene);
            ExpectConsistent(*scene);
        }
    }
}

// The lengths cover zero, a value below the 6-byte header size, the largest 32-bit value and one
// that runs past the editor block. In every case the walk stops at the bad header, so the second
// material after it is never reached and only "first" is kept.
TEST_F(SceneTest, BadChunkLengthsEndTheirWalk)
{
    LogCapture log;
    // The editor block holds: a material, a chunk with the given length, then
    // a second material that the walk can only reach past it.
    for (std::uint32_t length : {0u, 5u, 0xFFFFFFFFu, 1000u}) {
        SCOPED_TRACE(length);
        ChunkWriter w;
        w.Begin(kChunkMain);
        w.Begin(kChunkEditor);
        w.Begin(kChunkMaterial);
        w.Begin(kChunkMaterialName);
        w.Text("first");
        w.End();
        w.End();
        // Written by hand instead of through Begin/End, so the header carries the given length and
        // the chunk has no body of its own.
        w.out.Write<std::uint16_t>(0x1234);
        w.out.Write<std::uint32_t>(length);
        w.Begin(kChunkMaterial);
        w.Begin(kChunkMaterialName);
        w.Text("second");
        w.End();
        w.End();
        w.End();
        w.End();
        auto scene = LoadSceneBytes(w.out.bytes);
        ASSERT_TRUE(scene);
        ASSERT_EQ(scene->materials.size(), 1u);
        EXPECT_EQ(scene->materials[0].name, "first");
    }
    // Only the length-5 case is checked in the log; the parent named in the message is the editor
    // block that holds the bad header.
    EXPECT_NE(log.Text().find("ERROR : chunk 0x1234 of length 5 does not fit in chunk 0x3D3D"), std::string::npos);
}

TEST_F(SceneTest, ChunkRunningPastItsParent)
{
    // An object chunk whose mesh claims more bytes than the object holds, and
    // a file whose first chunk claims more than the file.
    ChunkWriter w;
    w.Begin(kChunkMain);
    w.Begin(kChunkEditor);
    w.Begin(kChunkObject);
    w.Text("obj");
    w.out.Write<std::uint16_t>(kChunkMesh);
    w.out.Write<std::uint32_t>(64);  // the object ends 6 bytes later
    w.End();
    w.Begin(kChunkObject);
    w.Text("next");
    // A well-formed second object with an empty mesh, which must still be kept after the damaged
    // one.
    w.Whole(kChunkMesh, {});
    w.End();
    w.End();
    w.End();
    std::vector<std::uint8_t> bytes = w.out.bytes;
    // The length field starts at offset 2, right after the main chunk's 2-byte id.
    bytes[2] = 0xFF;  // the first chunk's length now runs far past the file
    bytes[3] = 0xFF;
    auto scene = LoadSceneBytes(bytes);
    ASSERT_TRUE(scene);
    // The object whose mesh overruns it is dropped whole, not kept without a mesh.
    ASSERT_EQ(scene->objects.size(), 1u);
    EXPECT_EQ(scene->objects[0].name, "next");
}

// A material name with no terminator is cut off at its chunk's end and kept. An object whose name
// runs to the chunk's end is not kept.
TEST_F(SceneTest, UnterminatedNamesStopAtTheChunkEnd)
{
    ChunkWriter w;
    w.Begin(kChunkMain);
    w.Begin(kChunkEditor);
    w.Begin(kChunkMaterial);
    w.Begin(kChunkMaterialName);
    w.out.WriteText("abc");  // no zero
    w.End();
    w.End();
    w.Begin(kChunkObject);
    w.out.WriteText("obj");  // a name that fills the chunk
    w.End();
    w.End();
    w.End();
    auto scene = LoadSceneBytes(w.out.bytes);
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->materials.size(), 1u);
    EXPECT_EQ(scene->materials[0].name, "abc");
    EXPECT_TRUE(scene->objects.empty());
}

}  // namespace
