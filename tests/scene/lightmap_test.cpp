/*
 * Tests reading lightmap files into a loaded scene in the two record layouts of LightMapFormat. In
 * the Indexed layout, each lit face's image name is built from its object and face; in the Named
 * layout, the record carries the image name. Records are built with Unlit and Lit and turned into
 * bytes by WriteRecord and LightMapFile. LightMapTest::Load writes those bytes to a temporary
 * folder and reads them through the two scene procedures; other tests pass them straight to
 * ApplyLightMapData. The checks cover image naming, shared texture entries, face colours and
 * lightmap coordinates, and what cut, damaged, out-of-range or refused input leaves behind.
 */
#include "scene_test_support.h"

#include "common/byte_writer.h"
#include "media/textures.h"
#include "player/run.h"
#include "scene/lightmaps.h"
#include "support/param_block.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

// One record of a lightmap file, written in either layout.
struct Record {
    std::int32_t object = 0;
    std::int32_t face = 0;
    Vector3 colour{1, 1, 1};
    // Chooses whether the record goes on with an image and coordinates; an unlit record ends right
    // after its colour and flag.
    bool lit = false;
    std::string name;  // the named layout's image name (1 to 256 bytes)
    // Six floats, a u and a v for each of the face's three corners, which land in
    // MeshFace::lightMapUV in the same order.
    std::array<float, 6> uv{};
};

Record Unlit(std::int32_t object, std::int32_t face, Vector3 colour)
{
    return Record{object, face, colour, false, "", {}};
}

// Lit records default to the colour (0.25, 0.5, 0.75) and six distinct UV values, which the naming
// test compares against.
Record Lit(std::int32_t object, std::int32_t face, std::string name = "lm", std::array<float, 6> uv = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f},
           Vector3 colour = {0.25f, 0.5f, 0.75f})
{
    return Record{object, face, colour, true, std::move(name), uv};
}

// Appends the bytes of one record.
void WriteRecord(ByteWriter& out, LightMapFormat format, const Record& r)
{
    // Indexed layout: object, face, lit byte, colour, then six UV floats if lit. Named layout:
    // object, face, colour, lit byte, then a length byte, the name and six UV floats if lit. An
    // unlit record is 21 bytes in both layouts.
    out.Write(r.object);
    out.Write(r.face);
    if (format == LightMapFormat::Indexed) out.Write<std::uint8_t>(r.lit);
    out.Write(r.colour.x);
    out.Write(r.colour.y);
    out.Write(r.colour.z);
    if (format == LightMapFormat::Named) out.Write<std::uint8_t>(r.lit);
    if (!r.lit) return;
    if (format == LightMapFormat::Named) {
        // The length byte stores the name length minus one, so a 4-byte name is written as 3, and
        // names of 1 to 256 bytes fit.
        out.Write(static_cast<std::uint8_t>(r.name.size() - 1));
        out.WriteText(r.name);
    }
    for (float f : r.uv) out.Write(f);
}

// When ends is given, it receives the byte offset just past each record, so a test can tell which
// records a shortened file still holds whole.
std::vector<std::uint8_t> LightMapFile(LightMapFormat format, const std::vector<Record>& records,
                                       std::vector<std::size_t>* ends = nullptr)
{
    ByteWriter out;
    for (const Record& r : records) {
        WriteRecord(out, format, r);
        if (ends) ends->push_back(out.Size());
    }
    return out.bytes;
}

// `count` separate triangles with mapping coordinates, one group.
SceneFileMesh TrianglesMesh(int count)
{
    SceneFileMesh mesh;
    mesh.texCoords.emplace();
    SceneFileGroup group{"mat", {}};
    for (int i = 0; i < count; ++i) {
        const auto v = static_cast<std::uint16_t>(3 * i);
        const float x = 10.0f * static_cast<float>(i);
        mesh.vertices.insert(mesh.vertices.end(), {Vector3{x, 0, 0}, Vector3{x + 5, 0, 0}, Vector3{x, 5, 0}});
        mesh.texCoords->insert(mesh.texCoords->end(), {{0, 0}, {1, 0}, {0, 1}});
        mesh.faces.push_back({v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2)});
        group.faces.push_back(static_cast<std::uint16_t>(i));
    }
    mesh.groups.push_back(group);
    return mesh;
}

