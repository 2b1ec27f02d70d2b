/*
 * Tests how the keyframer block of a scene file becomes animation on the loaded scene. It covers
 * frame segments, object, camera and light nodes, and nodes that match nothing. Each test builds a
 * SceneFile with Animated, whose four objects are one mesh, two cameras and one light, and adds
 * nodes made with Node and Track. It then loads the file with LoadScene and checks the tracks and
 * logged lines. Node positions and pivots come back divided by 50, as the 500 / 50 check shows. A
 * track of a single key sets a fixed value instead of being kept as a track.
 */
#include "scene_test_support.h"

namespace {

// Wraps keys into a file track; flags default to 0, which the roll track's logged line echoes as
// "flag : 0".
SceneFileTrack Track(std::vector<SceneFileKey> keys, std::uint16_t flags = 0)
{
    return SceneFileTrack{flags, std::move(keys)};
}

// Builds a node with no tracks and no pivot, so each test sets only the parts it checks.
SceneFileNode Node(SceneFileNodeKind kind, const std::string& name)
{
    SceneFileNode node;
    node.kind = kind;
    node.name = name;
    return node;
}

// A scene with one mesh "box", cameras "cam" and "cam2" and a light "lamp",
// and a keyframer block with the given nodes.
SceneFile Animated(std::vector<SceneFileNode> nodes, std::optional<std::array<std::int32_t, 2>> segment = {{0, 100}})
{
    SceneFile file;
    file.materials.push_back(NamedMaterial("mat"));
    file.objects = {MeshObject("box", CubeMesh()),
                    {"cam", {}, SceneFileCamera{{0, 0, 0}, {0, 100, 0}, 0, 50}, {}},
                    {"cam2", {}, SceneFileCamera{{0, 0, 0}, {0, 100, 0}, 0, 50}, {}},
                    {"lamp", {}, {}, SceneFileLight{{0, 0, 0}, Vector3{1, 1, 1}}}};
    // The flag is on by default here; the FrameSegmentAndItsAbsence test turns it off for its last
    // case to show that the nodes then give no tracks.
    file.keyframer = true;
    file.segment = segment;
    file.nodes = std::move(nodes);
    return file;
}

TEST_F(SceneTest, FrameSegmentAndItsAbsence)
{
    struct Case {
        const char* what;
        bool keyframer;
        std::optional<std::array<std::int32_t, 2>> segment;
        std::int32_t start, end, count;
        const char* logged;
    } cases[] = {
        {"segment", true, std::array<std::int32_t, 2>{0, 100}, 0, 100, 101, "Frame Start : 0 Frame End 100\n"},
        {"offset segment", true, std::array<std::int32_t, 2>{10, 20}, 10, 20, 11, "Found some KEYFRAMES\n"},
        {"no segment", true, {}, 0, 0, 0, "No FRAMES found \n"},
        {"no keyframer", false, {}, 0, 0, 0, "No Keyframes \n"},
    };
    // The frame count is end minus start plus one: 0..100 gives 101 and 10..20 gives 11. A missing
    // segment or a missing keyframer gives zero frames.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        SceneFileNode node = Node(SceneFileNodeKind::Object, "box");
        node.pivot = Vector3{0, 0, 0};
        node.position = Track({Key(0, 0, 0, 0), Key(10, 50, 0, 0)});
        SceneFile file = Animated({node}, c.segment);
        // Overrides Animated's flag, so the last case has neither a segment nor a keyframer block.
        file.keyframer = c.keyframer;
        auto scene = LoadScene(file);
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->frameStart, c.start);
        EXPECT_EQ(scene->frameEnd, c.end);
        EXPECT_EQ(scene->frameCount, c.count);
        // A position track is expected exactly when the scene has frames; with zero frames, the
        // two-key track of the box node is dropped.
        EXPECT_EQ(scene->objects[0].positionTrack != nullptr, c.count != 0);
        EXPECT_NE(log.Text().find(c.logged), std::string::npos);
    }
}

TEST_F(SceneTest, ObjectNodesGiveTracksAndPivot)
{
    SceneFileNode first = Node(SceneFileNodeKind::Object, "box");
    first.pivot = Vector3{100, 0, -50};
    first.position = Track({Key(0, 0, 0, 0), Key(10, 500, 0, 0)});
    first.rotation = Track({Key(0, 0, 0, 0, 1), Key(10, 1.0f, 0, 0, 1)});
    SceneFileNode second = Node(SceneFileNodeKind::Object, "box");
    second.pivot = Vector3{50, 50, 50};
    second.position = Track({Key(0, 100, 0, 0), Key(10, 200, 0, 0)});
    second.rotation = Track({Key(0, 0, 0, 0, 1), Key(10, 2.0f, 0, 0, 1), Key(20, 1.0f, 0, 0, 1)});
    second.scale = Track({Key(0, 1, 1, 1)});
    auto scene = LoadScene(Animated({first, second}));
    ASSERT_TRUE(scene);
    const SceneObject& box = scene->objects[0];
    // The later node's pivot and rotation win; the first position track stays.
    EXPECT_FLOAT_EQ(box.pivot.x, 1.0f);
    ASSERT_TRUE(box.positionTrack);
    EXPECT_FLOAT_EQ(box.positionTrack->keys[1].value.x, 10.0f);  // 500 / 50
    ASSERT_TRUE(box.rotationTrack);
    // Three keys show that the second node's rotation track replaced the first node's two-key
    // track.
    EXPECT_EQ(box.rotationTrack->keyCount, 3);

    SceneFileNode pivotOnly = Node(SceneFileNodeKind::Object, "box");
    pivotOnly.pivot = Vector3{100, 0, -50};
    pivotOnly.rotation = Track({Key(5, 1.0f, 0, 0, 1)});  // one key: no motion
    auto single = LoadScene(Animated({pivotOnly}));
    ASSERT_TRUE(single);
    const SceneObject& b = single->objects[0];
    // The pivot (100, 0, -50) divided by 50 gives (2, 0, -1).
    EXPECT_FLOAT_EQ(b.pivot.x, 2.0f);
    EXPECT_FLOAT_EQ(b.pivot.y, 0.0f);
    EXPECT_FLOAT_EQ(b.pivot.z, -1.0f);
    // The lone rotation key is not kept as a track, and the angle stays 0 instead of taking the
    // key's 1.0.
    EXPECT_FALSE(b.rotationTrack);
    EXPECT_FALSE(b.positionTrack);
    EXPECT_EQ(b.rotation.degrees, 0.0f);
}

