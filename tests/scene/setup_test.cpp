/*
 * These tests cover the scene setup procedures: finding objects and cameras by name, replacing
 * face lightmaps with colours, placing an object's origin, rotation point and local axes, and
 * loading a scene's textures into the show's shared texture list. Each procedure is called with a
 * TestParams block of integer or string cells against a show whose slot 0 is filled in SetUp.
 * Results come back as a cell pointer or as changes to the scene records, and invalid numbers or
 * names are logged and leave the records unchanged.
 */
#include "scene_test_support.h"

#include "media/textures.h"
#include "player/run.h"
#include "scene/scene_setup.h"
#include "support/param_block.h"

#include <cmath>
#include <cstring>

namespace {

std::int32_t CellOf(void* cell)
{
    EXPECT_NE(cell, nullptr);
    // On null, the EXPECT fails and 0 is returned, so the test reports the failure without
    // dereferencing the pointer.
    return cell ? *static_cast<std::int32_t*>(cell) : 0;
}

// Slot 0: objects "box", "tri", "box" (a second of the same name) and
// cameras "cam", "cam2".
class SetupTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneFile file;
        file.materials.push_back(NamedMaterial("mat"));
        // The duplicate "box" at index 2 shows that look-ups stop at the first match. Cameras are
        // separate from objects, so "cam" is not found as an object.
        file.objects = {MeshObject("box", CubeMesh()), MeshObject("tri", TriangleMesh()),
                        MeshObject("box", TriangleMesh()), {"cam", {}, SceneFileCamera{}, {}},
                        {"cam2", {}, SceneFileCamera{}, {}}};
        ASSERT_TRUE(ReadSceneData(show->scenes->scenes[0], WriteSceneFile(file)));
        PrepareSceneGroups(show->scenes->scenes[0]);
        show->scenes->sceneCount = 1;
    }
    // These members are initialised after SceneTest's show, so the reference binds to slot 0
    // before SetUp fills it.
    Scene& scene = show->scenes->scenes[0];
    ProcContext ctx{*show};
};

