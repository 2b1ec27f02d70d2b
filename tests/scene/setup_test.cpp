#include "scene_test_support.h"

#include "scene/scene_setup.h"

#include <cmath>
#include <cstring>
#include <variant>

namespace {

// A parameter block of integer and string cells, as the compiler makes it.
struct Params {
    ParamBlock block{};
    std::int32_t ints[kMaxParams]{};
    char texts[kMaxParams][128]{};

    Params(std::initializer_list<std::variant<std::int32_t, const char*>> values)
    {
        int i = 0;
        for (const auto& value : values) {
            if (const auto* n = std::get_if<std::int32_t>(&value)) {
                ints[i] = *n;
                block[i] = &ints[i];
            } else {
                std::strncpy(texts[i], std::get<const char*>(value), 127);
                block[i] = texts[i];
            }
            ++i;
        }
    }
};

std::int32_t CellOf(void* cell)
{
    EXPECT_NE(cell, nullptr);
    return cell ? *static_cast<std::int32_t*>(cell) : 0;
}

// Slot 0: objects "box", "tri", "box" (a second of the same name) and
// cameras "cam", "cam2".
class SetupTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        SceneFile file;
        file.materials.push_back(NamedMaterial("mat"));
        file.objects = {MeshObject("box", CubeMesh()), MeshObject("tri", TriangleMesh()),
                        MeshObject("box", TriangleMesh()), {"cam", {}, SceneFileCamera{}, {}},
                        {"cam2", {}, SceneFileCamera{}, {}}};
        ASSERT_TRUE(ReadSceneData(gScenes.scenes[0], WriteSceneFile(file)));
        PrepareSceneGroups(gScenes.scenes[0]);
        gScenes.sceneCount = 1;
    }
    void TearDown() override
    {
        ResetScriptTables();
        SceneTest::TearDown();
    }
    Scene& scene = gScenes.scenes[0];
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
        Params p{c.scene, c.name};
        EXPECT_EQ(CellOf(c.proc(&p.block)), c.expected);
    }
}

TEST_F(SetupTest, FaceColoursReplaceLightmaps)
{
    for (MeshFace& f : scene.objects[1].faces) f.lightMap = 7;
    Params colour{0, "tri", 1000, 500, 0};
    ProcSceneObjSetLightCol(&colour.block);
    for (const MeshFace& f : scene.objects[1].faces) {
        EXPECT_EQ(f.lightMap, -1);
        EXPECT_EQ(f.colour.x, 1.0f);
        EXPECT_EQ(f.colour.y, 0.5f);
        EXPECT_EQ(f.colour.z, 0.0f);
    }
    Params all{0, "box"};
    ProcSceneObjSetAllToCol(&all.block);
    for (const MeshFace& f : scene.objects[0].faces) EXPECT_EQ(f.lightMap, 0);
    // The second "box" is not the one a name finds.
    EXPECT_EQ(scene.objects[2].faces[0].lightMap, -1);
}

TEST_F(SetupTest, OriginRotationPointAndLocalSystem)
{
    Params origin{0, "tri", 50000, 0, -25000};
    ProcSceneObjSetOrig(&origin.block);
    const SceneObject& tri = scene.objects[1];
    for (const Vector3& v : {tri.origin, tri.rotationPoint, tri.position}) {
        EXPECT_FLOAT_EQ(v.x, 1.0f);
        EXPECT_FLOAT_EQ(v.y, 0.0f);
        EXPECT_FLOAT_EQ(v.z, -0.5f);
    }
    Params point{0, "tri", 0, 100000, 0};
    ProcSceneObjSetRotPoint(&point.block);
    EXPECT_FLOAT_EQ(tri.rotationPoint.y, 2.0f);
    EXPECT_FLOAT_EQ(tri.origin.x, 1.0f);  // nothing else moves

    Params system{0, 1, 2000, 0, 0, 0, 1000, 0, 0, 0, 1000, 100000, 0, 50000};
    ProcSceneObjSetLocSys(&system.block);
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
    Params badScene{4, "tri", 1, 2, 3};
    ProcSceneObjSetOrig(&badScene.block);
    ProcSceneObjSetLightCol(&badScene.block);
    Params badObject{0, 3, 1000, 0, 0, 0, 1000, 0, 0, 0, 1000, 1, 2, 3};
    ProcSceneObjSetLocSys(&badObject.block);
    Params negativeObject{0, -1, 1000, 0, 0, 0, 1000, 0, 0, 0, 1000, 1, 2, 3};
    ProcSceneObjSetLocSys(&negativeObject.block);
    Params unknown{0, "nobody", 1000, 1000, 1000};
    ProcSceneObjSetOrig(&unknown.block);
    ProcSceneObjSetRotPoint(&unknown.block);
    ProcSceneObjSetLightCol(&unknown.block);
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
