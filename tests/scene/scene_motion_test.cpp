// Posing a loaded scene at a frame: what the tracks say goes into the
// records, and nothing else changes; SceneMotion's frame for the show time,
// and SceneLightAmbient.
#include "scene_test_support.h"

#include "scene/scene_motion.h"
#include "support/param_block.h"

#include <cstring>

namespace {

// An animated camera and a still one, an animated light and a still one,
// an animated object and a still one.
SceneFile MovingScene()
{
    // Only "mover", "cam" and "lamp" get keyframer nodes from AnimatedNodes, so objects[1],
    // cameras[1] and lights[1] load without tracks and serve as the still half of each pair.
    SceneFile file;
    file.materials.push_back(NamedMaterial("mat"));
    SceneFileMesh placed = TriangleMesh();
    // The local axes' last row is the object's origin in file units; loading divides by 50, so (5,
    // 10, 15) becomes the (0.1, 0.2, 0.3) that the tests expect as objects[1].position.
    placed.axes = std::array<Vector3, 4>{Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}, Vector3{5, 10, 15}};
    file.objects = {MeshObject("mover", CubeMesh()), MeshObject("placed", placed),
                    {"cam", {}, SceneFileCamera{{0, -500, 100}, {0, 0, 100}, 0, 50}, {}},
                    {"still", {}, SceneFileCamera{{1, 2, 3}, {4, 5, 6}, 0, 50}, {}},
                    {"lamp", {}, {}, SceneFileLight{{0, 0, 250}, Vector3{1, 1, 1}}},
                    {"dim", {}, {}, SceneFileLight{{10, 20, 30}, Vector3{1, 1, 1}}}};
    file.keyframer = true;
    file.segment = std::array<std::int32_t, 2>{0, 100};
    // A pivot at the origin keeps the mover's posed position equal to its track's value, with no
    // pivot offset mixed in.
    file.nodes = AnimatedNodes(Vector3{0, 0, 0});
    return file;
}

// Every posed field of a scene, to compare poses bit for bit.
struct Pose {
    // The layout is each camera's origin, target, fov and roll (8 floats), then each light's
    // position (3), then each object's position and axis-angle rotation (7), all in scene order.
    std::vector<float> values;

    explicit Pose(const Scene& scene)
    {
        auto add = [&](const Vector3& v) { values.insert(values.end(), {v.x, v.y, v.z}); };
        for (const SceneCamera& c : scene.cameras) {
            add(c.origin);
            add(c.target);
            values.insert(values.end(), {c.fov, c.roll});
        }
        for (const OmniLight& l : scene.lights) add(l.position);
        for (const SceneObject& o : scene.objects) {
            add(o.position);
            values.insert(values.end(), {o.rotation.x, o.rotation.y, o.rotation.z, o.rotation.degrees});
        }
    }

    // The sizes are checked first so memcmp never reads past the shorter vector; a bitwise compare
    // also tells -0 from 0 and matches NaNs only when their bits are identical.
    bool operator==(const Pose& other) const
    {
        return values.size() == other.values.size() &&
               std::memcmp(values.data(), other.values.data(), values.size() * sizeof(float)) == 0;
    }
};

