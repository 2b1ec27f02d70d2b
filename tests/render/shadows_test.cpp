// Stencil shadows drawn into a real GL context (8 stencil bits) and read
// back. A floor is the camera's visible set and the casters sit in its
// shadow set, so what the pass darkens is seen without the casters in the
// way.
#include "render/shadows.h"

#include "render/render_test_support.h"

#include <variant>

namespace {

using namespace render_test;

// A closed box, each side counter-clockwise seen from outside.
std::vector<Corners> Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return {Flat(x0, y0, x1, y1, z1),
            {Vector3{x0, y0, z0}, Vector3{x0, y1, z0}, Vector3{x1, y1, z0}, Vector3{x1, y0, z0}},
            {Vector3{x1, y0, z0}, Vector3{x1, y1, z0}, Vector3{x1, y1, z1}, Vector3{x1, y0, z1}},
            {Vector3{x0, y0, z0}, Vector3{x0, y0, z1}, Vector3{x0, y1, z1}, Vector3{x0, y1, z0}},
            {Vector3{x0, y1, z0}, Vector3{x0, y1, z1}, Vector3{x1, y1, z1}, Vector3{x1, y1, z0}},
            {Vector3{x0, y0, z0}, Vector3{x1, y0, z0}, Vector3{x1, y0, z1}, Vector3{x0, y0, z1}}};
}

// Object indices of the scenes below.
constexpr std::int32_t kFloor = 0;
constexpr std::int32_t kCaster = 1;

class ShadowsTest : public RenderTest {
protected:
    // A white floor at height `floorZ` under a light at (0, 0, 2), the
    // casters after it; the camera sees the floor alone. With a shadow set
    // the casters form it, else the casters are flagged.
    Scene& Stage(const std::vector<SceneFileObject>& casters, bool shadowSet = true, float floorZ = 0.0f,
                 Vector3 light = {0, 0, 2})
    {
        WriteTexture("white.tga", {255, 255, 255, 255});
        SceneFile file;
        file.materials.push_back(TexturedMaterial("white"));
        file.objects = {MeshObject("floor", QuadsMesh({Flat(-2, -2, 2, 2, floorZ)}, "white"))};
        file.objects.insert(file.objects.end(), casters.begin(), casters.end());
        file.objects.push_back(Camera());
        file.objects.push_back(Lamp("lamp", light, {1, 1, 1}));
        Scene& scene = Load(file);
        std::vector<std::int32_t> casterIndices;
        for (std::size_t i = 1; i <= casters.size(); ++i) casterIndices.push_back(static_cast<std::int32_t>(i));
        UseSets(scene, casterIndices, shadowSet);
        return scene;
    }
    void UseSets(Scene& scene, const std::vector<std::int32_t>& casters, bool shadowSet)
    {
        show->visibility->sets[0] = VisibilitySet{0, {kFloor}};
        show->visibility->sets[1] = VisibilitySet{0, casters};
        show->visibility->count = 2;
        scene.cameras[0].visibleSet = 0;
        scene.cameras[0].shadowSet = shadowSet ? 1 : -1;
        for (SceneObject& object : scene.objects) object.castsShadow = 0;
        if (!shadowSet)
            for (std::int32_t i : casters) scene.objects[static_cast<std::size_t>(i)].castsShadow = 1;
    }
    // A frame as a script draws it: Clear, then SceneRender.
    void DrawFrame(bool shadows)
    {
        ProcContext ctx{*show};
        ProcClear(ctx, nullptr);
        TestParams p{0, 0, shadows ? 1 : 0, 0};
        ProcSceneRender(ctx, &p.block);
    }
    // LookFromAbove with the floor at depth 20 / 21 instead of 0.5: behind
    // the flagged branch's darkening quad (depth 0.9), which keeps the depth
    // test.
    static void LookFromAboveDeep()
    {
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::Ortho(-2.0, 2.0, -2.0, 2.0, -20.0, 1.0);
        gl::MatrixMode(GL_MODELVIEW);
    }
    static int StencilAt(float x, float y)
    {
        GLubyte value = 0;
        gl::ReadPixels(static_cast<int>(16.0f * (x + 2.0f)), static_cast<int>(16.0f * (y + 2.0f)), 1, 1,
                     GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &value);
        return value;
    }
};

