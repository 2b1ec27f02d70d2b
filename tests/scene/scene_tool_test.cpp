// `miraveld scene`, run as the real binary on scenes made with the writer and
// on the fixture scenes.
#include "scene_test_support.h"

#include "common/byte_reader.h"
#include "scene/chunk_ids.h"
#include "scene/chunks.h"
#include "scene/scene_motion.h"
#include "support/run_binary.h"

#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Two cameras (one animated), an animated light, an animated object, a
// transparent object and a still one; one name in 8-bit text.
SceneFile ToolScene()
{
    SceneFile file;
    file.ambientBytes = std::array<std::uint8_t, 3>{255, 128, 0};
    file.materials = {NamedMaterial("stone", 0, "rock.jpg"), NamedMaterial("glass", 80)};
    SceneFileMesh moving = CubeMesh("stone");
    moving.axes = std::array<Vector3, 4>{Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}, Vector3{5, 10, 15}};
    file.objects = {MeshObject("mover", moving), MeshObject("K\xE1men", TriangleMesh("glass")),
                    {"cam", {}, SceneFileCamera{{0, -500, 100}, {0, 0, 100}, 0, 50}, {}},
                    {"still", {}, SceneFileCamera{{1, 2, 3}, {4, 5, 6}, 0, 50}, {}},
                    {"lamp", {}, {}, SceneFileLight{{0, 0, 250}, Vector3{1, 0.5f, 0.25f}}}};
    file.keyframer = true;
    file.segment = std::array<std::int32_t, 2>{0, 100};
    file.nodes = AnimatedNodes(Vector3{50, 0, 0});
    return file;
}

// The value the tool printed for a float must be exactly the float.
float F(const json& value)
{
    return static_cast<float>(value.get<double>());
}

void ExpectVector(const json& value, const Vector3& v)
{
    ASSERT_EQ(value.size(), 3u);
    EXPECT_EQ(F(value[0]), v.x);
    EXPECT_EQ(F(value[1]), v.y);
    EXPECT_EQ(F(value[2]), v.z);
}