// Object 0 "box" (12 faces), 1 "tri" (1 face), 2 "bare" (no mapping
// coordinates, so no prepared faces), 3 "strip" (20 faces).
SceneFile LightMapScene()
{
    SceneFile file;
    file.materials.push_back(NamedMaterial("mat"));
    // bare keeps its triangle but loses its mapping coordinates and groups, so the loader lists it
    // with no prepared faces.
    SceneFileMesh bare = TriangleMesh();
    bare.texCoords.reset();
    bare.groups.clear();
    file.objects = {MeshObject("box", CubeMesh()), MeshObject("tri", TriangleMesh()), MeshObject("bare", bare),
                    MeshObject("strip", TrianglesMesh(20))};
    return file;
}

// An uncompressed 24-bit TGA of one pixel.
std::string OnePixelTga()
{
    // The 18-byte header is zero except for the TGA image type, width, height and pixel depth
    // fields; three bytes of pixel data follow, enough for a 1 by 1 image.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 1;
    tga[14] = 1;
    tga[16] = 24;
    return tga + std::string("\x40\x80\xC0", 3);
}

const MeshFace& FaceAt(const Scene& scene, int object, int face)
{
    // Indexes without bounds checks, so callers pass only faces the scene has.
    return scene.objects[static_cast<std::size_t>(object)].faces[static_cast<std::size_t>(face)];
}