TEST_F(SetupTest, LookUpsReturnTheFirstMatchOrMinusOne)
{
    struct Case {
        ProcHandler proc;
        std::int32_t scene;
        const char* name;
        std::int32_t expected;
    } cases[] = {
        {ProcFindSceneObj, 0, "box", 0}, {ProcFindSceneObj, 0, "tri", 1}, {ProcFindSceneObj, 0, "Box", -1},
        {ProcFindSceneObj, 0, "cam", -1}, {ProcFindCam, 0, "cam2", 1},    {ProcFindCam, 0, "box", -1},
        {ProcFindCam, 1, "cam", -1},       {ProcFindSceneObj, -3, "box", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestParams p{c.scene, c.name};
        EXPECT_EQ(CellOf(c.proc(ctx, &p.block)), c.expected);
    }
}

TEST_F(SetupTest, FaceColoursReplaceLightmaps)
{
    // The faces are set to a lightmap first so the test can see the colour call clear it to -1.
    for (MeshFace& f : scene.objects[1].faces) f.lightMap = 7;
    // The colour cells are divided by 1000, so 1000, 500 and 0 become 1.0, 0.5 and 0.
    TestParams colour{0, "tri", 1000, 500, 0};
    ProcSceneObjSetLightCol(ctx, &colour.block);
    for (const MeshFace& f : scene.objects[1].faces) {
        EXPECT_EQ(f.lightMap, -1);
        EXPECT_EQ(f.colour.x, 1.0f);
        EXPECT_EQ(f.colour.y, 0.5f);
        EXPECT_EQ(f.colour.z, 0.0f);
    }
    TestParams all{0, "box"};
    ProcSceneObjSetAllToCol(ctx, &all.block);
    for (const MeshFace& f : scene.objects[0].faces) EXPECT_EQ(f.lightMap, 0);
    // The second "box" is not the one a name finds.
    EXPECT_EQ(scene.objects[2].faces[0].lightMap, -1);
}

TEST_F(SetupTest, OriginRotationPointAndLocalSystem)
{
    // The position cells are divided by 50000, so 50000 and -25000 become 1 and -0.5. The origin,
    // rotation point and position all receive the value.
    TestParams origin{0, "tri", 50000, 0, -25000};
    ProcSceneObjSetOrig(ctx, &origin.block);
    const SceneObject& tri = scene.objects[1];
    for (const Vector3& v : {tri.origin, tri.rotationPoint, tri.position}) {
        EXPECT_FLOAT_EQ(v.x, 1.0f);
        EXPECT_FLOAT_EQ(v.y, 0.0f);
        EXPECT_FLOAT_EQ(v.z, -0.5f);
    }
    TestParams point{0, "tri", 0, 100000, 0};
    ProcSceneObjSetRotPoint(ctx, &point.block);
    EXPECT_FLOAT_EQ(tri.rotationPoint.y, 2.0f);
    EXPECT_FLOAT_EQ(tri.origin.x, 1.0f);  // nothing else moves

    // The object is given by number (1 is "tri"), then nine axis cells divided by 1000, then an
    // origin divided by 50000, so 100000 becomes 2 and 50000 becomes 1.
    TestParams system{0, 1, 2000, 0, 0, 0, 1000, 0, 0, 0, 1000, 100000, 0, 50000};
    ProcSceneObjSetLocSys(ctx, &system.block);
    // An axis of 2000 keeps length 2 instead of being normalised, and it appears again as
    // localSystem.m[0].
    EXPECT_EQ(Length(tri.xAxis), 2.0);  // the given length is kept
    EXPECT_FLOAT_EQ(tri.origin.x, 2.0f);
    EXPECT_FLOAT_EQ(tri.origin.z, 1.0f);
    EXPECT_EQ(tri.rotationPoint.x, tri.origin.x);
    EXPECT_EQ(tri.position.z, tri.origin.z);
    EXPECT_EQ(tri.localSystem.m[0], 2.0f);
    EXPECT_EQ(tri.localSystem.m[5], 1.0f);
    EXPECT_EQ(tri.localSystem.m[15], 1.0f);
    EXPECT_EQ(tri.rotation.degrees, 0.0f);
}

TEST_F(SetupTest, NumbersThatNameNothingChangeNothing)
{
    LogCapture log;
    TestParams badScene{4, "tri", 1, 2, 3};
    ProcSceneObjSetOrig(ctx, &badScene.block);
    ProcSceneObjSetLightCol(ctx, &badScene.block);
    // Slot 0 holds 3 objects, so both 3 and -1 lie outside 0..2.
    TestParams badObject{0, 3, 1000, 0, 0, 0, 1000, 0, 0, 0, 1000, 1, 2, 3};
    ProcSceneObjSetLocSys(ctx, &badObject.block);
    TestParams negativeObject{0, -1, 1000, 0, 0, 0, 1000, 0, 0, 0, 1000, 1, 2, 3};
    ProcSceneObjSetLocSys(ctx, &negativeObject.block);
    TestParams unknown{0, "nobody", 1000, 1000, 1000};
    ProcSceneObjSetOrig(ctx, &unknown.block);
    ProcSceneObjSetRotPoint(ctx, &unknown.block);
    ProcSceneObjSetLightCol(ctx, &unknown.block);
    // Loaded objects start with a zero origin, rotation point and x axis, and with faces whose
    // colour y is 1, so any stray write would show up here.
    for (const SceneObject& o : scene.objects) {
        EXPECT_EQ(o.origin.x, 0.0f);
        EXPECT_EQ(o.rotationPoint.x, 0.0f);
        EXPECT_EQ(o.xAxis.x, 0.0f);
        for (const MeshFace& f : o.faces) EXPECT_EQ(f.colour.y, 1.0f);
    }
    std::string text = log.Text();
    EXPECT_NE(text.find("SceneObjSetOrig: no scene 4 is loaded"), std::string::npos);
    EXPECT_NE(text.find("SceneObjSetLocSys: scene 0 has no object 3"), std::string::npos);
    EXPECT_NE(text.find("Orig ObjIndex-1\n"), std::string::npos);
    EXPECT_NE(text.find("RotPoint ObjIndex-1\n"), std::string::npos);
}

}  // namespace

