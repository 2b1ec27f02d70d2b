// The show's scene generator, run as a program: every scene it writes loads
// through the engine's loader without a warning and holds the cameras,
// lights and objects that the show's script looks up by name, with its
// faces turned the way the renderer draws them and its animations doing what
// the show counts on; the list files name only objects of their scene, each
// line ending in CR LF; no camera passes through an object, and the hall's
// flight stays inside the hall until it leaves through the oculus. (Its
// failures and its same bytes on every run are tested with the other
// generators'.)
#include "scene/scene.h"
#include "scene/visibility.h"
#include "support/log_capture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kWrittenFiles = {"hall.3ds",          "hall_open.txt",  "stage.3ds",
                                                "stage_casters.txt", "stage_drawn.txt", "temple.3ds"};

RunResult RunGenerator(const fs::path& dir)
{
    return RunCommand(std::string("'") + MIRAVELD_SHOW_SCENES + "' '" + dir.string() + "'");
}

std::vector<std::string> NamesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> MeshNames(const Scene& scene)
{
    std::vector<std::string> names;
    for (const SceneObject& object : scene.objects) names.emplace_back(object.name);
    return names;
}

// The scenes are written once for all the tests and loaded as SceneLoad
// reads them, each with the log its loading sent.
class ShowScenesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new TempDir;
        run = RunGenerator(dir->Path());
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    static std::unique_ptr<Scene> Load(const std::string& name, std::string* log = nullptr)
    {
        LogCapture capture;
        const std::string text = ReadFileText(dir->Path() / name);
        auto scene = std::make_unique<Scene>();
        EXPECT_TRUE(ReadSceneData(*scene, std::vector<std::uint8_t>(text.begin(), text.end()))) << name;
        PrepareSceneGroups(*scene);
        if (log) *log = capture.Text();
        return scene;
    }

    static TempDir* dir;
    static RunResult run;
};

TempDir* ShowScenesTest::dir = nullptr;
RunResult ShowScenesTest::run;

TEST_F(ShowScenesTest, WritesItsFilesSilently)
{
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(NamesIn(dir->Path()), kWrittenFiles);
}

TEST_F(ShowScenesTest, EachSceneLoadsWholeWithTheNamesTheShowLooksUp)
{
    std::vector<std::string> hallObjects = {"Floor", "Emblem", "Ceiling", "Sculpture"};
    for (int k = 1; k <= 10; ++k) hallObjects.push_back("Column" + std::to_string(k));
    for (int k = 1; k <= 4; ++k) hallObjects.push_back("Pedestal" + std::to_string(k));
    std::vector<std::string> templeObjects = {"Architrave"};
    for (int k = 1; k <= 7; ++k) templeObjects.push_back("Column" + std::to_string(k));
    const std::vector<std::string> pictures = {"marble.jpg", "stone.tga", "column.tga", "bronze.tga",
                                               "wood.tga",   "tiles.jpg", "emblem.tga"};
    struct Case {
        std::string file;
        std::int32_t lastFrame;
        std::string camera;
        float fov;
        std::vector<std::string> lights, objects;
    } cases[] = {
        {"hall.3ds", 480, "Flight", 60, {"LampWest", "LampEast", "LampNorth", "LampCentre"}, hallObjects},
        {"stage.3ds",
         360,
         "Orbit",
         60,
         {"Sun"},
         {"Floor", "Crate1", "Crate2", "Crate3", "Column1", "Column2", "Rotor", "Brazier", "Glass"}},
        {"temple.3ds", 300, "Rays", 70, {"Sunset"}, templeObjects},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string log;
        const auto scene = Load(c.file, &log);
        EXPECT_EQ(scene->defect, "");
        EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        EXPECT_EQ(scene->frameStart, 0);
        EXPECT_EQ(scene->frameEnd, c.lastFrame);

        const int camera = FindCamera(*scene, c.camera);
        ASSERT_NE(camera, -1) << c.camera;
        const SceneCamera& cam = scene->cameras[std::size_t(camera)];
        EXPECT_TRUE(cam.originTrack && cam.targetTrack);
        EXPECT_FLOAT_EQ(cam.fov, c.fov);
        for (const std::string& light : c.lights) EXPECT_NE(FindLight(*scene, light), -1) << light;
        for (const std::string& object : c.objects) EXPECT_NE(FindObject(*scene, object), -1) << object;

        // Every mesh is drawn and casts: mapping coordinates, and each group
        // on a material of the scene that names one of the show's pictures
        // (or none, for the glass the show draws with its own).
        for (const SceneObject& object : scene->objects) {
            SCOPED_TRACE(std::string(object.name));
            EXPECT_EQ(object.texCoordCount, object.vertexCount);
            ASSERT_FALSE(object.groups.empty());
            for (const MaterialGroup& group : object.groups) {
                ASSERT_NE(group.material, nullptr);
                if (group.material->textureName) {
                    EXPECT_NE(std::find(pictures.begin(), pictures.end(), *group.material->textureName),
                              pictures.end());
                }
            }
        }
    }
}

