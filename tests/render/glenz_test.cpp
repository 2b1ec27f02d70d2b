// Glenz objects drawn into a real GL context over a grey picture and read
// back.
#include "render/glenz.h"

#include "render/render_test_support.h"

namespace {

using namespace render_test;

// Picture value 100 sits well apart from 0 and 255, so blending toward either end is visible.
constexpr int kGrey = 100;  // the picture under the object

class GlenzTest : public RenderTest {
protected:
    // A white square from -1 to 1 (object 0) and the textures the cases
    // draw it with.
    Scene& Stage()
    {
        // Each texture is written from a single RGBA value, so its colour is the same wherever it
        // is sampled.
        WriteTexture("white.tga", {255, 255, 255, 255});
        WriteTexture("black.tga", {0, 0, 0, 255});
        SceneFile file;
        file.materials.push_back(TexturedMaterial("white"));
        // The square is object 0, the default `object` that DrawAt passes. The camera supplies the
        // view used by AtScene.
        file.objects = {MeshObject("square", QuadsMesh({Flat(-1, -1, 1, 1, 0)}, "white")), Camera()};
        return Load(file);
    }
    // The grey picture with its depth at `pictureDepth`, then the glenz call
    // at show time `t` with the clear depth 1.
    void DrawAt(double t, int texture, std::int32_t start, std::int32_t end, bool additive, std::int32_t object = 0,
                       double pictureDepth = 1.0)
    {
        gl::ClearColor(kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f, 1.0f);
        // The picture's depth is set apart from 1 so a later read can tell whether the procedure
        // cleared the depth buffer.
        gl::ClearDepth(pictureDepth);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // This restores clear depth 1, the value the procedure's own clear is expected to leave,
        // as the depth checks assume.
        gl::ClearDepth(1.0);
        // The fields run scene, object, texture, window start, window end, then the additive flag
        // as 0 or 1.
        TestParams p{0, object, texture, start, end, additive ? 1 : 0};
        ProcContext ctx{*show, t};
        ProcSceneRenderObjGlenz(ctx, &p.block);
    }
};

// Opacity is (t − start) / (end − start) clamped to 0..1; for example, 125 in 100..200 gives 25 /
// 100 = 0.25. With start equal to end, a time before start gives 0 and any time from start on
// gives 1.
TEST_F(GlenzTest, OpacityRampsOverTheWindowAndIsClampedOutsideIt)
{
    struct Case {
        double t;
        float start, end;
        float want;
    } cases[] = {
        {100, 100, 200, 0.0f},  {150, 100, 200, 0.5f}, {200, 100, 200, 1.0f}, {250, 100, 200, 1.0f},
        {50, 100, 200, 0.0f},   {125, 100, 200, 0.25f},
        {99.5, 100, 100, 0.0f}, {100, 100, 100, 1.0f}, {500, 100, 100, 1.0f},  // a window of no length is a cut
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GlenzOpacity(c.t, c.start, c.end), c.want) << c.t << " in " << c.start << " to " << c.end;
}

// In alpha mode the result is grey + opacity·(texture − grey), so at 150 it is (100 + 255 + 1) / 2
// = 178. In additive mode it is grey + opacity·texture, capped at 255, so at 125 it is 100 + 64. A
// black texture therefore adds nothing but, once opaque, covers the grey.
TEST_F(GlenzTest, TheObjectIsBlendedOverThePictureAtItsOpacity)
{
    Stage();
    const int white = Texture("white.tga"), black = Texture("black.tga");
    struct Case {
        const char* name;
        double t;
        int texture;
        bool additive;
        int want;
    } cases[] = {
        {"alpha, at T0: invisible", 100, white, false, kGrey},
        {"alpha, mid-window: halfway to white", 150, white, false, (kGrey + 255 + 1) / 2},
        {"alpha, after T1: white", 300, white, false, 255},
        {"alpha, before T0: clamped to invisible", 0, white, false, kGrey},
        {"additive, at T0: nothing added", 100, white, true, kGrey},
        {"additive, a quarter in: a quarter of white added", 125, white, true, kGrey + 64},
        {"additive, after T1: saturated", 300, white, true, 255},
        {"additive, black texture: unchanged", 150, black, true, kGrey},
        {"additive, black texture after T1: unchanged", 300, black, true, kGrey},
        {"alpha, black texture after T1: black", 300, black, false, 0},
    };
    for (const Case& c : cases) {
        DrawAt(c.t, c.texture, 100, 200, c.additive);
        // The tolerance of 2 allows for rounding in the framebuffer's blending.
        ExpectPixel(AtScene(0.0f, 0.0f), {c.want, c.want, c.want}, c.name, 2);
        // Outside the square the picture must be untouched, with no tolerance at all.
        ExpectPixel(AtScene(1.5f, 0.0f), {kGrey, kGrey, kGrey}, std::string(c.name) + ": beside the object", 0);
    }

    // A window of no length: invisible just before it, opaque from it on.
    for (const auto& [t, want] : {std::pair{99.0, kGrey}, std::pair{100.0, 255}, std::pair{150.0, 255}}) {
        DrawAt(t, white, 100, 100, false);
        ExpectPixel(AtScene(0.0f, 0.0f), {want, want, want}, "cut at 100, time " + std::to_string(t), 0);
    }
}

TEST_F(GlenzTest, TheDepthBufferIsClearedEvenWhenTheObjectIsCulled)
{
    Scene& scene = Stage();
    const int white = Texture("white.tga");
    struct Case {
        const char* name;
        float shiftX;  // the object's box moved this far
        int want;
    } cases[] = {
        {"drawn", 0.0f, 255},
        {"culled by the frustum test", 20.0f, kGrey},
    };
    for (const Case& c : cases) {
        // The bounds feed only the culling test and do not move the mesh, so a grey pixel in the
        // shifted case means the frustum test skipped the draw.
        BoundingBox& box = *scene.objects[0].bounds;
        box.minX += c.shiftX;
        box.maxX += c.shiftX;
        DrawAt(300, white, 100, 200, false, 0, 0.25);
        // The box is put back before the next case so each case starts from the loaded bounds.
        box.minX -= c.shiftX;
        box.maxX -= c.shiftX;
        ExpectPixel(AtScene(0.0f, 0.0f), {c.want, c.want, c.want}, c.name, 0);
        float depth = 0.0f;
        gl::ReadPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        // The picture was left at depth 0.25, so reading 1.0 proves the procedure cleared the
        // depth buffer whether it drew or not.
        EXPECT_EQ(depth, 1.0f) << c.name << ": cleared, and nothing written";
        EXPECT_FALSE(gl::IsEnabled(GL_DEPTH_TEST)) << c.name;
        EXPECT_FALSE(gl::IsEnabled(GL_ALPHA_TEST)) << c.name;
        EXPECT_FALSE(gl::IsEnabled(GL_LIGHTING)) << c.name;
        EXPECT_FALSE(gl::IsEnabled(GL_BLEND)) << c.name;
    }
}

TEST_F(GlenzTest, ItStandsWithoutItsRotationPoint)
{
    // A bar with position and rotation tracks and a rotation point of
    // (1, 0, 0): the lit mode draws it shifted by one, the glenz object where
    // the tracks alone put it.
    WriteTexture("white.tga", {255, 255, 255, 255});
    SceneFileMesh bar = QuadsMesh({Flat(-0.3f, -0.3f, 0.3f, 0.3f, 0)}, "white");
    bar.axes = std::array<Vector3, 4>{Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}, FileUnits(0, 0, 0)};
    SceneFile file;
    file.materials.push_back(TexturedMaterial("white"));
    file.objects = {MeshObject("bar", bar), Camera()};
    file.keyframer = true;
    file.segment = std::array<std::int32_t, 2>{0, 100};
    SceneFileNode node = MovingNode("bar", {{0, {-1, 0, 0}}});
    // Both keys hold the same rotation, so the track does not turn the bar during the segment.
    node.rotation = SceneFileTrack{0, {SceneFileKey{0, {}, {0, 0, 0, 1}}, SceneFileKey{100, {}, {0, 0, 0, 1}}}};
    file.nodes = {node};
    SceneObject& object = Load(file).objects[0];
    ASSERT_TRUE(object.positionTrack && object.rotationTrack);
    object.position = Vector3{-1, 0, 0};
    object.rotation = AxisAngle{0, 0, 1, 0};
    // These values are set by hand after loading, so the draw sees a known position, rotation and
    // rotation point, whatever the tracks would give.
    object.rotationPoint = Vector3{1, 0, 0};
    DrawAt(300, Texture("white.tga"), 100, 200, false);
    ExpectPixel(AtScene(-1.0f, 0.0f), {255, 255, 255}, "where the tracks put it", 0);
    // Grey at the origin shows the rotation point did not shift the glenz object.
    ExpectPixel(AtScene(0.0f, 0.0f), {kGrey, kGrey, kGrey}, "where the rotation point would", 0);
}