// The floor points the box's shadow covers (the light (0, 0, 2) throws the
// top's edges at 0.25 from height 1.5 out to 1.0 on the floor), those it
// does not, and right under the box, where the view looks through the
// uncapped volume. All within the letterbox band (y from -1.5 to 1.5).
const std::pair<float, float> kShadowed[] = {{0.6f, 0.0f}, {-0.7f, 0.3f}, {0.0f, -0.8f}, {0.5f, 0.5f}};
const std::pair<float, float> kLit[] = {{1.4f, 0.0f}, {-1.5f, 1.2f}, {0.0f, 1.3f}, {0.0f, 0.0f}};

TEST_F(ShadowsTest, ACasterDarkensTheFloorWhereItsShadowFallsByItsBranchsAlpha)
{
    struct Case {
        const char* name;
        bool shadowSet;
        bool deep;    // the floor behind the darkening quad's depth
        double kept;  // the share of the lit floor left in the shadow
    } cases[] = {
        {"shadow set: black at 0.6", true, false, 0.4},
        {"shadow set, deep floor", true, true, 0.4},
        {"flagged casters: black at 0.4", false, true, 0.6},
        {"flagged casters: the quad's depth test hides it in front of the floor", false, false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show = NewShow();
        if (c.deep)
            LookFromAboveDeep();
        else
            LookFromAbove();
        Stage({MeshObject("box", QuadsMesh(Box(-0.25f, -0.25f, 1.25f, 0.25f, 0.25f, 1.5f), "white"))}, c.shadowSet);
        DrawFrame(false);
        std::vector<Pixel> lit;
        for (const auto& [x, y] : kShadowed) lit.push_back(AtScene(x, y));
        for (const auto& [x, y] : kLit) lit.push_back(AtScene(x, y));
        ASSERT_GT(lit[0].r, 100) << "the floor is lit";

        DrawFrame(true);
        std::size_t i = 0;
        for (const auto& [x, y] : kShadowed) {
            const int want = static_cast<int>(std::lround(lit[i++].r * c.kept));
            ExpectPixel(AtScene(x, y), {want, want, want}, "shadowed " + std::to_string(x) + ", " + std::to_string(y), 2);
            EXPECT_EQ(StencilAt(x, y), 1);
        }
        for (const auto& [x, y] : kLit) {
            ExpectPixel(AtScene(x, y), lit[i++], "lit " + std::to_string(x) + ", " + std::to_string(y), 1);
            EXPECT_EQ(StencilAt(x, y), 0);
        }
    }
}

TEST_F(ShadowsTest, TheShadowSwitchIsTheLowByteOfItsCell)
{
    // A byte parameter: the low byte of the cell decides, so 256 and a float
    // 1.0 (0x3F800000) draw no shadows while 257 and -1 do.
    struct Case {
        const char* name;
        std::variant<std::int32_t, float> shadows;
        bool drawn;
    } cases[] = {
        {"1", 1, true},           {"0", 0, false},     {"256", 256, false}, {"float 1.0", 1.0f, false},
        {"257", 257, true},       {"-1", -1, true},    {"0x100000", 0x100000, false},
    };
    Stage({MeshObject("box", QuadsMesh(Box(-0.25f, -0.25f, 1.25f, 0.25f, 0.25f, 1.5f), "white"))});
    DrawFrame(false);
    const Pixel lit = AtScene(0.6f, 0.0f);
    const Pixel beside = AtScene(1.4f, 0.0f);
    ASSERT_GT(lit.r, 100) << "the floor is lit";
    const int shadowed = static_cast<int>(std::lround(lit.r * 0.4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcContext ctx{*show};
        ProcClear(ctx, nullptr);
        TestParams p = std::holds_alternative<float>(c.shadows)
                           ? TestParams{0, 0, std::get<float>(c.shadows), 0}
                           : TestParams{0, 0, std::get<std::int32_t>(c.shadows), 0};
        ProcSceneRender(ctx, &p.block);
        const int want = c.drawn ? shadowed : lit.r;
        ExpectPixel(AtScene(0.6f, 0.0f), {want, want, want}, "in the box's shadow", 2);
        ExpectPixel(AtScene(1.4f, 0.0f), beside, "outside it", 1);
    }
}

TEST_F(ShadowsTest, SilhouetteEdgesAreTheSidesBetweenFacingAndOtherFaces)
{
    const std::vector<Corners> box = Box(-0.25f, -0.25f, 1.25f, 0.25f, 0.25f, 1.5f);
    const Corners triangleQuad = Flat(-0.25f, -0.25f, 0.25f, 0.25f, 1.5f);
    Scene& scene = Stage({MeshObject("box", QuadsMesh(box, "white")), MeshObject("square", QuadsMesh({triangleQuad}, "white"))});
    struct Case {
        const char* name;
        std::int32_t object;
        Vector3 light;
        int edges;
    } cases[] = {
        {"box, light above: the top's four sides", kCaster, {0, 0, 5}, 4},
        {"box, light below: the bottom's four sides", kCaster, {0, 0, -5}, 4},
        {"box, light above and to one side: top and one side", kCaster, {-5, 0, 5}, 6},
        {"box, light off a corner: a hexagon", kCaster, {-5, -5, 5}, 6},
        {"box, light off a vertex diagonal", kCaster, {5, 5, 5}, 6},
        {"open square facing the light: its outline", 2, {0, 0, 5}, 4},
        {"open square turned away: nothing", 2, {0, 0, -5}, 0},
    };
    for (const Case& c : cases) {
        const SceneObject& object = scene.objects[static_cast<std::size_t>(c.object)];
        MarkFacing(object, c.light);
        EXPECT_EQ(DrawShadowVolume(object, c.light), c.edges) << c.name;
    }
}

TEST_F(ShadowsTest, ASingleTriangleFacingTheLightExtrudesAllThreeSides)
{
    SceneFileMesh triangle = QuadsMesh({Flat(-0.25f, -0.25f, 0.25f, 0.25f, 1.5f)}, "white");
    triangle.faces.pop_back();
    triangle.groups[0].faces.pop_back();
    Scene& scene = Stage({MeshObject("triangle", triangle)});
    const SceneObject& object = scene.objects[kCaster];
    ASSERT_EQ(object.faces.size(), 1u);
    MarkFacing(object, {0, 0, 2});
    EXPECT_EQ(DrawShadowVolume(object, {0, 0, 2}), 3);

    // The triangle (-0.25, -0.25), (0.25, -0.25), (0.25, 0.25) throws its
    // shadow onto the floor four times as large: the lower right half of
    // the square from -1 to 1.
    DrawFrame(true);
    const Pixel lit = AtScene(-0.6f, 0.6f);
    EXPECT_LT(AtScene(0.6f, -0.6f).r, lit.r * 0.5) << "in the triangle's shadow";
    EXPECT_LT(AtScene(0.8f, 0.0f).r, lit.r * 0.5) << "in the triangle's shadow";
    EXPECT_GT(lit.r, 100) << "across its long side";
}

TEST_F(ShadowsTest, ACasterTurnedAwayFromTheLightCastsNothing)
{
    // A square facing down under a light above: no face faces the light.
    SceneFileMesh down = QuadsMesh({Flat(-0.25f, -0.25f, 0.25f, 0.25f, 1.5f)}, "white");
    for (SceneFileFace& face : down.faces) std::swap(face.b, face.c);
    Scene& scene = Stage({MeshObject("down", down)});
    DrawFrame(false);
    const Pixel lit = AtScene(0.6f, 0.0f);
    DrawFrame(true);
    for (const MeshFace& face : scene.objects[kCaster].faces) EXPECT_EQ(face.lit, 0);
    ExpectPixel(AtScene(0.6f, 0.0f), lit, "where a facing square would shade", 0);
    EXPECT_EQ(StencilAt(0.6f, 0.0f), 0);
}

TEST_F(ShadowsTest, OverlappingVolumesDarkenOnce)
{
    // The same box twice and a second box beside it: their volumes overlap
    // around (0.6, 0.1).
    Scene& scene = Stage({MeshObject("box", QuadsMesh(Box(-0.25f, -0.25f, 1.25f, 0.25f, 0.25f, 1.5f), "white")),
                          MeshObject("beside", QuadsMesh(Box(-0.25f, 0.0f, 1.25f, 0.25f, 0.5f, 1.5f), "white"))});
    DrawFrame(false);
    const Pixel lit = AtScene(0.6f, 0.1f);
    UseSets(scene, {1, 1, 2}, true);
    DrawFrame(true);
    EXPECT_EQ(StencilAt(0.6f, 0.1f), 3);
    const int want = static_cast<int>(std::lround(lit.r * 0.4));
    ExpectPixel(AtScene(0.6f, 0.1f), {want, want, want}, "three volumes");
    ExpectPixel(AtScene(0.6f, -0.6f), {want, want, want}, "the box's alone");
}

TEST_F(ShadowsTest, FloorsBeyondTheVolumesReachAreNotDarkened)
{
    // The light 0.5 above a square of half-size 0.25 throws its edges
    // steeply: its geometric shadow on a floor 6.5 below covers the floor
    // out to 3.5, but the walls end 5.0 from the edges, at about 2.5 from
    // the middle. Outside them the count stays zero. (An ortho view of -4
    // to 4 shows both.)
    struct Case {
        float floorZ;
        float x;
        bool shadowed;
    } cases[] = {
        {0.0f, 0.7f, true},    // the near floor, within reach
        {-5.0f, 3.0f, false},  // the far floor, in the geometric shadow but beyond the walls
        {-5.0f, 3.6f, false},  // outside the geometric shadow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("floor at " + std::to_string(c.floorZ) + ", x " + std::to_string(c.x));
        show = NewShow();
        WriteTexture("white.tga", {255, 255, 255, 255});
        SceneFile file;
        file.materials.push_back(TexturedMaterial("white"));
        file.objects = {MeshObject("floor", QuadsMesh({Flat(-4, -4, 4, 4, c.floorZ)}, "white")),
                        MeshObject("square", QuadsMesh({Flat(-0.25f, -0.25f, 0.25f, 0.25f, 1.5f)}, "white")), Camera(),
                        Lamp("lamp", {0, 0, 2}, {1, 1, 1})};
        Scene& scene = Load(file);
        UseSets(scene, {kCaster}, true);
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::Ortho(-4.0, 4.0, -4.0, 4.0, -20.0, 20.0);
        gl::MatrixMode(GL_MODELVIEW);
        const int px = static_cast<int>(8.0f * (c.x + 4.0f));
        DrawFrame(false);
        const Pixel lit = At(px, 32);
        DrawFrame(true);
        const Pixel got = At(px, 32);
        if (c.shadowed)
            EXPECT_LT(got.r, lit.r * 0.5);
        else
            ExpectPixel(got, lit, "not darkened", 0);
    }
}

TEST_F(ShadowsTest, WithoutAShadowSetOnlyPixelsAlreadyCountedAreDarkened)
{
    // No object is flagged: the darkening quad meets only the stencil the
    // frame already holds, here 1 in the left half.
    Scene& scene = Stage({MeshObject("box", QuadsMesh(Box(-0.25f, -0.25f, 1.25f, 0.25f, 0.25f, 1.5f), "white"))}, false);
    scene.objects[kCaster].castsShadow = 0;
    LookFromAboveDeep();
    DrawFrame(false);
    const Pixel lit = AtScene(-1.0f, 1.0f);
    GLint scissor[4];
    gl::GetIntegerv(GL_SCISSOR_BOX, scissor);
    ProcContext ctx{*show};
    ProcClear(ctx, nullptr);
    gl::Scissor(0, 0, kSize / 2, kSize);
    gl::ClearStencil(1);
    gl::Clear(GL_STENCIL_BUFFER_BIT);
    gl::ClearStencil(0);
    gl::Scissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    TestParams p{0, 0, 1, 0};
    ProcSceneRender(ctx, &p.block);
    const int want = static_cast<int>(std::lround(lit.r * 0.6));
    ExpectPixel(AtScene(-1.0f, 1.0f), {want, want, want}, "left half, stencil 1");
    ExpectPixel(AtScene(0.6f, 0.0f), lit, "right half, where the unflagged box would shade", 1);
}

TEST_F(ShadowsTest, ACasterWithAPositionTrackGetsTheLightInItsOwnCoordinates)
{
    // The box is stored far off at x 10 (its origin there) and its position
    // track brings it over the middle: its shadow falls as the unmoved box's.
    SceneFileMesh box = QuadsMesh(Box(9.75f, -0.25f, 1.25f, 10.25f, 0.25f, 1.5f), "white");
    box.axes = std::array<Vector3, 4>{Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}, FileUnits(10, 0, 1.375f)};
    SceneFile file;
    Scene& scene = [&]() -> Scene& {
        WriteTexture("white.tga", {255, 255, 255, 255});
        file.materials.push_back(TexturedMaterial("white"));
        file.objects = {MeshObject("floor", QuadsMesh({Flat(-2, -2, 2, 2, 0)}, "white")), MeshObject("box", box), Camera(),
                        Lamp("lamp", {0, 0, 2}, {1, 1, 1})};
        file.keyframer = true;
        file.segment = std::array<std::int32_t, 2>{0, 100};
        file.nodes = {MovingNode("box", {{0, {0, 0, 1.375f}}})};
        return Load(file);
    }();
    UseSets(scene, {kCaster}, true);
    PoseLightsAndObjects(scene, 0.0f);
    const SceneObject& object = scene.objects[kCaster];
    ASSERT_TRUE(object.positionTrack);
    const Vector3 inObject = LightToObject(object, {0, 0, 2});
    EXPECT_NEAR(inObject.x, 10.0f, 1e-4);
    EXPECT_NEAR(inObject.z, 2.0f, 1e-4);

    DrawFrame(false);
    std::vector<Pixel> lit;
    for (const auto& [x, y] : kShadowed) lit.push_back(AtScene(x, y));
    DrawFrame(true);
    std::size_t i = 0;
    for (const auto& [x, y] : kShadowed) {
        const int want = static_cast<int>(std::lround(lit[i++].r * 0.4));
        ExpectPixel(AtScene(x, y), {want, want, want}, "shadowed " + std::to_string(x) + ", " + std::to_string(y));
    }
}

TEST_F(ShadowsTest, TheLightInCasterCoordinatesUndoesTheCasterPlacement)
{
    // A caster with position and rotation tracks and an orthonormal local
    // system: placing LightToObject's answer as the caster is placed gives
    // the world light back. Its rotation point plays no part in either.
    WriteTexture("white.tga", {255, 255, 255, 255});
    SceneFileMesh box = QuadsMesh(Box(-0.25f, -0.25f, 1.25f, 0.25f, 0.25f, 1.5f), "white");
    SceneFile file;
    file.materials.push_back(TexturedMaterial("white"));
    file.objects = {MeshObject("box", box), Camera(), Lamp("lamp", {0, 0, 2}, {1, 1, 1})};
    file.keyframer = true;
    file.segment = std::array<std::int32_t, 2>{0, 100};
    SceneFileNode node = MovingNode("box", {{0, {0, 0, 0}}});
    node.rotation = SceneFileTrack{0, {SceneFileKey{0, {}, {0, 0, 0, 1}}, SceneFileKey{100, {}, {1, 0, 0, 1}}}};
    file.nodes = {node};
    SceneObject& object = Load(file).objects[0];
    ASSERT_TRUE(object.positionTrack && object.rotationTrack);

    struct Case {
        Vector3 position, origin;
        AxisAngle rotation;
        std::array<Vector3, 3> axes;
        Vector3 light;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 1, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 2, 3}},
        {{1, -2, 0.5f}, {0.3f, 0, 1}, {0, 0, 1, 90}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 2}},
        {{-1, 0, 2}, {0, 0.5f, 0}, {0.6f, 0, 0.8f, 37}, {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}, {2, -1, 4}},
        {{0.5f, 0.5f, 0.5f}, {1, 1, 1}, {0, 1, 0, -120}, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {-3, 0, 1}},
    };
    for (const Case& c : cases) {
        object.SetLocalSystem(c.axes[0], c.axes[1], c.axes[2], c.origin);
        object.position = c.position;
        object.rotation = c.rotation;
        object.rotationPoint = Vector3{5, 5, 5};
        const Vector3 inObject = LightToObject(object, c.light);
        gl::MatrixMode(GL_MODELVIEW);
        gl::LoadIdentity();
        ASSERT_TRUE(PlaceObject(object, 1.0f, false));
        Matrix4 placement;
        gl::GetFloatv(GL_MODELVIEW_MATRIX, placement.m);
        gl::PopMatrix();
        float x = inObject.x, y = inObject.y, z = inObject.z, w = 1.0f;
        Transform(placement, x, y, z, w);
        EXPECT_NEAR(x, c.light.x, 1e-4) << c.rotation.degrees;
        EXPECT_NEAR(y, c.light.y, 1e-4) << c.rotation.degrees;
        EXPECT_NEAR(z, c.light.z, 1e-4) << c.rotation.degrees;
    }
}