// Every face's colour, lightmap and coordinates, for comparing whole scenes.
std::vector<std::array<float, 10>> FaceStates(const Scene& scene)
{
    // Flattened in object order and then face order, so object 0's faces come first and index 11
    // is object 0, face 11.
    std::vector<std::array<float, 10>> states;
    for (const SceneObject& o : scene.objects)
        for (const MeshFace& f : o.faces)
            states.push_back({f.colour.x, f.colour.y, f.colour.z, static_cast<float>(f.lightMap), f.lightMapUV[0][0],
                              f.lightMapUV[0][1], f.lightMapUV[1][0], f.lightMapUV[1][1], f.lightMapUV[2][0],
                              f.lightMapUV[2][1]});
    return states;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Slot 0 holds LightMapScene; the working directory is a fresh folder.
class LightMapTest : public SceneTest {
protected:
    // Slot 0 is read and its groups are prepared before sceneCount becomes 1. This makes 0 the
    // only scene number the procedures accept, which the refused-scene cases rely on.
    void SetUp() override
    {
        ResetRun();
        ASSERT_TRUE(ReadSceneData(show->scenes->scenes[0], WriteSceneFile(LightMapScene())));
        PrepareSceneGroups(show->scenes->scenes[0]);
        show->scenes->sceneCount = 1;
    }
    // Writes the file and runs the procedure of its layout on slot 0.
    void Load(LightMapFormat format, const std::vector<std::uint8_t>& bytes, const char* prefix = "")
    {
        // Every call overwrites the same file name, so each load in a test reads the latest bytes.
        dir.Write("lightmap.bin", bytes);
        TestParams p{0, "lightmap.bin", prefix};
        ProcContext ctx{*show};
        if (format == LightMapFormat::Indexed)
            EXPECT_EQ(ProcSceneLoadLightMap(ctx, &p.block), nullptr);
        else
            EXPECT_EQ(ProcSceneLoadLightMapNew(ctx, &p.block), nullptr);
    }
    TempDir dir{true};
    // References into the show, so assigning a new TextureTable to textures empties the very table
    // the procedures fill.
    Scene& scene = show->scenes->scenes[0];
    TextureTable& textures = *show->textures;
};

constexpr LightMapFormat kFormats[] = {LightMapFormat::Indexed, LightMapFormat::Named};

TEST_F(LightMapTest, ImagesAreNamedFromThePrefixAsEachLayoutSays)
{
    struct Case {
        LightMapFormat format;
        Record record;
        const char* prefix;
        std::string image;
    } cases[] = {
        {LightMapFormat::Indexed, Lit(3, 17), "lm/", "lm/LM3_17.tga"},
        {LightMapFormat::Indexed, Lit(0, 0), "", "LM0_0.tga"},
        {LightMapFormat::Indexed, Lit(1, 0), "maps\\lm_", "maps\\lm_LM1_0.tga"},
        {LightMapFormat::Named, Lit(3, 17, "wall1"), "maps/", "maps/wall1.tga"},
        {LightMapFormat::Named, Lit(0, 11, "x"), "", "x.tga"},
        {LightMapFormat::Named, Lit(1, 0, "a b"), "p ", "p a b.tga"},
    };
    // Indexed names are prefix + LM<object>_<face>.tga and Named ones are prefix + name + .tga.
    // The prefix is joined exactly as given, with no separator added, as the "p " case shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        textures = TextureTable{};  // each case starts with an empty table
        Load(c.format, LightMapFile(c.format, {c.record}), c.prefix);
        const MeshFace& face = FaceAt(scene, c.record.object, c.record.face);
        ASSERT_EQ(textures.count, 1);
        EXPECT_EQ(textures.items[0]->name, c.image);
        // With an empty table, the new image takes entry 0.
        EXPECT_EQ(face.lightMap, 0);
        EXPECT_EQ(face.colour.x, 0.25f);
        EXPECT_EQ(face.colour.y, 0.5f);
        EXPECT_EQ(face.colour.z, 0.75f);
        // The six UV floats fill the three corner pairs in file order.
        const float* uv = &face.lightMapUV[0][0];
        for (int i = 0; i < 6; ++i) EXPECT_EQ(uv[i], c.record.uv[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(scene.objects[0].faces.size(), 12u);
}

TEST_F(LightMapTest, ALengthByteOfFourReadsAFiveByteName)
{
    // The example of a length byte of 4 spelt out byte by byte.
    ByteWriter out;
    out.Write<std::int32_t>(1);
    out.Write<std::int32_t>(0);
    // The colour is (1, 0.5, 0), then the lit byte 1 follows.
    for (float f : {1.0f, 0.5f, 0.0f}) out.Write(f);
    out.Write<std::uint8_t>(1);
    out.Write<std::uint8_t>(4);
    out.WriteText("wall1");
    // The UVs are 0, 1/8 and so on up to 5/8, so the last corner's v is 5/8.
    for (int i = 0; i < 6; ++i) out.Write(static_cast<float>(i) / 8);
    // 4 + 4 for object and face, 12 for colour, 1 for the flag, 1 for the length, 5 for the name
    // and 24 for the UVs make 51 bytes.
    ASSERT_EQ(out.Size(), 4 + 4 + 12 + 1 + 1 + 5 + 24u);
    dir.Write("maps/wall1.tga", OnePixelTga());
    Load(LightMapFormat::Named, out.bytes, "maps/");
    const MeshFace& face = FaceAt(scene, 1, 0);
    ASSERT_EQ(face.lightMap, 0);
    EXPECT_EQ(textures.items[0]->name, "maps/wall1.tga");
    EXPECT_EQ(textures.items[0]->width, 1);  // the image was read
    EXPECT_EQ(face.colour.y, 0.5f);
    EXPECT_EQ(face.lightMapUV[2][1], 5.0f / 8);
}

TEST_F(LightMapTest, RecordsNamingOneImageShareItsEntry)
{
    // Only the Named pass with an empty prefix looks for shared.tga; the expected entry counts are
    // the same whether an image file exists or not.
    dir.Write("shared.tga", OnePixelTga());
    for (LightMapFormat format : kFormats) {
        textures = TextureTable{};  // each layout starts with an empty table
        Load(format, LightMapFile(format, {Lit(0, 1, "shared"), Lit(0, 2, "shared"), Lit(3, 5, "other")}),
             format == LightMapFormat::Named ? "" : "x");
        if (format == LightMapFormat::Named) {
            EXPECT_EQ(FaceAt(scene, 0, 1).lightMap, 0);
            EXPECT_EQ(FaceAt(scene, 0, 2).lightMap, 0);
            EXPECT_EQ(FaceAt(scene, 3, 5).lightMap, 1);
            EXPECT_EQ(textures.count, 2);
        } else {
            // The first layout names every face's image apart.
            EXPECT_EQ(textures.count, 3);
            // Entry 1 belongs to the second record, face 2 of object 0.
            EXPECT_EQ(textures.items[1]->name, "xLM0_2.tga");
        }
    }
    // Images already in the table are found there, also across files.
    Load(LightMapFormat::Named, LightMapFile(LightMapFormat::Named, {Lit(1, 0, "shared")}));
    EXPECT_EQ(FaceAt(scene, 1, 0).lightMap, 0);
    EXPECT_EQ(textures.count, 2);
}

TEST_F(LightMapTest, ARecordWithoutLightmapSetsTheColourAndClearsTheLightmap)
{
    for (LightMapFormat format : kFormats) {
        SCOPED_TRACE(static_cast<int>(format));
        // The scene is set up once per test, so the second format's pass starts from the faces the
        // first pass left.
        Load(format, LightMapFile(format, {Lit(0, 3), Lit(0, 4)}));
        ASSERT_GE(FaceAt(scene, 0, 3).lightMap, 0);
        // The colour is copied as stored, even 2.0, which is above 1.
        Load(format, LightMapFile(format, {Unlit(0, 3, {0.0f, 0.125f, 2.0f})}));
        const MeshFace& face = FaceAt(scene, 0, 3);
        EXPECT_EQ(face.lightMap, -1);
        EXPECT_EQ(face.colour.y, 0.125f);
        EXPECT_EQ(face.colour.z, 2.0f);
        // The face the second file does not mention keeps its lightmap.
        EXPECT_GE(FaceAt(scene, 0, 4).lightMap, 0);
        // Face 5 is in neither file and keeps its defaults: no lightmap and a colour of 1.
        EXPECT_EQ(FaceAt(scene, 0, 5).lightMap, -1);
        EXPECT_EQ(FaceAt(scene, 0, 5).colour.x, 1.0f);
    }
}

TEST_F(LightMapTest, EmptyMissingAndRefusedFilesChangeNothing)
{
    const auto before = FaceStates(scene);
    struct Case {
        const char* file;
        std::int32_t scene;
    } cases[] = {{"empty.bin", 0}, {"absent.bin", 0}, {"../outside.bin", 0}, {"lightmap.bin", 1}, {"lightmap.bin", -1}};
    // The cases are an empty file, an absent file, a name leading out of the folder, and scene
    // numbers 1 and -1 while only slot 0 is in use.
    dir.Write("empty.bin", std::string());
    dir.Write("lightmap.bin", LightMapFile(LightMapFormat::Indexed, {Lit(0, 0)}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        TestParams p{c.scene, c.file, "pre"};
        ProcContext ctx{*show};
        // Both procedures run on the same parameters, and neither may change faces or add
        // textures.
        ProcSceneLoadLightMap(ctx, &p.block);
        ProcSceneLoadLightMapNew(ctx, &p.block);
        EXPECT_EQ(FaceStates(scene), before);
        EXPECT_EQ(textures.count, 0);
        const std::string text = log.Text();
        // The closing lines come whatever happened.
        EXPECT_TRUE(Contains(text, "We're back \n"));
        EXPECT_TRUE(Contains(text, "We're back New :-)\n"));
        // Only the invalid scene numbers are named in the log.
        if (c.scene != 0) {
            EXPECT_TRUE(Contains(text, "SceneLoadLightMapNew: no scene " + std::to_string(c.scene)));
        }
    }
}

TEST_F(LightMapTest, ACutShortRecordEndsTheReadingAfterTheRecordsBeforeIt)
{
    // The last record names object 3, face 19, and is never applied, because every cut is shorter
    // than the whole file.
    const std::vector<Record> records = {Lit(0, 0, "a"), Unlit(1, 0, {0.5f, 0.5f, 0.5f}), Lit(3, 19, "a long name")};
    for (LightMapFormat format : kFormats) {
        std::vector<std::size_t> ends;
        const auto whole = LightMapFile(format, records, &ends);
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            SCOPED_TRACE(::testing::Message() << "format " << static_cast<int>(format) << " cut at " << cut);
            auto slot = LoadScene(LightMapScene());
            ASSERT_TRUE(slot);
            LogCapture log;
            // first(cut) hands over only the first cut bytes of the whole file.
            const int applied = ApplyLightMapData(textures, *slot, std::span(whole).first(cut), "", format, "cut.bin");
            // upper_bound counts the records whose end offset is at most cut; with ends {a, b, c}
            // and cut = b, two records are whole.
            const int complete = static_cast<int>(std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
            EXPECT_EQ(applied, complete);
            EXPECT_EQ(FaceAt(*slot, 0, 0).lightMap >= 0, complete >= 1);
            EXPECT_EQ(FaceAt(*slot, 1, 0).colour.x, complete >= 2 ? 0.5f : 1.0f);
            const MeshFace& last = FaceAt(*slot, 3, 19);
            EXPECT_EQ(last.lightMap, -1);
            EXPECT_EQ(last.colour.x, 1.0f);
            EXPECT_EQ(last.lightMapUV[0][0], 0.0f);
            // A cut at 0 or exactly at a record end leaves no partial record, so no error is
            // expected. Otherwise, the error names the byte where the partial record starts, which
            // is the end of the last whole record.
            const bool atBoundary = cut == 0 || std::find(ends.begin(), ends.end(), cut) != ends.end();
            EXPECT_EQ(Contains(log.Text(), "ERROR : lightmap file cut.bin: the record at byte " +
                                               std::to_string(complete ? ends[complete - 1] : 0) + " is cut short"),
                      !atBoundary);
        }
    }
}

TEST_F(LightMapTest, RecordsNamingMissingObjectsOrFacesAreSkipped)
{
    struct Case {
        std::int32_t object, face;
    } missing[] = {{-1, 0}, {4, 0}, {1000, 0}, {0, 12}, {0, -1}, {1, 1}, {2, 0}, {INT32_MIN, INT32_MAX}};
    for (LightMapFormat format : kFormats) {
        // Objects -1, 4 and 1000 lie outside the four objects. Face 12 of box and face 1 of tri
        // lie past their face counts. Object 2 has no prepared faces. The last pair tries extreme
        // values.
        for (const Case& c : missing) {
            SCOPED_TRACE(::testing::Message() << "object " << c.object << " face " << c.face);
            auto slot = LoadScene(LightMapScene());
            ASSERT_TRUE(slot);
            const auto before = FaceStates(*slot);
            LogCapture log;
            const auto bytes = LightMapFile(format, {Lit(c.object, c.face), Unlit(0, 11, {0, 0, 0})});
            // The skipped record is not counted; only the second record is applied.
            EXPECT_EQ(ApplyLightMapData(textures, *slot, bytes, "", format, "bad.bin"), 1);
            EXPECT_EQ(FaceAt(*slot, 0, 11).colour.x, 0.0f);  // the reading went on
            auto after = FaceStates(*slot);
            // Object 0, face 11 is flat index 11; once it is copied back, no other face may
            // differ.
            after[11] = before[11];
            EXPECT_EQ(after, before);
            EXPECT_TRUE(Contains(log.Text(), "ERROR : lightmap file bad.bin: the record at byte 0 names object " +
                                                 std::to_string(c.object) + " face " + std::to_string(c.face) +
                                                 ", which the scene does not have; skipped\n"));
        }
    }
}

TEST_F(LightMapTest, NamesOfEveryLengthAreReadAndApplied)
{
    // Lengths around 127 and 128 and the limit of 256 test the single length byte at its ends and
    // in between.
    for (std::size_t length : {1u, 5u, 126u, 127u, 128u, 200u, 256u}) {
        SCOPED_TRACE(length);
        textures = TextureTable{};  // each length starts with an empty table
        const std::string name(length, 'n');
        Load(LightMapFormat::Named, LightMapFile(LightMapFormat::Named, {Lit(0, 6, name), Lit(0, 7, "after")}),
             "lightmaps/");
        ASSERT_EQ(textures.count, 2);
        EXPECT_EQ(textures.items[0]->name, "lightmaps/" + name + ".tga");
        EXPECT_EQ(FaceAt(scene, 0, 6).lightMap, 0);
        EXPECT_EQ(FaceAt(scene, 0, 7).lightMap, 1);  // the record after it is read in step
    }
}

TEST_F(LightMapTest, RefusedImageNamesLeaveTheFaceWithoutLightmap)
{
    struct Case {
        LightMapFormat format;
        const char* prefix;
        std::string name;
    } cases[] = {
        {LightMapFormat::Named, "", "../up"},        {LightMapFormat::Named, "", "/etc/passwd"},
        {LightMapFormat::Named, "maps/", "..\\..\\x"}, {LightMapFormat::Named, "", std::string("a\0b", 3)},
        {LightMapFormat::Named, "C:", "x"},          {LightMapFormat::Indexed, "../", ""},
        {LightMapFormat::Indexed, "/tmp/", ""},
    };
    // The Named cases give names that lead upward, absolute paths, an embedded NUL and a drive
    // prefix; the Indexed cases try the prefix alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix + c.name);
        LogCapture log;
        // The UVs of 9 and the colour of 0.5 show that a refused image still leaves the record's
        // colour and coordinates on the face.
        Load(c.format, LightMapFile(c.format, {Lit(0, 8, c.name.empty() ? "x" : c.name, {9, 9, 9, 9, 9, 9}, {0.5f, 0.5f, 0.5f})}),
             c.prefix);
        const MeshFace& face = FaceAt(scene, 0, 8);
        EXPECT_EQ(face.lightMap, -1);
        EXPECT_EQ(face.colour.x, 0.5f);
        EXPECT_EQ(face.lightMapUV[2][1], 9.0f);
        EXPECT_EQ(textures.count, 0);
        EXPECT_TRUE(Contains(log.Text(), "ERROR : lightmap image name " + std::string(c.prefix)));
    }

    // A full texture table refuses a new image the same way.
    while (textures.count < kMaxTextures) AcquireTexture(textures, "filler" + std::to_string(textures.count) + ".bmp");
    LogCapture log;
    Load(LightMapFormat::Named, LightMapFile(LightMapFormat::Named, {Lit(0, 10, "new", {}, {0.0f, 1.0f, 0.0f})}));
    EXPECT_EQ(FaceAt(scene, 0, 10).lightMap, -1);
    // The colour is still applied when the image gets no entry.
    EXPECT_EQ(FaceAt(scene, 0, 10).colour.y, 1.0f);
    EXPECT_TRUE(Contains(log.Text(), "Texture table full"));
}

TEST_F(LightMapTest, RandomDamageIsReadWithoutHarm)
{
    // The fixed seed makes every run damage the bytes the same way.
    std::mt19937 random(1234);
    std::vector<Record> records;
    // Every third record is unlit; the others name five images spread over four objects, some of
    // them out of range.
    for (int i = 0; i < 12; ++i) records.push_back(i % 3 ? Lit(i % 4, i, "img" + std::to_string(i % 5)) : Unlit(0, i, {}));
    for (LightMapFormat format : kFormats) {
        const auto whole = LightMapFile(format, records);
        for (int round = 0; round < 300; ++round) {
            auto bytes = whole;
            const int flips = 1 + static_cast<int>(random() % 8);
            // One to eight random bytes are overwritten, then the file is cut to a random length
            // from 0 up to its full size.
            for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
            bytes.resize(random() % (bytes.size() + 1));
            TextureTable roundTextures;
            auto slot = LoadScene(LightMapScene());
            ASSERT_TRUE(slot);
            const int applied = ApplyLightMapData(roundTextures, *slot, bytes, "p/", format, "damaged.bin");
            // No record is shorter than 21 bytes, so a file of n bytes can hold at most n / 21
            // records.
            EXPECT_LE(applied, static_cast<int>(bytes.size()) / 21);  // 21 bytes: the shortest record
            for (const SceneObject& o : slot->objects)
                for (const MeshFace& f : o.faces) EXPECT_LT(f.lightMap, roundTextures.count);
        }
    }
}

}  // namespace