TEST_F(GlenzTest, NumbersNamingNothingDrawNothingWithALogLineAndStillSetTheState)
{
    Stage();
    const int white = Texture("white.tga");
    struct Case {
        std::int32_t scene, object, texture;
        std::string logged;
    } cases[] = {
        {1, 0, white, "ERROR : SceneRenderObjGlenz: no scene 1 is loaded\n"},
        {0, 1, white, "ERROR : SceneRenderObjGlenz: scene 0 has no object 1\n"},
        {0, -1, white, "ERROR : SceneRenderObjGlenz: scene 0 has no object -1\n"},
        {0, 0, 999, "ERROR : SceneRenderObjGlenz: no texture 999\n"},
    };
    for (const Case& c : cases) {
        // Each case gets its own capture, so its text holds only that call's line.
        LogCapture log;
        // Depth test and lighting are switched on before each call to check that even a failed
        // call switches them off.
        gl::Enable(GL_DEPTH_TEST);
        gl::Enable(GL_LIGHTING);
        gl::ClearColor(kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f, 1.0f);
        gl::ClearDepth(0.25);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl::ClearDepth(1.0);
        TestParams p{c.scene, c.object, c.texture, 100, 200, 0};
        ProcContext ctx{*show, 300};
        ProcSceneRenderObjGlenz(ctx, &p.block);
        EXPECT_EQ(log.Text(), c.logged);
        // Nothing is drawn, yet the depth is still cleared from 0.25 to 1, as the later read
        // shows.
        ExpectPixel(AtScene(0.0f, 0.0f), {kGrey, kGrey, kGrey}, c.logged, 0);
        float depth = 0.0f;
        gl::ReadPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_EQ(depth, 1.0f) << c.logged;
        EXPECT_FALSE(gl::IsEnabled(GL_DEPTH_TEST)) << c.logged;
        EXPECT_FALSE(gl::IsEnabled(GL_LIGHTING)) << c.logged;
    }
}

TEST_F(GlenzTest, TheProcedureIsBoundByName)
{
    RegisterAllProcedures(show->script);
    RegisterRenderProcedures(show->script);
    const int index = FindProcedure(show->script, "SceneRenderObjGlenz");
    ASSERT_GE(index, 0);
    // The cast is safe only because of the assertion above, which rules out a negative index.
    EXPECT_EQ(show->script.procedures[static_cast<std::size_t>(index)].handler, ProcSceneRenderObjGlenz);
}

}  // namespace
