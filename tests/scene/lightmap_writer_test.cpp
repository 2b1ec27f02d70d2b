/*
 * Tests WriteNamedLightMapRecord against the reader. Records it writes must come back through
 * ApplyLightMapData into the faces they name, and a name longer than the format holds must be
 * refused with the output left as it was.
 */
#include "scene_test_support.h"

#include "common/byte_writer.h"
#include "media/textures.h"
#include "player/run.h"
#include "scene/lightmap_writer.h"
#include "scene/lightmaps.h"

#include <string>

namespace {

class LightMapWriterTest : public SceneTest {
protected:
    void SetUp() override { ResetRun(); }
    TempDir dir{true};
};

TEST_F(LightMapWriterTest, RecordsReadBackIntoTheFacesTheyName)
{
    SceneFile file;
    file.materials.push_back(NamedMaterial("mat"));
    file.objects = {MeshObject("tri", TriangleMesh()), MeshObject("box", CubeMesh())};
    std::unique_ptr<Scene> scene = LoadScene(file);
    ASSERT_TRUE(scene);

    // The longest name the one length byte allows.
    const std::string longest(kMaxLightMapImageName, 'n');
    // The second record has an empty image name, so it is written without a lightmap and reads
    // back with lightMap -1.
    const NamedLightMapRecord records[] = {
        {1, 7, {0.25f, 0.5f, 0.75f}, "hall_0", {{0.125f, 0.25f}, {0.5f, 0.625f}, {0.75f, 1.0f}}},
        {0, 0, {0.1f, 0.2f, 0.3f}, "", {}},
        {1, 11, {1, 1, 1}, longest, {{0, 0}, {1, 0}, {0, 1}}},
    };
    ByteWriter out;
    for (const NamedLightMapRecord& record : records) ASSERT_TRUE(WriteNamedLightMapRecord(out, record));
    // Without a lightmap a record ends after its flag: 4 + 4 + 12 + 1 bytes.
    EXPECT_EQ(out.Size(), (21 + 1 + 6 + 24) + 21 + (21 + 1 + kMaxLightMapImageName + 24));
    EXPECT_EQ(ApplyLightMapData(*show->textures, *scene, out.bytes, "maps/", LightMapFormat::Named, "hall.lm"), 3);

    for (const NamedLightMapRecord& record : records) {
        SCOPED_TRACE("object " + std::to_string(record.object) + " face " + std::to_string(record.face));
        const MeshFace& face = scene->objects[std::size_t(record.object)].faces[std::size_t(record.face)];
        EXPECT_EQ(face.colour.x, record.colour.x);
        EXPECT_EQ(face.colour.y, record.colour.y);
        EXPECT_EQ(face.colour.z, record.colour.z);
        if (record.imageName.empty()) {
            EXPECT_EQ(face.lightMap, -1);
            continue;
        }
        EXPECT_GE(face.lightMap, 0);
        // The face's lightmap must be the table entry for prefix + name + ".tga".
        EXPECT_EQ(face.lightMap, FindTexture(*show->textures, "maps/" + record.imageName + ".tga"));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(face.lightMapUV[k][0], record.uv[k][0]);
            EXPECT_EQ(face.lightMapUV[k][1], record.uv[k][1]);
        }
    }
}

TEST_F(LightMapWriterTest, ANameLongerThanTheFormatHoldsIsRefusedWithNothingWritten)
{
    ByteWriter out;
    // A marker byte shows that the refused record leaves the bytes already written unchanged.
    out.Write<std::uint8_t>(0xAB);
    EXPECT_FALSE(WriteNamedLightMapRecord(out, {0, 0, {1, 1, 1}, std::string(kMaxLightMapImageName + 1, 'n'), {}}));
    EXPECT_EQ(out.bytes, std::vector<std::uint8_t>{0xAB});
}

}  // namespace