namespace {

// An uncompressed 24-bit TGA of one pixel.
std::string OnePixelTga()
{
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 1;
    tga[14] = 1;
    tga[16] = 24;
    // The 18-byte header is followed by one pixel's three bytes.
    return tga + std::string("\x10\x20\x30", 3);
}

class SceneTexturesTest : public SceneTest {
protected:
    void SetUp() override { ResetRun(); }
    ProcContext ctx{*show};
};

TEST_F(SceneTexturesTest, MaterialsShareTheirTextureEntries)
{
    TempDir dir(true);
    dir.Write("wall.tga", OnePixelTga());
    SceneFile first;
    first.materials = {NamedMaterial("a", {}, "wall.tga"), NamedMaterial("bare")};
    SceneFile second;
    second.materials = {NamedMaterial("b", {}, "floor.tga"), NamedMaterial("c", {}, "wall.tga")};
    dir.Write("first.3ds", WriteSceneFile(first));
    dir.Write("second.3ds", WriteSceneFile(second));
    // Slots are given out in load order, 0 and then 1.
    ASSERT_EQ(LoadSceneSlot(*show->scenes, "first.3ds"), 0);
    ASSERT_EQ(LoadSceneSlot(*show->scenes, "second.3ds"), 1);

    LogCapture log;
    for (std::int32_t s : {0, 1, 7}) {
        TestParams p{s};
        // An unloaded scene (7) is logged, and the procedure still returns null.
        EXPECT_EQ(ProcSceneLoadTextures(ctx, &p.block), nullptr);
    }
    const Scene& a = show->scenes->scenes[0];
    const Scene& b = show->scenes->scenes[1];
    EXPECT_EQ(a.materials[0].textureIndex, 0);
    EXPECT_EQ(a.materials[1].textureIndex, -1);  // no texture map
    // A missing file still gets its own entry, so the list holds two entries even though only one
    // image was read.
    EXPECT_EQ(b.materials[0].textureIndex, 1);   // missing file: an entry without an image
    EXPECT_EQ(b.materials[1].textureIndex, 0);   // the same image, read once
    EXPECT_EQ(show->textures->count, 2);
    EXPECT_EQ(show->textures->items[0]->width, 1);
    std::string text = log.Text();
    EXPECT_NE(text.find("Searching for wall.tga\nBIN=wall.tga\n"), std::string::npos);
    EXPECT_NE(text.find("wall.tga has index 0\n"), std::string::npos);
    // When the first and last occurrences coincide, wall.tga was searched for only once.
    EXPECT_EQ(text.find("BIN=wall.tga"), text.rfind("BIN=wall.tga"));
    EXPECT_NE(text.find("Material bare has no texture map"), std::string::npos);
    EXPECT_NE(text.find("SceneLoadTextures: no scene 7 is loaded"), std::string::npos);
}

TEST_F(SceneTexturesTest, UpperCaseTextureNamesFindTheirFiles)
{
    REQUIRE_FIXTURES();
    std::error_code ec;
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(FixturesDir() / "3ds");
    std::int32_t slot = LoadSceneSlot(*show->scenes, "test1.3ds");
    TestParams p{slot};
    ProcSceneLoadTextures(ctx, &p.block);
    // The error_code overload restores the working directory without throwing if that fails.
    std::filesystem::current_path(previous, ec);

    // IMAGE1.JPG and CWALL02.JPG are IMAGE1.jpg and CWALL02.jpg on disk;
    // IMAGE2.JPG is not there at all.
    const Scene& scene = show->scenes->scenes[static_cast<std::size_t>(slot)];
    ASSERT_EQ(scene.materials.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Material& m = scene.materials[static_cast<std::size_t>(i)];
        // A name whose file is absent still maps to a real entry, with width 0.
        TextureEntry* entry = TextureAt(*show->textures, m.textureIndex);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, *m.textureName);
        EXPECT_EQ(entry->width > 0, *m.textureName != "IMAGE2.JPG") << entry->name;
    }
}

}  // namespace