TEST_F(SceneTest, CameraNodesAndTheSingleKeyFieldOfView)
{
    LogCapture log;
    SceneFileNode one = Node(SceneFileNodeKind::Camera, "cam");
    one.position = Track({Key(0, 0, 0, 0), Key(100, 100, 0, 0)});
    one.fov = Track({Key(0, 60)});
    one.roll = Track({Key(0, 0), Key(100, 90)});
    SceneFileNode two = Node(SceneFileNodeKind::Camera, "cam2");
    two.fov = Track({Key(0, 60), Key(100, 30)});
    SceneFileNode target = Node(SceneFileNodeKind::Target, "cam");
    target.position = Track({Key(0, 0, 100, 0), Key(100, 0, 200, 0)});
    // Target node first in the file: cameras are still read before targets.
    auto scene = LoadScene(Animated({target, one, two}));
    ASSERT_TRUE(scene);
    const SceneCamera& cam = scene->cameras[0];
    // A single fov key sets the camera's fov to 60 and leaves no fov track, which the "CamFov 60"
    // line logs.
    EXPECT_EQ(cam.fov, 60.0f);
    EXPECT_FALSE(cam.fovTrack);
    ASSERT_TRUE(cam.originTrack);
    ASSERT_TRUE(cam.rollTrack);
    EXPECT_EQ(cam.rollTrack->keys[1].value, 90.0f);
    ASSERT_TRUE(cam.targetTrack);
    // The target's second key has y = 200, and 200 / 50 gives 4.
    EXPECT_FLOAT_EQ(cam.targetTrack->keys[1].value.y, 4.0f);
    const SceneCamera& cam2 = scene->cameras[1];
    // cam2 has a two-key fov track, so its fixed fov keeps the default of 45, and "Setting default
    // FOV" is logged.
    EXPECT_EQ(cam2.fov, 45.0f);
    ASSERT_TRUE(cam2.fovTrack);
    EXPECT_EQ(cam2.fovTrack->keyCount, 2);
    std::string text = log.Text();
    EXPECT_NE(text.find("Setting default FOV \n"), std::string::npos);
    EXPECT_NE(text.find("CamFov 60\n"), std::string::npos);
    EXPECT_NE(text.find("ROLL TRACK keys : 2 , flag : 0\n"), std::string::npos);
    // The origin keyframes are logged before the target keyframes, although the target node comes
    // first in the node list.
    EXPECT_LT(text.find("Camera cam ORIGIN keyframes \n"), text.find("Camera cam TARGET keyframes \n"));
}

TEST_F(SceneTest, NodesNamingNothingChangeNothing)
{
    LogCapture log;
    SceneFileNode ghost = Node(SceneFileNodeKind::Light, "ghost");
    ghost.position = Track({Key(0, 1, 2, 3), Key(5, 4, 5, 6)});
    SceneFileNode lamp = Node(SceneFileNodeKind::Light, "lamp");
    lamp.position = Track({Key(0, 50, 0, 0), Key(5, 100, 0, 0)});
    lamp.colour = Track({Key(0, 1, 0, 0)});
    SceneFileNode nobody = Node(SceneFileNodeKind::Object, "nobody");
    nobody.pivot = Vector3{1, 2, 3};
    SceneFile file = Animated({ghost, lamp, nobody});
    auto scene = LoadScene(file);
    ASSERT_TRUE(scene);
    // The ghost node matches no light and is skipped, so the lamp's track comes from its own node:
    // 50 / 50 gives x = 1.
    ASSERT_TRUE(scene->lights[0].positionTrack);
    EXPECT_FLOAT_EQ(scene->lights[0].positionTrack->keys[0].value.x, 1.0f);
    EXPECT_EQ(scene->lights[0].diffuse[1], 1.0f);  // a colour track is not kept
    // The nobody node matches no object, so box gets no track and keeps the default pivot.
    EXPECT_FALSE(scene->objects[0].positionTrack);
    std::string text = log.Text();
    // Each unmatched node logs its kind and name followed by an index of -1.
    EXPECT_NE(text.find("OmniLight ghost keyframes\nOmniLightIndex -1\n"), std::string::npos);
    EXPECT_NE(text.find("Object nobody keyframes\nObject Index -1\n"), std::string::npos);
    EXPECT_NE(text.find("OmniLight COLORTrack found \n"), std::string::npos);
}

TEST_F(SceneTest, SpotLightNodesAreNotRead)
{
    // A spot light's node naming the omni light.
    SceneFileNode node = Node(static_cast<SceneFileNodeKind>(kChunkSpotLightNode), "lamp");
    node.position = Track({Key(0, 50, 0, 0), Key(5, 100, 0, 0)});
    auto scene = LoadScene(Animated({node}));
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene->lights[0].positionTrack);
}

}  // namespace