TEST_F(ShadowsTest, ThePassLeavesTheGLStateAsItFoundItExceptTheMatrixMode)
{
    for (bool shadowSet : {true, false}) {
        SCOPED_TRACE(shadowSet ? "shadow set" : "flagged casters");
        show = NewShow();
        Stage({MeshObject("box", QuadsMesh(Box(-0.25f, -0.25f, 1.25f, 0.25f, 0.25f, 1.5f), "white"))}, shadowSet);
        LookFromAboveDeep();
        gl::BlendFunc(GL_ONE, GL_ONE);
        GLfloat projection[16], after[16], colour[4], colourAfter[4];
        gl::GetFloatv(GL_PROJECTION_MATRIX, projection);
        DrawFrame(false);
        gl::GetFloatv(GL_CURRENT_COLOR, colour);
        DrawFrame(true);
        EXPECT_LT(AtScene(0.6f, 0.0f).r, 150) << "the pass ran";

        EXPECT_FALSE(gl::IsEnabled(GL_STENCIL_TEST));
        EXPECT_FALSE(gl::IsEnabled(GL_BLEND));
        for (GLenum on : {GL_DEPTH_TEST, GL_ALPHA_TEST, GL_LIGHTING, GL_TEXTURE_2D, GL_CULL_FACE, GL_SCISSOR_TEST})
            EXPECT_TRUE(gl::IsEnabled(on)) << on;
        GLint value = 0;
        const std::pair<GLenum, GLint> values[] = {
            {GL_DEPTH_FUNC, GL_LESS},        {GL_FRONT_FACE, GL_CCW},     {GL_CULL_FACE_MODE, GL_BACK},
            {GL_STENCIL_FUNC, GL_ALWAYS},    {GL_STENCIL_FAIL, GL_KEEP},  {GL_STENCIL_PASS_DEPTH_PASS, GL_KEEP},
            {GL_BLEND_SRC, GL_ONE},          {GL_BLEND_DST, GL_ONE},      {GL_MATRIX_MODE, GL_MODELVIEW},
            {GL_ALPHA_TEST_FUNC, GL_EQUAL},
        };
        for (const auto& [name, want] : values) {
            gl::GetIntegerv(name, &value);
            EXPECT_EQ(value, want) << name;
        }
        GLboolean masks[4] = {};
        gl::GetBooleanv(GL_COLOR_WRITEMASK, masks);
        for (GLboolean mask : masks) EXPECT_TRUE(mask);
        gl::GetBooleanv(GL_DEPTH_WRITEMASK, masks);
        EXPECT_TRUE(masks[0]);
        gl::GetFloatv(GL_CURRENT_COLOR, colourAfter);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(colourAfter[k], colour[k]) << "the darkening colour does not stay";
        gl::GetFloatv(GL_PROJECTION_MATRIX, after);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(after[k], projection[k]) << k;
    }
}

