// Cameras: the frame and view matrix of a camera at a frame, the projections
// read back from a real GL context, and a textured quad drawn through
// SetCamView read back pixel by pixel where a hand projection puts it.
#include "gl/gl.h"
#include "scene_test_support.h"

#include "scene/cameras.h"
#include "scene/scene_motion.h"
#include "support/gl_context.h"
#include "support/param_block.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// √2 / 2, the size of each component of a 45-degree direction such as (0, √½, −√½).
constexpr float kHalfRoot2 = 0.70710678f;

// Compares component by component so that a failure names the vector and the axis; 1e-6 suits unit
// frame vectors.
void ExpectNear(const Vector3& got, const Vector3& want, const char* what, double tolerance = 1e-6)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// Bit-for-bit equality, used where a value must be copied rather than recomputed, so even a
// last-bit difference fails.
bool SameBits(const Vector3& a, const Vector3& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// m · (p, 1) must be (want, 1).
void ExpectMaps(const Matrix4& m, const Vector3& p, const Vector3& want, const char* what)
{
    float x = p.x, y = p.y, z = p.z, w = 1.0f;
    // Transform works in place on a homogeneous point, so w starts at 1 and is checked afterwards.
    Transform(m, x, y, z, w);
    ExpectNear(Vector3{x, y, z}, want, what, 1e-5);
    // w must stay exactly 1: a view matrix is rigid, with no projective row.
    EXPECT_EQ(w, 1.0f) << what;
}

// The view matrix of an evaluated camera puts its origin at the eye and its
// frame on the eye axes, looking down −z.
void ExpectViewOfFrame(const SceneCamera& camera)
{
    const Matrix4& view = camera.viewMatrix;
    ExpectMaps(view, camera.origin, Vector3{0, 0, 0}, "origin to the eye");
    ExpectMaps(view, Add(camera.origin, camera.right), Vector3{1, 0, 0}, "right to eye x");
    ExpectMaps(view, Add(camera.origin, camera.up), Vector3{0, 1, 0}, "up to eye y");
    ExpectMaps(view, Add(camera.origin, camera.direction), Vector3{0, 0, -1}, "direction to eye -z");
}

// Each case gives origin, target and roll, and the hand-worked unit frame; e.g. "level, oblique"
// goes (3, 4, 0) from eye to target, so direction (0.6, 0.8, 0) and right (0.8, −0.6, 0).
TEST(CameraFrame, DirectionRightAndUpWithRollAndTheViewMatrix)
{
    struct Case {
        const char* name;
        Vector3 origin, target;
        float roll;
        Vector3 direction, right, up;
    } cases[] = {
        {"level, along +y", {0, -6, 0}, {0, 0, 0}, 0, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        // Roll +90: right becomes the unrolled up negated, up the unrolled right.
        {"roll +90", {0, -6, 0}, {0, 0, 0}, 90, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}},
        {"roll -90", {0, -6, 0}, {0, 0, 0}, -90, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {"roll 180", {0, -6, 0}, {0, 0, 0}, 180, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}},
        {"level, oblique", {-3, -4, 2}, {0, 0, 2}, 0, {0.6f, 0.8f, 0}, {0.8f, -0.6f, 0}, {0, 0, 1}},
        {"oblique, roll 30", {-3, -4, 2}, {0, 0, 2}, 30, {0.6f, 0.8f, 0},
         {0.69282032f, -0.51961524f, -0.5f}, {0.4f, -0.3f, 0.86602540f}},
        {"tilted down", {0, -4, 4}, {0, 0, 0}, 0, {0, kHalfRoot2, -kHalfRoot2}, {1, 0, 0}, {0, kHalfRoot2, kHalfRoot2}},
        // Parallel to z: world x is the unrolled right.
        {"straight down", {1, 2, 5}, {1, 2, -1}, 0, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        {"straight up", {0, 0, 0}, {0, 0, 3}, 0, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
        {"straight down, roll 90", {1, 2, 5}, {1, 2, -1}, 90, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}},
        // So short that the unnormalised up vanishes in float.
        {"a tiny step along x", {0, 0, 0}, {1e-30f, 0, 0}, 0, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneCamera camera;
        camera.origin = c.origin;
        camera.target = c.target;
        camera.roll = c.roll;
        // Time 0 is enough: these cameras have no tracks, so the fields set above are what gets
        // evaluated.
        EvaluateCamera(camera, 0.0f);
        ExpectNear(camera.direction, c.direction, "direction");
        ExpectNear(camera.right, c.right, "right");
        ExpectNear(camera.up, c.up, "up");
        // The work vectors must hold the same bits as the public frame after an evaluation.
        EXPECT_TRUE(SameBits(camera.workDirection, camera.direction));
        EXPECT_TRUE(SameBits(camera.workRight, camera.right));
        EXPECT_TRUE(SameBits(camera.workUp, camera.up));
        // Right-handed: right x up points back at the eye.
        ExpectNear(Cross(camera.right, camera.up), Scale(c.direction, -1.0), "right x up");
        // The view matrix must agree with the frame just computed, not with some earlier one.
        ExpectViewOfFrame(camera);
    }
}

TEST(CameraFrame, ATargetOnTheOriginKeepsTheLastFrame)
{
    // Collects everything logged during the test, so the two warnings below can be compared in
    // full.
    LogCapture log;
    // Never evaluated: along +y with z up, the roll not applied.
    SceneCamera fresh;
    fresh.name = "fresh";
    fresh.origin = fresh.target = Vector3{1, 2, 3};
    fresh.roll = 30;
    // Origin equals target, so there is no line of sight and a default frame is used.
    EvaluateCamera(fresh, 0.0f);
    ExpectNear(fresh.direction, Vector3{0, 1, 0}, "direction");
    ExpectNear(fresh.right, Vector3{1, 0, 0}, "right");
    ExpectNear(fresh.up, Vector3{0, 0, 1}, "up");
    EXPECT_TRUE(SameBits(fresh.workUp, fresh.up));
    ExpectViewOfFrame(fresh);

    // Evaluated before: the rolled frame stays, the eye follows the origin.
    SceneCamera seen;
    seen.name = "seen";
    seen.origin = Vector3{0, -6, 0};
    seen.roll = 30;
    EvaluateCamera(seen, 0.0f);
    const Vector3 direction = seen.direction, right = seen.right, up = seen.up;
    // Moving the eye onto the target takes the direction away; the frame from the first evaluation
    // must survive unchanged.
    seen.origin = seen.target = Vector3{4, 5, 6};
    EvaluateCamera(seen, 0.0f);
    EXPECT_TRUE(SameBits(seen.direction, direction));
    EXPECT_TRUE(SameBits(seen.right, right));
    EXPECT_TRUE(SameBits(seen.up, up));
    ExpectViewOfFrame(seen);

    // One line for each evaluation that finds no direction.
    EXPECT_EQ(log.Text(),
              "Camera fresh : target equals origin, looking along +y\n"
              "Camera seen : target equals origin, the last view is kept\n");
}

// --- Projections and pictures in a real GL context ---

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Colours as 0 to 255 integers, so a read-back pixel can be compared with a small tolerance.
struct Pixel {
    int r, g, b;
};
constexpr Pixel kBackground{40, 40, 40};
constexpr Pixel kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// One camera "cam" at `origin` looking at `target` (scene units), its roll
// and field of view from one-key tracks, and one omni light.
SceneFile CameraScene(const Vector3& origin, const Vector3& target, float roll, float fov)
{
    // Positions are multiplied by kSceneScale to give file units, so the loaded camera is back at
    // the scene units the cases are written in; the literal 0 and 50 in the camera record are
    // overridden by the fov and roll tracks below.
    SceneFile file;
    file.objects = {{"cam", {}, SceneFileCamera{Scale(origin, kSceneScale), Scale(target, kSceneScale), 0, 50}, {}},
                    {"lamp", {}, {}, SceneFileLight{{0, 0, 100}, Vector3{1, 1, 1}}}};
    // Keyframer data over frames 0 to 100, so the one-key tracks drive roll and field of view at
    // any time.
    file.keyframer = true;
    file.segment = std::array<std::int32_t, 2>{0, 100};
    SceneFileNode node{SceneFileNodeKind::Camera, "cam", {}, {}, {}, {}, {}, {}, {}};
    node.fov = SceneFileTrack{0, {Key(0, fov)}};
    node.roll = SceneFileTrack{0, {Key(0, roll)}};
    file.nodes = {node};
    return file;
}

// gluPerspective's matrix, written out.
Matrix4 Perspective(double fovy, double aspect, double zNear, double zFar)
{
    // f is the cotangent of half the vertical angle: fovy 45 gives 1 / tan(22.5°) ≈ 2.414.
    const double f = 1.0 / std::tan(fovy * std::numbers::pi / 360.0);
    Matrix4 m;
    // Column-major like GL: elements 0 and 5 scale x and y, 10 and 14 map depth, and 11 sets w to
    // −z.
    m.m[0] = static_cast<float>(f / aspect);
    m.m[5] = static_cast<float>(f);
    m.m[10] = static_cast<float>((zFar + zNear) / (zNear - zFar));
    m.m[11] = -1.0f;
    m.m[14] = static_cast<float>(2.0 * zFar * zNear / (zNear - zFar));
    return m;
}

// Identity with the offset in elements 12 to 14, the fourth column in GL's column-major order.
Matrix4 Translation(const Vector3& v)
{
    Matrix4 m;
    m.Identity();
    m.m[12] = v.x;
    m.m[13] = v.y;
    m.m[14] = v.z;
    return m;
}

// Reads a GL matrix, such as GL_PROJECTION_MATRIX, into a Matrix4 in the same column-major order.
Matrix4 ReadMatrix(GLenum which)
{
    Matrix4 m;
    gl::GetFloatv(which, m.m);
    return m;
}

void ExpectMatrixNear(const Matrix4& got, const Matrix4& want)
{
    // The tolerance grows with the size of the element, so large depth terms are compared
    // relatively and small ones to 1e-5.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got.m[i], want.m[i], 1e-5 * std::max(1.0f, std::fabs(want.m[i]))) << "element " << i;
}

GLint MatrixMode()
{
    GLint mode = 0;
    gl::GetIntegerv(GL_MATRIX_MODE, &mode);
    return mode;
}

// Each test gets a real kWidth by kHeight GL context; REQUIRE_GL lets a test end early when none
// could be made.
class CameraViewTest : public SceneTest {
protected:
    // SceneMotion at show time 0 on camera 0 of slot 0, then SetCamView.
    void PoseAndView()
    {
        ProcContext ctx{*show, 0.0};
        // The first parameter is the scene slot and the fourth the camera, as the error messages
        // of the out-of-range cases show.
        const std::int32_t motion[] = {0, 0, 0, 0, 0, 100, 0, 100};
        TestParams pose{std::span<const std::int32_t>(motion)};
        ProcSceneMotion(ctx, &pose.block);
        // Slot 0, camera 0: SetCamView loads that camera's projection and view into the GL
        // projection matrix.
        const std::int32_t view[] = {0, 0};
        TestParams set{std::span<const std::int32_t>(view)};
        ProcSetCamView(ctx, &set.block);
    }

    TestGLContext gl{kWidth, kHeight};
};

TEST_F(CameraViewTest, ResetCamLoadsThePerspectiveOfTheWindow)
{
    REQUIRE_GL(gl);
    struct Case {
        int width, height;
        double aspect;
    } cases[] = {{kWidth, kHeight, 4.0 / 3.0}, {64, 64, 1.0}, {50, 100, 0.5}, {100, 0, 100.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // The viewport is set first because ResetCam takes its aspect from the window's shape.
        gl::Viewport(0, 0, c.width, c.height);
        gl::MatrixMode(GL_MODELVIEW);
        // Both matrices get a translation first, so the test shows that ResetCam replaces them
        // instead of multiplying onto them.
        gl::Translatef(4, 5, 6);
        gl::MatrixMode(GL_PROJECTION);
        gl::Translatef(1, 2, 3);
        ParamBlock none{};
        ProcContext ctx{*show};
        ProcResetCam(ctx, &none);
        ExpectMatrixNear(ReadMatrix(GL_PROJECTION_MATRIX), Perspective(45.0, c.aspect, 0.01f, 100.0));
        Matrix4 identity;
        identity.Identity();
        ExpectMatrixNear(ReadMatrix(GL_MODELVIEW_MATRIX), identity);
        // ResetCam must leave the modelview matrix current.
        EXPECT_EQ(MatrixMode(), GL_MODELVIEW);
    }
    gl::Viewport(0, 0, kWidth, kHeight);
}

// The vertical angle is three quarters of the camera's field of view (60 → 45, 90 → 67.5), and the
// aspect is always 4:3, with near 0.001 and far 100.
TEST_F(CameraViewTest, SetCamViewIsThePerspectiveOfThreeQuartersOfTheFovTimesTheView)
{
    REQUIRE_GL(gl);
    struct Case {
        float fov;
        double vertical;
        int width, height;  // the window's shape does not matter
    } cases[] = {{60, 45, kWidth, kHeight}, {40, 30, kWidth, kHeight}, {60, 45, 64, 64}, {90, 67.5, 40, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fov " << c.fov << ", " << c.width << " x " << c.height);
        gl::Viewport(0, 0, c.width, c.height);
        // A new show for each case, so the scene always loads into slot 0 with fresh tracks.
        show = NewShow();
        Scene& scene = LoadFirstSlot(CameraScene(Vector3{1, -5, 2}, Vector3{0, 0, 1}, 20, c.fov));
        gl::MatrixMode(GL_MODELVIEW);
        PoseAndView();
        // Unlike ResetCam, SetCamView leaves the projection matrix current.
        EXPECT_EQ(MatrixMode(), GL_PROJECTION);
        ExpectMatrixNear(ReadMatrix(GL_PROJECTION_MATRIX),
                         Multiply(Perspective(c.vertical, 4.0 / 3.0, 0.001f, 100.0), scene.cameras[0].viewMatrix));
    }
    gl::Viewport(0, 0, kWidth, kHeight);
}

// The expected shift is distance × (1 − cos(π·u)) / 2 along the line of sight, u = (time − start)
// / (end − start); a quarter in gives 2 × (1 − 0.7071) / 2 ≈ 0.293, and u = 1.5 or −0.5 gives 1
// again. A side of 600 against the 6-unit line of sight turns the push by 45 degrees, giving (−√2,
// √2, 0), still of length 2. With start equal to end the push is 0 before the window and the full
// 2 from then on.
TEST_F(CameraViewTest, NadhladPushesTheViewAlongTheLineOfSightWithAnEasedRamp)
{
    REQUIRE_GL(gl);
    // Camera at (0, -6, 0) looking at the origin: target - origin = (0, 6, 0),
    // right = x. Distance 2000 thousandths = 2 units.
    struct Case {
        const char* name;
        double time;
        std::int32_t start, end, side;
        Vector3 shift;
    } cases[] = {
        {"at the start", 100, 100, 200, 0, {0, 0, 0}},
        {"a quarter in", 125, 100, 200, 0, {0, 1 - kHalfRoot2, 0}},
        {"half way", 150, 100, 200, 0, {0, 1, 0}},
        {"at the end", 200, 100, 200, 0, {0, 2, 0}},
        {"half a window later: the sine goes on", 250, 100, 200, 0, {0, 1, 0}},
        {"half a window early", 50, 100, 200, 0, {0, 1, 0}},
        {"sideways by 6 units", 200, 100, 200, 600, {-2 * kHalfRoot2, 2 * kHalfRoot2, 0}},
        {"no window, before it", 99.99, 100, 100, 0, {0, 0, 0}},
        {"no window, at it", 100, 100, 100, 0, {0, 2, 0}},
        {"no window, after it", 300, 100, 100, 0, {0, 2, 0}},
    };
    LoadFirstSlot(CameraScene(Vector3{0, -6, 0}, Vector3{0, 0, 0}, 0, 60));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PoseAndView();
        // The projection is read before Nadhlad so the expectation is this matrix times a
        // translation.
        const Matrix4 view = ReadMatrix(GL_PROJECTION_MATRIX);
        // Scene, camera, distance in thousandths, start time, end time and side.
        const std::int32_t push[] = {0, 0, 2000, c.start, c.end, c.side};
        TestParams p{std::span<const std::int32_t>(push)};
        ProcContext ctx{*show, c.time};
        ProcNadhlad(ctx, &p.block);
        ExpectMatrixNear(ReadMatrix(GL_PROJECTION_MATRIX), Multiply(view, Translation(c.shift)));
        // Nadhlad leaves the modelview matrix current.
        EXPECT_EQ(MatrixMode(), GL_MODELVIEW);
    }
}

// Out-of-range scene, camera or light numbers, including negatives, must each log one error line
// and leave the camera unposed, the light's ambient colour, the projection matrix and the matrix
// mode as they were.
TEST_F(CameraViewTest, NumbersThatNameNothingChangeNothing)
{
    REQUIRE_GL(gl);
    struct Case {
        ProcHandler proc;
        std::vector<std::int32_t> params;
        const char* log;
    } cases[] = {
        {ProcSceneMotion, {3, 0, 0, 0, 0, 100, 0, 100}, "ERROR : SceneMotion: no scene 3 is loaded\n"},
        {ProcSceneMotion, {0, 0, 0, 1, 0, 100, 0, 100}, "ERROR : SceneMotion: scene 0 has no camera 1\n"},
        {ProcSceneMotion, {0, 0, 0, -1, 0, 100, 0, 100}, "ERROR : SceneMotion: scene 0 has no camera -1\n"},
        {ProcSetCamView, {-1, 0}, "ERROR : SetCamView: no scene -1 is loaded\n"},
        {ProcSetCamView, {0, 5}, "ERROR : SetCamView: scene 0 has no camera 5\n"},
        {ProcNadhlad, {0, 1, 2000, 0, 100, 0}, "ERROR : Nadhlad: scene 0 has no camera 1\n"},
        {ProcNadhlad, {20, 0, 2000, 0, 100, 0}, "ERROR : Nadhlad: no scene 20 is loaded\n"},
        {ProcSceneLightAmbient, {0, 1, 1, 1, 1, 1}, "ERROR : SceneLightAmbient: scene 0 has no light 1\n"},
        {ProcSceneLightAmbient, {0, -2, 1, 1, 1, 1}, "ERROR : SceneLightAmbient: scene 0 has no light -2\n"},
        {ProcSceneLightAmbient, {1, 0, 1, 1, 1, 1}, "ERROR : SceneLightAmbient: no scene 1 is loaded\n"},
    };
    Scene& scene = LoadFirstSlot(CameraScene(Vector3{0, -6, 0}, Vector3{0, 0, 0}, 0, 60));
    const std::array<float, 4> ambient = scene.lights[0].ambient;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        // A recognisable projection, so any write by the proc shows up as a bitwise difference.
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::Translatef(1, 2, 3);
        const Matrix4 projection = ReadMatrix(GL_PROJECTION_MATRIX);
        LogCapture log;
        TestParams p{std::span<const std::int32_t>(c.params)};
        ProcContext ctx{*show};
        c.proc(ctx, &p.block);
        EXPECT_EQ(log.Text(), c.log);
        const SceneCamera& camera = scene.cameras[0];
        EXPECT_TRUE(SameBits(camera.direction, Vector3{}));  // never posed
        // An evaluated view matrix is rigid and ends in 1, so a 0 here means the camera was never
        // evaluated.
        EXPECT_EQ(camera.viewMatrix.m[15], 0.0f);
        EXPECT_EQ(std::memcmp(scene.lights[0].ambient.data(), ambient.data(), sizeof ambient), 0);
        EXPECT_EQ(std::memcmp(ReadMatrix(GL_PROJECTION_MATRIX).m, projection.m, sizeof projection.m), 0);
        EXPECT_EQ(MatrixMode(), GL_PROJECTION);
    }
}

// A 2 x 2 texture: red at (s, t) = (0, 0), green at (1, 0), blue at (0, 1),
// white at (1, 1); nearest texels, so each quarter of a quad is one colour.
GLuint QuadrantTexture()
{
    // Row t = 0 holds red then green and row t = 1 blue then white, three bytes per texel.
    const std::uint8_t texels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    GLuint name = 0;
    gl::GenTextures(1, &name);
    gl::BindTexture(GL_TEXTURE_2D, name);
    // Each row is 6 bytes; with GL's default alignment of 4 the second row would be read from the
    // wrong offset.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    // Nearest filtering keeps each quarter a flat colour, so samples near the quarter edges see no
    // blending.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return name;
}

// Window coordinates start at the lower left, the same convention Project uses, so its results can
// be passed straight in.
Pixel PixelAt(int x, int y)
{
    std::uint8_t rgba[4] = {};
    gl::ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

// A quad seen through a camera, and where the picture is taken from, worked
// out by hand: the eye, its right and up axes (it looks along up x right).
struct QuadCase {
    const char* name;
    Vector3 origin, target;
    float roll, fov;
    Vector3 centre, sAxis, tAxis;  // the quad: centre + (2s - 1) sAxis + (2t - 1) tAxis
    std::int32_t push;             // Nadhlad's distance at its end time; 0: no Nadhlad
    Vector3 eye, right, up;

    // s and t from 0 to 1 run across the quad: (0, 0) is centre − sAxis − tAxis, (1, 1) centre +
    // sAxis + tAxis.
    Vector3 At(double s, double t) const
    {
        return Add(centre, Add(Scale(sAxis, 2 * s - 1), Scale(tAxis, 2 * t - 1)));
    }

    // Window coordinates of p: the eye's coordinates through a 4:3
    // perspective of fov x 0.75 degrees, then the viewport.
    std::array<double, 2> Project(const Vector3& p) const
    {
        const Vector3 d = Subtract(p, eye);
        // Depth is the distance along up × right, the looking direction; in the level case a point
        // at the origin seen from (0, −6, 0) gives up × right = z × x = y and depth 6, and lands
        // at column 80, row 60.
        const double depth = Dot(d, Cross(up, right));
        const double f = 1.0 / std::tan(fov * 0.75 * std::numbers::pi / 360.0);
        const double x = f / (4.0 / 3.0) * Dot(d, right) / depth;
        const double y = f * Dot(d, up) / depth;
        return {(x + 1) / 2 * kWidth, (y + 1) / 2 * kHeight};
    }
};

TEST_F(CameraViewTest, AQuadSeenThroughSetCamViewLandsWhereTheCameraPutsIt)
{
    REQUIRE_GL(gl);
    const Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    const Vector3 level{0, -6, 0}, centre{0, 0, 0};
    const QuadCase cases[] = {
        {"level, along +y", level, centre, 0, 60, centre, x, z, 0, level, x, z},
        {"roll +90: the top of the picture shows +x", level, centre, 90, 60, centre, x, z, 0, level, {0, 0, -1}, x},
        {"roll -90", level, centre, -90, 60, centre, x, z, 0, level, z, {-1, 0, 0}},
        {"straight down", {0, 0, 6}, centre, 0, 60, centre, x, y, 0, {0, 0, 6}, x, y},
        {"straight up, fov 40", {0, 0, -6}, centre, 0, 40, centre, x, y, 0, {0, 0, -6}, x, {0, -1, 0}},
        {"tilted down onto a standing quad", {0, -4, 4}, centre, 0, 60, centre, x, z, 0, {0, -4, 4}, x,
         {0, kHalfRoot2, kHalfRoot2}},
        {"oblique, roll 30", {-3, -4, 0}, centre, 30, 60, centre, {0.8f, -0.6f, 0}, z, 0, {-3, -4, 0},
         {0.69282032f, -0.51961524f, -0.5f}, {0.4f, -0.3f, 0.86602540f}},
        {"off centre", {1, -6, 0.5f}, {1, 0, 0.5f}, 0, 60, centre, x, z, 0, {1, -6, 0.5f}, x, z},
        {"pushed 2 back by Nadhlad", level, centre, 0, 60, centre, x, z, 2000, {0, -8, 0}, x, z},
    };
    // Inside each quarter near its corner, and just outside each side.
    const struct Sample {
        double s, t;
        Pixel colour;
    } samples[] = {{0.1, 0.1, kRed},         {0.9, 0.1, kGreen},        {0.1, 0.9, kBlue},
                   {0.9, 0.9, kWhite},       {0.4, 0.4, kRed},          {0.6, 0.6, kWhite},
                   {0.5, -0.12, kBackground}, {0.5, 1.12, kBackground}, {-0.12, 0.5, kBackground},
                   {1.12, 0.5, kBackground}};
    const GLuint texture = QuadrantTexture();
    // Texturing on and the depth test off, so the quad is drawn whatever the depth buffer holds.
    gl::Enable(GL_TEXTURE_2D);
    gl::Disable(GL_DEPTH_TEST);
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        show = NewShow();
        LoadFirstSlot(CameraScene(c.origin, c.target, c.roll, c.fov));
        // Cleared for each case, so the outside samples cannot see the previous case's quad.
        gl::ClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        PoseAndView();
        if (c.push) {
            const std::int32_t push[] = {0, 0, c.push, 0, 100, 0};
            TestParams p{std::span<const std::int32_t>(push)};
            // Time 100 is the end of the 0 to 100 window, so the push is at its full distance.
            ProcContext ctx{*show, 100.0};
            ProcNadhlad(ctx, &p.block);
        }
        // SetCamView put camera and view into the projection matrix; an identity modelview sends
        // scene-unit vertices through that alone.
        gl::MatrixMode(GL_MODELVIEW);
        gl::LoadIdentity();
        gl::Color3f(1, 1, 1);
        gl::Begin(GL_QUADS);
        // Corners in order around the quad, so the four vertices form one quad and not a bow tie.
        for (auto [s, t] : {std::array{0, 0}, std::array{1, 0}, std::array{1, 1}, std::array{0, 1}}) {
            const Vector3 p = c.At(s, t);
            gl::TexCoord2f(static_cast<float>(s), static_cast<float>(t));
            gl::Vertex3f(p.x, p.y, p.z);
        }
        gl::End();
        // Drawing must be complete before pixels are read back.
        gl::Finish();
        for (const Sample& sample : samples) {
            const auto [px, py] = c.Project(c.At(sample.s, sample.t));
            SCOPED_TRACE(testing::Message() << "s " << sample.s << ", t " << sample.t << " at " << px << ", " << py);
            // A sample off the window would read nothing meaningful, so the case stops there.
            ASSERT_TRUE(px >= 0 && px < kWidth && py >= 0 && py < kHeight);
            const Pixel got = PixelAt(static_cast<int>(px), static_cast<int>(py));
            // A tolerance of 3 allows for rounding in colour conversion.
            EXPECT_NEAR(got.r, sample.colour.r, 3);
            EXPECT_NEAR(got.g, sample.colour.g, 3);
            EXPECT_NEAR(got.b, sample.colour.b, 3);
        }
    }
    gl::DeleteTextures(1, &texture);
}

}  // namespace