// A posed camera's frame and view matrix as printed: exactly the evaluated
// camera's floats.
void ExpectCameraFrame(const json& printed, const SceneCamera& camera)
{
    ExpectVector(printed["direction"], camera.direction);
    ExpectVector(printed["up"], camera.up);
    ExpectVector(printed["right"], camera.right);
    const json& view = printed["viewMatrix"];
    ASSERT_EQ(view.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(F(view[i]), camera.viewMatrix.m[i]) << "element " << i;
}

TEST(SceneTool, PrintsTheSceneAndItsPoses)
{
    TempDir dir;
    const SceneFile file = ToolScene();
    dir.Write("show/scene.3ds", WriteSceneFile(file));
    RunResult run = RunMiraveld("scene show/scene.3ds --frames 0,25,50.5,100,150", dir.Path().string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    json out = json::parse(run.out);

    EXPECT_EQ(out["frameStart"], 0);
    EXPECT_EQ(out["frameEnd"], 100);
    EXPECT_EQ(F(out["ambient"][1]), static_cast<float>(128 / 255.0));
    ASSERT_EQ(out["materials"].size(), 2u);
    EXPECT_EQ(out["materials"][0], json({{"name", "stone"}, {"transparency", 0}, {"texture", "rock.jpg"}}));
    EXPECT_EQ(out["materials"][1]["texture"], nullptr);
    EXPECT_EQ(out["materials"][1]["transparency"], 80);

    ASSERT_EQ(out["objects"].size(), 2u);
    const json& mover = out["objects"][0];
    EXPECT_EQ(mover["name"], "mover");
    EXPECT_EQ(mover["vertices"], 8);
    EXPECT_EQ(mover["faces"], 12);
    EXPECT_EQ(mover["texCoords"], 8);
    EXPECT_EQ(mover["edges"], 18);
    EXPECT_EQ(mover["groups"], json::array({{{"material", "stone"}, {"faces", 12}}}));
    EXPECT_EQ(mover["transparent"], false);
    EXPECT_EQ(mover["bounds"], json::array({0, 0, 0, 2, 2, 2}));
    ExpectVector(mover["origin"], Vector3{0.1f, 0.2f, 0.3f});
    ExpectVector(mover["pivot"], Vector3{1, 0, 0});
    EXPECT_EQ(mover["tracks"], json::array({"positionTrack", "rotationTrack"}));
    const json& stone = out["objects"][1];
    EXPECT_EQ(stone["name"], "K\xC3\xA1men");  // UTF-8
    EXPECT_EQ(stone["transparent"], true);
    EXPECT_EQ(stone["tracks"], json::array());

    ASSERT_EQ(out["cameras"].size(), 2u);
    const json& cam = out["cameras"][0];
    EXPECT_EQ(cam["name"], "cam");
    ExpectVector(cam["origin"], Vector3{0, -10, 2});
    ExpectVector(cam["target"], Vector3{0, 0, 2});
    EXPECT_EQ(cam["fov"], 45);
    EXPECT_EQ(cam["tracks"], json::array({"originTrack", "targetTrack", "fovTrack", "rollTrack"}));
    EXPECT_EQ(out["cameras"][1]["tracks"], json::array());
    ASSERT_EQ(out["lights"].size(), 1u);
    EXPECT_EQ(out["lights"][0]["name"], "lamp");
    ExpectVector(out["lights"][0]["position"], Vector3{0, 0, 5});
    EXPECT_EQ(out["lights"][0]["colour"], json::array({1, 0.5, 0.25}));
    EXPECT_EQ(out["lights"][0]["tracks"], json::array({"positionTrack"}));

    // The poses are the tracks evaluated at each frame; the same file loaded
    // here gives the expected values.
    auto scene = LoadScene(file);
    ASSERT_TRUE(scene);
    const float frames[] = {0, 25, 50.5f, 100, 150};
    ASSERT_EQ(out["poses"].size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(frames[i]);
        const json& pose = out["poses"][i];
        EXPECT_EQ(F(pose["frame"]), frames[i]);
        SceneCamera& c = scene->cameras[0];
        ExpectVector(pose["cameras"][0]["origin"], c.originTrack->Evaluate(frames[i]));
        ExpectVector(pose["cameras"][0]["target"], c.targetTrack->Evaluate(frames[i]));
        EXPECT_EQ(F(pose["cameras"][0]["fov"]), c.fovTrack->Evaluate(frames[i]));
        EXPECT_EQ(F(pose["cameras"][0]["roll"]), c.rollTrack->Evaluate(frames[i]));
        // A camera without tracks keeps its loaded values.
        ExpectVector(pose["cameras"][1]["origin"], scene->cameras[1].origin);
        EXPECT_EQ(F(pose["cameras"][1]["fov"]), 45.0f);
        // Every camera with its frame and view matrix at this frame.
        for (std::size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(scene->cameras[k].name);
            EvaluateCamera(scene->cameras[k], frames[i]);
            ExpectCameraFrame(pose["cameras"][k], scene->cameras[k]);
        }
        ExpectVector(pose["lights"][0]["position"], scene->lights[0].positionTrack->Evaluate(frames[i]));
        SceneObject& o = scene->objects[0];
        ExpectVector(pose["objects"][0]["position"], o.positionTrack->Evaluate(frames[i]));
        AxisAngle r;
        o.rotationTrack->Evaluate(frames[i], r);
        const json& rotation = pose["objects"][0]["rotation"];
        EXPECT_EQ(F(rotation[0]), r.x);
        EXPECT_EQ(F(rotation[3]), r.degrees);
        ExpectVector(pose["objects"][1]["position"], Vector3{});
        EXPECT_EQ(F(pose["objects"][1]["rotation"][3]), 0.0f);
    }
    EXPECT_EQ(out["poses"][4]["cameras"][0]["fov"], 80);  // past the last key
    // At frame 0 "cam" stands at (0, -10, 2) looking along +y, unrolled:
    // the eye axes are x, z and -y, so the matrix (column-major) is
    // written out by hand here.
    const json& cam0 = out["poses"][0]["cameras"][0];
    EXPECT_EQ(cam0["direction"], json::array({0, 1, 0}));
    EXPECT_EQ(cam0["up"], json::array({0, 0, 1}));
    EXPECT_EQ(cam0["right"], json::array({1, 0, 0}));
    EXPECT_EQ(cam0["viewMatrix"], json::array({1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, -2, -10, 1}));
    // On a key, a track gives the key's value.
    EXPECT_EQ(out["poses"][0]["objects"][0]["position"], json::array({0, 0, 0}));
    EXPECT_EQ(out["poses"][3]["objects"][0]["position"], json::array({2, 2, 0}));
}

TEST(SceneTool, FloatsArePrintedShortest)
{
    TempDir dir;
    SceneFile file;
    SceneFileObject light{"l", {}, {}, SceneFileLight{{5, 0.1f * 50, 1e-7f}, Vector3{0.1f, 1.0f / 3.0f, 16777216.0f}}};
    file.objects = {light};
    dir.Write("s.3ds", WriteSceneFile(file));
    RunResult run = RunMiraveld("scene s.3ds", dir.Path().string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"colour\": [0.1, 0.33333334, 16777216]"), std::string::npos) << run.out;
    json out = json::parse(run.out);
    const json& position = out["lights"][0]["position"];
    EXPECT_EQ(F(position[0]), static_cast<float>(5 / 50.0));
    EXPECT_EQ(F(position[2]), static_cast<float>(1e-7f / 50.0));
    // Each printed number is the shortest text that reads back as its float.
    for (const json& n : position) {
        float value = F(n);
        char text[32];
        auto end = std::to_chars(text, text + sizeof text, value).ptr;
        EXPECT_EQ(n.dump().size(), static_cast<std::size_t>(end - text));
    }
}

TEST(SceneTool, ExitCodes)
{
    TempDir dir;
    std::vector<std::uint8_t> whole = WriteSceneFile(ToolScene());
    dir.Write("cut.3ds", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 300));
    // Whole, but its editor block claims more bytes than the file holds.
    std::vector<std::uint8_t> damaged = whole;
    for (std::size_t at = Chunk::kChunkHeaderSize; at + Chunk::kChunkHeaderSize <= damaged.size();) {
        ByteReader header(std::span<const std::uint8_t>(damaged).subspan(at));
        std::uint16_t id = header.Read<std::uint16_t>();
        std::uint32_t length = header.Read<std::uint32_t>();
        if (id == kChunkEditor) {
            std::uint32_t tooLong = static_cast<std::uint32_t>(damaged.size() - at + 1);
            std::memcpy(damaged.data() + at + 2, &tooLong, sizeof tooLong);
            break;
        }
        at += length;
    }
    dir.Write("damaged.3ds", damaged);
    ByteWriter editorHeader;  // an editor block's header, without the bytes it claims
    editorHeader.Write(kChunkEditor);
    editorHeader.Write<std::uint32_t>(16);
    dir.Write("wrong.3ds", editorHeader.bytes);
    dir.Write("empty.3ds", std::string());
    struct Case {
        std::string args;
        int exitCode;
        std::string err;
        bool printed = false;  // what the file holds is printed all the same
    } cases[] = {
        // A cut or damaged file is printed as far as it reads, and fails.
        {"scene cut.3ds", 1,
         "WARNING: cut.3ds: cut short: the file holds 300 of the " + std::to_string(whole.size()) +
             " bytes its first chunk claims\n",
         true},
        {"scene damaged.3ds", 1, "WARNING: damaged.3ds: damaged: chunk 0x3D3D of length ", true},
        {"scene missing.3ds", 1, "cannot read missing.3ds"},
        {"scene wrong.3ds", 1, "does not start with a 0x4D4D chunk"},
        {"scene empty.3ds", 1, "does not start with a 0x4D4D chunk"},
        {"scene", 2, "no scene file given"},
        {"scene cut.3ds --frames", 2, "--frames needs a value"},
        {"scene cut.3ds --frames 1,x", 2, "--frames takes frame numbers"},
        {"scene cut.3ds --frames 1,", 2, "--frames takes frame numbers"},
        {"scene cut.3ds extra.3ds", 2, "unexpected argument extra.3ds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult run = RunMiraveld(c.args, dir.Path().string());
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        if (c.printed) {
            EXPECT_NO_THROW(json::parse(run.out));
        }
    }
}

TEST(SceneTool, FixtureScenesFromAnotherFolder)
{
    REQUIRE_FIXTURES();
    TempDir dir;
    std::string path = (FixturesDir() / "3ds" / "test1.3ds").string();
    RunResult run = RunMiraveld("scene '" + path + "' --log log.txt", dir.Path().string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    json out = json::parse(run.out);
    std::vector<std::string> names;
    for (const json& o : out["objects"]) names.push_back(o["name"]);
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[2], "Box04");  // file order
    EXPECT_EQ(out["materials"][0]["texture"], "IMAGE1.JPG");
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "log.txt"));  // relative to where the command started
}

}  // namespace