// The side the renderer draws is the front: faces of the hall's shell turn
// into the hall, solids turn outwards.
TEST_F(ShowScenesTest, FacesTurnTowardsTheirViewers)
{
    enum Facing { Up, Down, IntoTheMiddle, OutOfTheMiddle };
    struct Case {
        std::string file, object;
        Facing facing;
    } cases[] = {
        {"hall.3ds", "Floor", Up},
        {"hall.3ds", "Emblem", Up},
        {"hall.3ds", "Ceiling", Down},
        {"hall.3ds", "WallNorth", IntoTheMiddle},
        {"hall.3ds", "WallEast", IntoTheMiddle},
        {"hall.3ds", "WallSouth", IntoTheMiddle},
        {"hall.3ds", "WallWest", IntoTheMiddle},
        {"stage.3ds", "Floor", Up},
        {"stage.3ds", "Crate1", OutOfTheMiddle},
        {"stage.3ds", "Crate2", OutOfTheMiddle},
        {"stage.3ds", "Crate3", OutOfTheMiddle},
        {"stage.3ds", "Glass", OutOfTheMiddle},
        {"temple.3ds", "Ground", Up},
        {"temple.3ds", "Architrave", OutOfTheMiddle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.object);
        const auto scene = Load(c.file);
        const int index = FindObject(*scene, c.object);
        ASSERT_NE(index, -1);
        const SceneObject& object = scene->objects[std::size_t(index)];
        const BoundingBox& box = *object.bounds;
        const Vector3 middle{(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2, (box.minZ + box.maxZ) / 2};
        for (const MeshFace& face : object.faces) {
            const Vector3 corner = object.vertices[face.a].position;
            double along = 0;
            switch (c.facing) {
            case Up: along = face.normal.z; break;
            case Down: along = -face.normal.z; break;
            case IntoTheMiddle: along = -(face.normal.x * corner.x + face.normal.y * corner.y); break;
            case OutOfTheMiddle: along = Dot(face.normal, Subtract(corner, middle)); break;
            }
            ASSERT_GT(along, 0) << "face " << (&face - object.faces.data());
        }
    }
}

// The list files read as the engine reads them: names of their scene only,
// every line ended by CR LF.
TEST_F(ShowScenesTest, ListFilesNameTheirScenesObjects)
{
    const auto hall = Load("hall.3ds");
    const auto stage = Load("stage.3ds");
    std::vector<std::string> open = MeshNames(*hall), drawn = MeshNames(*stage);
    std::erase(open, "Ceiling");
    std::erase(drawn, "Glass");
    struct Case {
        std::string file;
        const Scene* scene;
        std::vector<std::string> names;
    } cases[] = {
        {"hall_open.txt", hall.get(), open},
        {"stage_drawn.txt", stage.get(), drawn},
        {"stage_casters.txt", stage.get(), {"Crate1", "Crate2", "Crate3", "Column1", "Column2", "Rotor", "Brazier"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = ReadFileText(dir->Path() / c.file);
        const auto names = SplitObjectList(std::vector<std::uint8_t>(text.begin(), text.end()));
        EXPECT_EQ(names, c.names);
        std::string lines;
        for (const std::string& name : names) {
            EXPECT_NE(FindObject(*c.scene, name), -1) << name;
            lines += name + "\r\n";
        }
        EXPECT_EQ(text, lines);
    }
}

// What the show times its pictures by: the rotor turns once in 240 frames
// and keeps turning, the glass turns all through the stage's frames, the sun
// goes round once 5 units out and 6 up.
TEST_F(ShowScenesTest, TheStageMovesAsTheShowCountsOn)
{
    auto stage = Load("stage.3ds");
    SceneObject& rotor = stage->objects[std::size_t(FindObject(*stage, "Rotor"))];
    ASSERT_TRUE(rotor.positionTrack && rotor.rotationTrack);
    struct Turn {
        float frame, degrees;
    } turns[] = {{0, 0}, {60, 90}, {120, 180}, {180, 270}, {300, 90}, {330, 135}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.frame);
        AxisAngle pose;
        rotor.rotationTrack->Evaluate(t.frame, pose);
        EXPECT_NEAR(pose.degrees, t.degrees, 0.05);
        if (t.degrees > 0) {
            EXPECT_NEAR(std::abs(pose.z), 1.0, 1e-4);
        }
    }

    SceneObject& glass = stage->objects[std::size_t(FindObject(*stage, "Glass"))];
    ASSERT_TRUE(glass.positionTrack && glass.rotationTrack);
    AxisAngle first, half, whole;
    glass.rotationTrack->Evaluate(0, first);
    glass.rotationTrack->Evaluate(180, half);
    glass.rotationTrack->Evaluate(360, whole);
    EXPECT_GT(std::abs(half.degrees - first.degrees), 90.0f);
    EXPECT_NEAR(whole.degrees, first.degrees, 0.05);

    OmniLight& sun = stage->lights[std::size_t(FindLight(*stage, "Sun"))];
    ASSERT_TRUE(sun.positionTrack);
    const Vector3 start = sun.positionTrack->Evaluate(0);
    const Vector3 opposite = sun.positionTrack->Evaluate(180);
    for (float frame = 0; frame <= 360; frame += 5) {
        const Vector3 p = sun.positionTrack->Evaluate(frame);
        EXPECT_NEAR(std::hypot(p.x, p.y), 5.0, 0.05) << frame;
        EXPECT_FLOAT_EQ(p.z, 6.0f);
    }
    EXPECT_NEAR(opposite.x, -start.x, 1e-3);
    EXPECT_NEAR(opposite.y, -start.y, 1e-3);
}

// The camera's eye is never inside an object, and always has an up
// direction (it never looks straight up or down).
TEST_F(ShowScenesTest, CamerasFlyClearOfTheObjects)
{
    struct Case {
        std::string file, camera;
    } cases[] = {{"hall.3ds", "Flight"}, {"stage.3ds", "Orbit"}, {"stage.3ds", "Fire"}, {"temple.3ds", "Rays"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto scene = Load(c.file);
        SceneCamera& camera = scene->cameras[std::size_t(FindCamera(*scene, c.camera))];
        for (float frame = 0; frame <= float(scene->frameEnd); frame += 0.5f) {
            const Vector3 eye = camera.originTrack->Evaluate(frame);
            const Vector3 view = Subtract(camera.targetTrack->Evaluate(frame), eye);
            ASSERT_GT(std::hypot(view.x, view.y), 0.05 * Length(view)) << frame;
            for (const SceneObject& object : scene->objects) {
                const BoundingBox& b = *object.bounds;
                const bool inside = eye.x > b.minX && eye.x < b.maxX && eye.y > b.minY && eye.y < b.maxY &&
                                    eye.z > b.minZ && eye.z < b.maxZ;
                ASSERT_FALSE(inside) << object.name << " at frame " << frame;
            }
        }
    }
}

// Below the ceiling the flight keeps within the walls; it rises through the
// ceiling inside the oculus (radius 2) and ends above the roof.
TEST_F(ShowScenesTest, TheFlightLeavesTheHallThroughTheOculus)
{
    auto hall = Load("hall.3ds");
    VectorTrack& path = *hall->cameras[std::size_t(FindCamera(*hall, "Flight"))].originTrack;
    constexpr double kMargin = 0.3;
    int crossings = 0;
    Vector3 before = path.Evaluate(0);
    for (float frame = 0.25f; frame <= 480; frame += 0.25f) {
        const Vector3 eye = path.Evaluate(frame);
        if (eye.z < 1) {
            EXPECT_LT(std::abs(eye.x), 12 - kMargin) << frame;
            EXPECT_LT(std::abs(eye.y), 8 - kMargin) << frame;
            EXPECT_GT(eye.z, -7 + kMargin) << frame;
        }
        if ((before.z < 1) != (eye.z < 1)) {
            ++crossings;
            EXPECT_LT(std::hypot(eye.x, eye.y), 2 - kMargin) << frame;
        }
        before = eye;
    }
    EXPECT_EQ(crossings, 1);
    EXPECT_GT(path.Evaluate(480).z, 10.0f);
}

}  // namespace