TEST_F(ShadowsTest, NoOmniLightMeansNoPassAndOneLogLine)
{
    WriteTexture("white.tga", {255, 255, 255, 255});
    SceneFile file;
    file.materials.push_back(TexturedMaterial("white"));
    file.objects = {MeshObject("floor", QuadsMesh({Flat(-2, -2, 2, 2, 0)}, "white")),
                    MeshObject("box", QuadsMesh(Box(-0.25f, -0.25f, 1.25f, 0.25f, 0.25f, 1.5f), "white")), Camera()};
    Scene& scene = Load(file);
    UseSets(scene, {kCaster}, true);
    LogCapture log;
    DrawFrame(false);
    const Pixel plain = AtScene(0.6f, 0.0f);
    for (int frame = 0; frame < 3; ++frame) DrawFrame(true);
    ExpectPixel(AtScene(0.6f, 0.0f), plain, "nothing darkened", 0);
    EXPECT_EQ(StencilAt(0.6f, 0.0f), 0);
    const std::string line = "WARNING : scene scene0.3ds: no omni light casts its shadows\n";
    const std::string text = log.Text();
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line)) << "logged more than once";
}

TEST_F(ShadowsTest, CastersWithoutMappingCoordinatesCastNothing)
{
    SceneFileMesh bare = QuadsMesh(Box(-0.25f, -0.25f, 1.25f, 0.25f, 0.25f, 1.5f), "white");
    bare.texCoords.reset();
    Stage({MeshObject("bare", bare)});
    DrawFrame(false);
    const Pixel lit = AtScene(0.6f, 0.0f);
    DrawFrame(true);
    ExpectPixel(AtScene(0.6f, 0.0f), lit, "not darkened", 0);
}

}  // namespace