void ExpectVector(const Vector3& got, const Vector3& want)
{
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

TEST_F(SceneTest, PoseSceneWritesEachTrackIntoItsRecord)
{
    auto scene = LoadScene(MovingScene());
    ASSERT_TRUE(scene);
    auto loaded = LoadScene(MovingScene());  // the values as loaded, never posed
    ASSERT_TRUE(loaded);
    // The frames include a fraction, a key (100), and one frame past each end. The test asks only
    // that each record equal its own track's evaluation, so it holds whatever a track does outside
    // its keys.
    for (float frame : {0.0f, 25.0f, 50.5f, 100.0f, 150.0f, -10.0f}) {
        SCOPED_TRACE(frame);
        PoseScene(*scene, frame);
        SceneCamera& cam = scene->cameras[0];
        ExpectVector(cam.origin, cam.originTrack->Evaluate(frame));
        ExpectVector(cam.target, cam.targetTrack->Evaluate(frame));
        EXPECT_EQ(cam.fov, cam.fovTrack->Evaluate(frame));
        EXPECT_EQ(cam.roll, cam.rollTrack->Evaluate(frame));
        OmniLight& lamp = scene->lights[0];
        ExpectVector(lamp.position, lamp.positionTrack->Evaluate(frame));
        SceneObject& mover = scene->objects[0];
        ExpectVector(mover.position, mover.positionTrack->Evaluate(frame));
        AxisAngle rotation;
        // Rotation tracks write through an out parameter instead of returning a value; only the
        // angle and the x component are compared.
        mover.rotationTrack->Evaluate(frame, rotation);
        EXPECT_EQ(mover.rotation.degrees, rotation.degrees);
        EXPECT_EQ(mover.rotation.x, rotation.x);

        // Without tracks: the loaded values, the local axes' origin included.
        const SceneCamera& still = scene->cameras[1];
        ExpectVector(still.origin, loaded->cameras[1].origin);
        ExpectVector(still.target, loaded->cameras[1].target);
        // Every camera without tracks reads 45 after posing, the same value the other tests expect
        // for an unposed camera.
        EXPECT_EQ(still.fov, 45.0f);
        EXPECT_EQ(still.roll, 0.0f);
        ExpectVector(scene->lights[1].position, loaded->lights[1].position);
        // The still object keeps the origin of its local axes, (5, 10, 15) / 50.
        ExpectVector(scene->objects[1].position, Vector3{0.1f, 0.2f, 0.3f});
        EXPECT_EQ(scene->objects[1].rotation.degrees, 0.0f);
    }
    // On a key, a track gives the key's value.
    PoseScene(*scene, 100.0f);
    // Frame 100 is the last key: position (100, 100, 0) in file units gives (2, 2, 0), and the fov
    // key is 80.
    ExpectVector(scene->objects[0].position, Vector3{2, 2, 0});
    EXPECT_EQ(scene->cameras[0].fov, 80.0f);
}

TEST_F(SceneTest, APoseDependsOnlyOnItsFrame)
{
    auto direct = LoadScene(MovingScene());
    auto wandering = LoadScene(MovingScene());
    ASSERT_TRUE(direct && wandering);
    PoseScene(*direct, 80.0f);
    // The last frame posed is 80, so if any earlier frame left state behind, the two bitwise poses
    // would differ.
    for (float frame : {10.0f, 90.0f, 30.0f, 200.0f, 80.0f}) PoseScene(*wandering, frame);
    EXPECT_TRUE(Pose(*direct) == Pose(*wandering));
}

TEST_F(SceneTest, PosingLightsAndObjectsLeavesTheCameras)
{
    auto scene = LoadScene(MovingScene());
    auto posed = LoadScene(MovingScene());
    ASSERT_TRUE(scene && posed);
    const Pose before(*scene);
    // Cameras keep their loaded values here: fov 45 and origin (0, -500, 100) / 50 = (0, -10, 2).
    PoseLightsAndObjects(*scene, 60.0f);
    PoseScene(*posed, 60.0f);
    for (const SceneCamera& camera : scene->cameras) EXPECT_EQ(camera.fov, 45.0f);
    ExpectVector(scene->cameras[0].origin, Vector3{0, -10, 2});
    ExpectVector(scene->lights[0].position, posed->lights[0].position);
    ExpectVector(scene->objects[0].position, posed->objects[0].position);
    EXPECT_EQ(scene->objects[0].rotation.degrees, posed->objects[0].rotation.degrees);
    // This shows that the lights and objects really moved at frame 60, so the equality checks
    // above are not passing just because nothing changed.
    EXPECT_FALSE(Pose(*scene) == before);

    // One camera posed alone gives the whole pose's camera.
    PoseCamera(scene->cameras[0], 60.0f);
    ExpectVector(scene->cameras[0].origin, posed->cameras[0].origin);
    ExpectVector(scene->cameras[0].target, posed->cameras[0].target);
    EXPECT_EQ(scene->cameras[0].fov, posed->cameras[0].fov);
    EXPECT_EQ(scene->cameras[0].roll, posed->cameras[0].roll);
    EXPECT_TRUE(Pose(*scene) == Pose(*posed));
}

bool SameBits(const void* a, const void* b, std::size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

// Every field an evaluation writes, bit for bit.
void ExpectSameCamera(const SceneCamera& got, const SceneCamera& want)
{
    EXPECT_TRUE(SameBits(&got.origin, &want.origin, sizeof got.origin));
    EXPECT_TRUE(SameBits(&got.target, &want.target, sizeof got.target));
    EXPECT_EQ(got.fov, want.fov);
    EXPECT_EQ(got.roll, want.roll);
    // The direction, up, right and view matrix are derived from origin, target and roll. They are
    // compared as bits, because a rebuilt frame must match exactly and not merely within a
    // tolerance.
    EXPECT_TRUE(SameBits(&got.direction, &want.direction, sizeof got.direction));
    EXPECT_TRUE(SameBits(&got.up, &want.up, sizeof got.up));
    EXPECT_TRUE(SameBits(&got.right, &want.right, sizeof got.right));
    EXPECT_TRUE(SameBits(got.viewMatrix.m, want.viewMatrix.m, sizeof got.viewMatrix.m));
}

class SceneMotionTest : public SceneTest {
protected:
    // SceneMotion on slot 0 run at show time `time`.
    void* RunSceneMotion(double time, std::int32_t camera, std::int32_t f0, std::int32_t f1, std::int32_t t0,
                         std::int32_t t1)
    {
        // Slot 0 is selected by the leading zeros, followed by the camera index, the frame window
        // f0..f1 and the show-time window t0..t1.
        const std::int32_t values[] = {0, 0, 0, camera, f0, f1, t0, t1};
        TestParams p{std::span<const std::int32_t>(values)};
        ProcContext ctx{*show, time};
        // The procedure returns a cell pointer; the cases expect null.
        return ProcSceneMotion(ctx, &p.block);
    }
};

TEST_F(SceneMotionTest, TheShowTimeGivesTheFrame)
{
    struct Case {
        const char* name;
        double time;
        std::int32_t f0, f1, t0, t1;
        float frame;
    } cases[] = {
        {"one frame every four hundredths", 100, 0, 100, 0, 400, 25},
        {"at the start", 0, 0, 100, 0, 400, 0},
        {"at the end", 400, 0, 100, 0, 400, 100},
        {"a fraction", 50.5, 0, 100, 0, 100, 50.5f},
        {"after the end: extrapolated", 600, 0, 100, 0, 400, 150},
        {"before the start: extrapolated", 50, 10, 20, 100, 200, 5},
        {"backwards", 150, 80, 20, 100, 200, 50},
        {"no window, before it", 99.5, 10, 60, 100, 100, 10},
        {"no window, at it", 100, 10, 60, 100, 100, 60},
        {"no window, after it", 500, 10, 60, 100, 100, 60},
    };
    auto expected = LoadScene(MovingScene());
    ASSERT_TRUE(expected);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new show, because LoadFirstSlot requires an empty slot 0.
        show = NewShow();
        Scene& scene = LoadFirstSlot(MovingScene());
        EXPECT_EQ(RunSceneMotion(c.time, 0, c.f0, c.f1, c.t0, c.t1), nullptr);
        // The expected scene is reused across cases, which is safe because a pose depends only on
        // its frame.
        PoseScene(*expected, expected->cameras[0], c.frame);
        ExpectSameCamera(scene.cameras[0], expected->cameras[0]);
        EXPECT_TRUE(Pose(scene) == Pose(*expected));
        // Only the camera named is evaluated.
        const Vector3 never{};
        // cameras[1] was loaded with an all-zero direction; if it still holds exactly those bits,
        // SceneMotion did not evaluate it.
        EXPECT_TRUE(SameBits(&scene.cameras[1].direction, &never, sizeof never));
    }
}

TEST_F(SceneMotionTest, ACameraWithoutTracksGetsItsFrameFromItsLoadedValues)
{
    Scene& scene = LoadFirstSlot(MovingScene());
    auto loaded = LoadScene(MovingScene());
    ASSERT_TRUE(loaded);
    // With a show time of 30 over 0..100 mapped to 0..100, the frame is 30, but camera 1 has no
    // tracks, so its loaded values are used.
    RunSceneMotion(30, 1, 0, 100, 0, 100);
    SceneCamera& still = scene.cameras[1];
    ExpectVector(still.origin, loaded->cameras[1].origin);
    ExpectVector(still.target, loaded->cameras[1].target);
    EXPECT_EQ(still.fov, 45.0f);
    EXPECT_EQ(still.roll, 0.0f);
    // Looking from (1, 2, 3) to (4, 5, 6), in file units.
    const float third = 0.57735027f, half = 0.70710678f, sixth = 0.40824829f;
    EXPECT_NEAR(still.direction.x, third, 1e-6);
    EXPECT_NEAR(still.direction.z, third, 1e-6);
    EXPECT_NEAR(still.right.x, half, 1e-6);
    EXPECT_NEAR(still.right.y, -half, 1e-6);
    EXPECT_NEAR(still.up.y, -sixth, 1e-6);
    EXPECT_NEAR(still.up.z, 2 * sixth, 1e-6);
    EXPECT_EQ(still.viewMatrix.m[15], 1.0f);
    // Rebuilt on every call, whatever the records were left holding.
    SceneCamera first;
    first.direction = still.direction;
    first.up = still.up;
    first.right = still.right;
    first.viewMatrix = still.viewMatrix;
    // The derived fields are overwritten with garbage so that matching results can only come from
    // a fresh rebuild.
    still.direction = still.up = still.right = Vector3{9, 9, 9};
    still.viewMatrix.Zero();
    RunSceneMotion(70, 1, 0, 100, 0, 100);
    // The posed fields are copied in so that ExpectSameCamera's comparison of those fields passes
    // trivially, leaving the rebuilt frame as the real check.
    first.origin = still.origin;
    first.target = still.target;
    first.fov = still.fov;
    first.roll = still.roll;
    ExpectSameCamera(still, first);
    // The animated camera was not evaluated.
    ExpectVector(scene.cameras[0].origin, loaded->cameras[0].origin);
    // A view matrix that was never built keeps 0 in its last cell, whereas a built one holds 1.
    EXPECT_EQ(scene.cameras[0].viewMatrix.m[15], 0.0f);
}

TEST_F(SceneMotionTest, PosingTheWholeSceneEvaluatesEveryCamera)
{
    auto scene = LoadScene(MovingScene());
    auto one = LoadScene(MovingScene());
    ASSERT_TRUE(scene && one);
    PoseScene(*scene, 40.0f);
    for (std::size_t i = 0; i < scene->cameras.size(); ++i) {
        SCOPED_TRACE(i);
        // EvaluateCamera on a freshly loaded copy must reproduce what PoseScene wrote for each
        // camera, both the tracked one and the untracked one.
        EvaluateCamera(one->cameras[i], 40.0f);
        ExpectSameCamera(scene->cameras[i], one->cameras[i]);
        EXPECT_EQ(scene->cameras[i].viewMatrix.m[15], 1.0f);
    }
}

TEST_F(SceneMotionTest, SceneLightAmbientCopiesTheFourCellsBitForBit)
{
    Scene& scene = LoadFirstSlot(MovingScene());
    const std::array<float, 4> diffuse = scene.lights[1].diffuse;
    const std::array<float, 4> other = scene.lights[0].ambient;
    // A quiet NaN with payload, passed as an integer cell: its bits arrive unchanged.
    const std::int32_t nanBits = 0x7FC00001;
    // The cells are scene 0, light 1 and then the four ambient values. The last one is passed as
    // raw integer bits, not as a float.
    TestParams p{0, 1, 0.25f, 0.5f, 1.0f, nanBits};
    ProcContext ctx{*show};
    ProcSceneLightAmbient(ctx, &p.block);
    const std::array<float, 4>& ambient = scene.lights[1].ambient;
    EXPECT_EQ(ambient[0], 0.25f);
    EXPECT_EQ(ambient[1], 0.5f);
    EXPECT_EQ(ambient[2], 1.0f);
    EXPECT_TRUE(SameBits(&ambient[3], &nanBits, sizeof nanBits));
    // The diffuse colour sits beside the ambient one and must not be touched by the four-cell
    // copy.
    EXPECT_TRUE(SameBits(scene.lights[1].diffuse.data(), diffuse.data(), sizeof diffuse));
    EXPECT_EQ(scene.lights[0].ambient, other);  // the other light is left alone
}

}  // namespace
