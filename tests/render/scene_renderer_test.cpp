// The scene renderer drawn into a real GL context and read back. Scenes are
// written with the 3DS writer into a temporary show folder with their TGA
// textures and loaded as a script would load them; the GL state is the
// window's start-up state.
#include "render/scene_renderer.h"

#include "render/render_test_support.h"

namespace {

using namespace render_test;

using SceneRendererTest = RenderTest;

// Draws one textured quad covering scene x and y from -1 to 1 (pixels 16 to 48) in the light-map
// mode and changes every face's lightmap and flat colour between draws. The expected colour is the
// texture times the lightmap, channel by channel: base red 200 x grey 128/255 ≈ 100, base blue 40
// x warm 64/255 ≈ 10. Without a lightmap it is the texture times the face colour: 200 x 0.5 = 100,
// 40 x 0.25 = 10.
TEST_F(SceneRendererTest, LightMapModeShowsTextureTimesLightmapOrFaceColour)
{
    WriteTexture("base.tga", {200, 100, 40, 255});
    WriteTexture("grey.tga", {128, 128, 128, 255});
    WriteTexture("warm.tga", {255, 128, 64, 255});
    SceneFile file;
    file.materials.push_back(TexturedMaterial("base"));
    file.objects = {MeshObject("quad", QuadsMesh({Flat(-1, -1, 1, 1, 0)}, "base")), Camera()};
    // The scene goes into slot 0 of the fixture's show, which Draw renders by default.
    Scene& scene = Load(file);

    struct Case {
        const char* name;
        std::optional<std::string> lightMap;
        Vector3 faceColour;
        Pixel want;
    } cases[] = {
        {"a grey lightmap halves the texture", "grey.tga", {1, 1, 1}, {100, 50, 20}},
        {"a coloured lightmap scales each channel", "warm.tga", {1, 1, 1}, {200, 50, 10}},
        {"a lightmapped face ignores its flat colour", "grey.tga", {0.25f, 0.25f, 0.25f}, {100, 50, 20}},
        {"without a lightmap: texture times face colour", std::nullopt, {0.5f, 1, 0.25f}, {100, 100, 10}},
        {"without a lightmap, white face", std::nullopt, {1, 1, 1}, {200, 100, 40}},
    };
    for (const Case& c : cases) {
        for (MeshFace& face : scene.objects[0].faces) {
            // A lightMap of -1 means the face has none, so its flat colour takes the lightmap's
            // place.
            face.lightMap = c.lightMap ? Texture(*c.lightMap) : -1;
            face.colour = c.faceColour;
        }
        // The light-map mode clears the frame itself, so every case starts from black and scene x
        // 1.5 (pixel 56, beyond the quad's right edge at pixel 48) stays black.
        Draw(Mode::LightMap);
        ExpectPixel(AtScene(0.0f, 0.0f), c.want, c.name);
        ExpectPixel(AtScene(-0.7f, 0.6f), c.want, c.name);
        ExpectPixel(AtScene(1.5f, 0.0f), {0, 0, 0}, std::string(c.name) + ": outside the quad");
    }
}

// The mode draws runs of faces that share their textures at once; faces
// drawn later still cover earlier ones at equal depth, also where a later
// face shares its lightmap with one before a face of another.
TEST_F(SceneRendererTest, LightMapModeKeepsTheFacesInOrderAtEqualDepth)
{
    WriteTexture("base.tga", {200, 100, 40, 255});
    WriteTexture("grey.tga", {128, 128, 128, 255});
    WriteTexture("warm.tga", {255, 128, 64, 255});
    SceneFile file;
    file.materials.push_back(TexturedMaterial("base"));
    // Four quads at one depth: the whole square, its right half, its top half and its top-left
    // quarter. Quadrant (0.5, 0.5) is covered by quads 0, 1 and 2, quadrant (-0.5, 0.5) by quads
    // 0, 2 and 3, and the last quad covering a point must be the one that shows.
    const std::vector<Corners> quads = {Flat(-1, -1, 1, 1, 0), Flat(0, -1, 1, 1, 0), Flat(-1, 0, 1, 1, 0),
                                        Flat(-1, 0, 0, 1, 0)};
    file.objects = {MeshObject("quads", QuadsMesh(quads, "base")), Camera()};
    Scene& scene = Load(file);
    // Texture returns each image's index in the texture table, which is the value
    // MeshFace::lightMap holds.
    const int grey = Texture("grey.tga"), warm = Texture("warm.tga");
    // Per quad: grey, the flat colour, grey again, warm.
    const int lightMaps[] = {grey, -1, grey, warm};
    std::vector<MeshFace>& faces = scene.objects[0].faces;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        // QuadsMesh gives each quad two faces, so face f belongs to quad f / 2. Quads 0 and 2
        // share grey with quad 1 between them. Drawing 0 and 2 together ahead of 1 would leave the
        // flat colour showing in the top-right quadrant.
        faces[f].lightMap = lightMaps[f / 2];
        faces[f].colour = {0.5f, 1.0f, 0.25f};
    }
    Draw(Mode::LightMap);
    ExpectPixel(AtScene(-0.5f, -0.5f), {100, 50, 20}, "first quad, grey");
    ExpectPixel(AtScene(0.5f, -0.5f), {100, 100, 10}, "second quad, flat colour");
    ExpectPixel(AtScene(0.5f, 0.5f), {100, 50, 20}, "third quad, grey over the second");
    ExpectPixel(AtScene(-0.5f, 0.5f), {200, 50, 10}, "fourth quad, warm over the first and third");

    // The same faces with their lightmaps changed after a draw.
    for (MeshFace& face : faces) face.lightMap = -1;
    // Faces 6 and 7 are quad 3's two triangles, so now only the top-left quarter has a lightmap.
    // The second draw must follow these changed faces.
    faces[6].lightMap = faces[7].lightMap = grey;
    Draw(Mode::LightMap);
    ExpectPixel(AtScene(0.5f, 0.5f), {100, 100, 10}, "third quad, now flat");
    ExpectPixel(AtScene(-0.5f, 0.5f), {100, 50, 20}, "fourth quad, now grey");
}

TEST_F(SceneRendererTest, LightmapScaleMapsCoordinatesAboutTheirCentre)
{
    // Two columns of texels, centred on u = 0.25 (40) and u = 0.75 (240):
    // where the scaled coordinate falls is read off the brightness.
    WriteTexture("white.tga", {255, 255, 255, 255});
    // A 2 x 2 image with column 0 at 40 and column 1 at 240. Sampling at u 0.25 or 0.75 reads one
    // column alone, and u 0.5 lands between them, (40 + 240) / 2 = 140.
    WriteTexture("ramp.tga", 2, 2, [](int x, int) {
        const std::uint8_t v = x == 0 ? 40 : 240;
        return Rgba{v, v, v, 255};
    });
    SceneFile file;
    // A white base texture multiplies by one, so the pixel shows the lightmap's value unchanged.
    file.materials.push_back(TexturedMaterial("white"));
    file.objects = {MeshObject("quad", QuadsMesh({Flat(-1, -1, 1, 1, 0)}, "white")), Camera()};
    Scene& scene = Load(file);
    const int ramp = Texture("ramp.tga");

    struct Case {
        std::int32_t scale;  // thousandths
        float u;             // every corner's lightmap u
        int want;
    } cases[] = {
        {1000, 0.25f, 40}, {1000, 0.75f, 240},
        {500, 1.0f, 240},  // 1.0 becomes 0.75
        {500, 0.0f, 40},   // 0.0 becomes 0.25
        {500, 0.5f, 140},  // the centre stays: halfway between the texels
        {2000, 0.375f, 40}, {2000, 0.625f, 240},
    };
    for (const Case& c : cases) {
        for (MeshFace& face : scene.objects[0].faces) {
            face.lightMap = ramp;
            // Every corner gets the same coordinate, so the whole quad samples one point of the
            // lightmap, at v 0.5 between its two rows.
            for (auto& corner : face.lightMapUV) corner[0] = c.u, corner[1] = 0.5f;
        }
        // The scale reaches ProcSceneRenderLightMap as its fifth parameter, in thousandths.
        Draw(Mode::LightMap, c.scale);
        const std::string where = "scale " + std::to_string(c.scale) + ", u " + std::to_string(c.u);
        ExpectPixel(AtScene(0.0f, 0.0f), {c.want, c.want, c.want}, where);
    }
}

// An object whose origin lies at the rule's height is drawn by the light-map mode at half its
// turn, 45 degrees instead of 90. In these cases 12.0, 12.087299 and 12.18 count as at the height,
// while 11.98, 12.2 and 0 do not. The lit mode draws the full turn even at 12.087299.
TEST_F(SceneRendererTest, LightMapModesTurnAnObjectAtTheRuleHeightByHalf)
{
    WriteTexture("white.tga", {255, 255, 255, 255});
    struct Case {
        float originZ;
        Mode mode;
        bool half;
    } cases[] = {
        {12.087299f, Mode::LightMap, true},
        {12.0f, Mode::LightMap, true},
        {12.18f, Mode::LightMap, true},
        {12.2f, Mode::LightMap, false},
        {11.98f, Mode::LightMap, false},
        {0.0f, Mode::LightMap, false},
        {12.087299f, Mode::Lit, false},  // the rule is the light-map modes' alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ModeName(c.mode)) + " at z " + std::to_string(c.originZ));
        // A fresh show for each case, so every load lands in slot 0 and no scene of an earlier
        // case remains.
        show = NewShow();
        // A bar from its origin along +x, turned 90 degrees about z by its
        // rotation track: -90 degrees on screen puts it along -y, -45
        // along (1, -1).
        SceneFileMesh bar = QuadsMesh({Flat(0, -0.15f, 1.2f, 0.15f, c.originZ)}, "white");
        // The fourth row is the mesh origin in file units, so the loaded origin.z is originZ again
        // after the loader's division by 50, as the check below confirms.
        bar.axes = std::array<Vector3, 4>{Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1},
                                          FileUnits(0, 0, c.originZ)};
        SceneFile file;
        file.materials.push_back(TexturedMaterial("white"));
        file.objects = {MeshObject("bar", bar), Camera(), Lamp("sun", {0, 0, 1000}, {1, 1, 1})};
        file.keyframer = true;
        file.segment = std::array<std::int32_t, 2>{0, 100};
        // One position key holding the bar where its vertices already lie; it gives the object the
        // position track asserted below.
        SceneFileNode node = MovingNode("bar", {{0, {0, 0, c.originZ}}});
        // (The loader keeps a rotation track only with two keys or more.)
        node.rotation = SceneFileTrack{0, {SceneFileKey{0, {}, {std::numbers::pi_v<float> / 2, 0, 0, 1}},
                                           SceneFileKey{100, {}, {0, 0, 0, 1}}}};
        file.nodes = {node};
        SceneObject& object = Load(file).objects[0];
        ASSERT_TRUE(object.positionTrack && object.rotationTrack);
        EXPECT_NEAR(object.origin.z, c.originZ, 1e-5);
        // The pose is set directly instead of being sampled from the tracks: at the origin, turned
        // 90 degrees about z.
        object.position = object.origin;
        object.rotation = AxisAngle{0, 0, 1, 90};

        Draw(c.mode);
        // Sample points 0.9 along the full turn, (0, -0.9), and along the half turn, about (0.64,
        // -0.64). Only the one the case expects may be lit.
        const Pixel full = AtScene(0.0f, -0.9f);
        const Pixel half = AtScene(0.9f * std::numbers::sqrt2_v<float> / 2, -0.9f * std::numbers::sqrt2_v<float> / 2);
        const Pixel& drawn = c.half ? half : full;
        const Pixel& empty = c.half ? full : half;
        EXPECT_GT(drawn.r, 200);
        EXPECT_EQ(empty.r, 0);
        ExpectPixel(AtScene(0.9f, 0.0f), {0, 0, 0}, "the unturned place is empty");
    }
}

// With no set, every object is drawn in file order. A set draws only its listed objects, in the
// listed order, so with {2, 0} object 0 shows in the middle under the light-map mode and object 2
// under the lit mode.
TEST_F(SceneRendererTest, VisibleSetDrawsOnlyItsObjectsInItsOrder)
{
    // Three objects of three colours share one square in the middle and each
    // has a square of its own. The lit mode's depth test (GL_LESS) keeps the
    // first object drawn on the shared square, the light-map mode's
    // (GL_LEQUAL) the last.
    const Corners shared = Flat(-0.5f, -0.5f, 0.5f, 0.5f, 0);
    // Each object's own square lies apart from the shared one and from the others, so it shows
    // whether that object was drawn at all, whatever the order.
    const std::array<Corners, 3> own = {Flat(-1.7f, -1.3f, -1.1f, -0.7f, 0), Flat(1.1f, -1.3f, 1.7f, -0.7f, 0),
                                        Flat(-0.3f, 0.8f, 0.3f, 1.4f, 0)};
    const std::array<std::pair<float, float>, 3> ownCentre = {{{-1.4f, -1.0f}, {1.4f, -1.0f}, {0.0f, 1.1f}}};
    const std::array<Pixel, 3> colours = {Pixel{200, 0, 0}, Pixel{0, 200, 0}, Pixel{0, 0, 200}};
    SceneFile file;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "colour" + std::to_string(i);
        WriteTexture(name + ".tga", {std::uint8_t(colours[i].r), std::uint8_t(colours[i].g), std::uint8_t(colours[i].b), 255});
        file.materials.push_back(TexturedMaterial(name));
        file.objects.push_back(MeshObject("object" + std::to_string(i), QuadsMesh({shared, own[i]}, name)));
    }
    file.objects.push_back(Camera());
    // The lamp straight overhead saturates the lit mode: 0.8 diffuse + 0.2 of its ambient + 0.04
    // model ambient is more than 1, so lit colours equal the texture's.
    file.objects.push_back(Lamp("sun", {0, 0, 1000}, {1, 1, 1}));
    Scene& scene = Load(file);

    using Items = std::vector<std::int32_t>;
    struct Case {
        std::optional<Items> set;
        Mode mode;
        int middle;  // the object seen in the middle, -1 for none
        std::array<bool, 3> drawn;
    } cases[] = {
        {std::nullopt, Mode::LightMap, 2, {true, true, true}},
        {std::nullopt, Mode::Lit, 0, {true, true, true}},
        {Items{2, 0}, Mode::LightMap, 0, {true, false, true}},
        {Items{2, 0}, Mode::Lit, 2, {true, false, true}},
        {Items{0, 2}, Mode::LightMap, 2, {true, false, true}},
        {Items{0, 2}, Mode::Lit, 0, {true, false, true}},
        {Items{1}, Mode::LightMap, 1, {false, true, false}},
        {Items{1}, Mode::Lit, 1, {false, true, false}},
        {Items{9, 1, -1}, Mode::LightMap, 1, {false, true, false}},  // entries naming no object are passed over
        {Items{}, Mode::Lit, -1, {false, false, false}},
    };
    for (const Case& c : cases) {
        std::string name = ModeName(c.mode);
        *show->visibility = VisibilitySets{};
        scene.cameras[0].visibleSet = -1;
        if (c.set) {
            name += ", set " + ::testing::PrintToString(*c.set);
            // Set 0 holds the case's object indices in draw order. With count 1 it is the only
            // made set, and the camera is pointed at it.
            show->visibility->sets[0] = VisibilitySet{0, *c.set};
            show->visibility->count = 1;
            scene.cameras[0].visibleSet = 0;
        }
        Draw(c.mode);
        ExpectPixel(AtScene(0.0f, 0.0f), c.middle < 0 ? Pixel{0, 0, 0} : colours[c.middle], name + ": middle");
        for (int i = 0; i < 3; ++i)
            ExpectPixel(AtScene(ownCentre[i].first, ownCentre[i].second), c.drawn[i] ? colours[i] : Pixel{0, 0, 0},
                        name + ": object " + std::to_string(i));
    }
}

TEST_F(SceneRendererTest, TransparentObjectsAreBlendedAfterTheOpaqueOnesWithoutDepthWrites)
{
    // The glass (transparency above 50) comes first in the file and lies
    // nearer the viewer, over half of the wall.
    WriteTexture("glass.tga", {0, 0, 200, 255});
    WriteTexture("wall.tga", {200, 0, 0, 255});
    SceneFile file;
    file.materials = {TexturedMaterial("glass", 60), TexturedMaterial("wall")};
    file.objects = {MeshObject("glass", QuadsMesh({Flat(-0.5f, -0.5f, 1.5f, 0.5f, 1)}, "glass")),
                    MeshObject("wall", QuadsMesh({Flat(-1.5f, -0.5f, 0.5f, 0.5f, 0)}, "wall")), Camera(),
                    Lamp("sun", {0, 0, 1000}, {1, 1, 1})};
    Scene& scene = Load(file);
    // Only object 0, the glass, goes to the transparent pass, although it comes first in the file.
    ASSERT_EQ(scene.transparentObjects, std::vector<std::int32_t>{0});

    struct Case {
        Mode mode;
        GLenum source, destination;  // the blend function an earlier procedure left
        Pixel overlap, glassAlone;
    } cases[] = {
        {Mode::LightMap, GL_ONE, GL_ONE, {200, 0, 200}, {0, 0, 200}},
        {Mode::Lit, GL_ONE, GL_ONE, {200, 0, 200}, {0, 0, 200}},
        {Mode::LightMap, GL_ZERO, GL_ONE, {200, 0, 0}, {0, 0, 0}},
        {Mode::Lit, GL_ZERO, GL_ONE, {200, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(ModeName(c.mode)) + (c.source == GL_ONE ? ", adding" : ", keeping the frame");
        // The modes blend with whatever function was left set. GL_ONE, GL_ONE adds the glass to
        // the wall: 200,0,0 + 0,0,200 = 200,0,200. GL_ZERO, GL_ONE keeps the frame as it was, so
        // the glass alone stays black.
        gl::BlendFunc(c.source, c.destination);
        Draw(c.mode);
        ExpectPixel(AtScene(0.0f, 0.0f), c.overlap, name + ": overlap");
        ExpectPixel(AtScene(1.0f, 0.0f), c.glassAlone, name + ": glass alone");
        ExpectPixel(AtScene(-1.0f, 0.0f), {200, 0, 0}, name + ": wall alone");
        // The glass wrote no depth: the overlap keeps the wall's (z 0 is the
        // middle of the depth range), the glass alone the cleared 1.
        float depth[2] = {};
        // Pixel (32, 32) is scene (0, 0), where the glass lies over the wall. Pixel (48, 32) is
        // scene (1, 0), where there is glass alone.
        gl::ReadPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth[0]);
        gl::ReadPixels(48, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth[1]);
        EXPECT_NEAR(depth[0], 0.5f, 1e-3) << name;
        EXPECT_EQ(depth[1], 1.0f) << name;
        // After the transparent pass, in either mode, blending is off again, face culling is on
        // and depth writes are back on.
        EXPECT_FALSE(gl::IsEnabled(GL_BLEND)) << name;
        EXPECT_TRUE(gl::IsEnabled(GL_CULL_FACE)) << name;
        GLboolean depthWrites = GL_FALSE;
        gl::GetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites) << name;
    }
}

// The mover's keys run from x -1 at frame 0 to x 1 at frame 100. The lamp's keys run from x 0 to x
// 2 (file 100 / 50) at height 1. Posing at frame 100 first shows that the flight mode poses the
// scene at frame 0 itself and leaves that pose in the scene.
TEST_F(SceneRendererTest, FlightModeShowsTheFrameZeroPoseUnderItsFixedProjection)
{
    WriteTexture("white.tga", {255, 255, 255, 255});
    SceneFileMesh quad = QuadsMesh({Flat(-0.5f, -0.5f, 0.5f, 0.5f, -5)}, "white");
    // The origin row sits at the quad's centre, so a position key places the quad's centre.
    quad.axes = std::array<Vector3, 4>{Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}, FileUnits(0, 0, -5)};
    SceneFile file;
    file.materials.push_back(TexturedMaterial("white"));
    file.objects = {MeshObject("mover", quad), Camera(), Lamp("lamp", {0, 0, 0}, {1, 1, 1})};
    file.keyframer = true;
    file.segment = std::array<std::int32_t, 2>{0, 100};
    SceneFileNode lamp{SceneFileNodeKind::Light, "lamp", {}, SceneFileTrack{}, {}, {}, {}, {}, {}};
    // Lamp keys in file units: (0, 0, 50) is scene (0, 0, 1) at frame 0.
    lamp.position->keys = {SceneFileKey{0, {}, {0, 0, 50, 0}}, SceneFileKey{100, {}, {100, 0, 50, 0}}};
    file.nodes = {MovingNode("mover", {{0, {-1, 0, -5}}, {100, {1, 0, -5}}}), lamp};
    Scene& scene = Load(file);

    struct Case {
        const char* name;
        Matrix4 flightA;
        float seenX;  // where the frame-0 pose shows on screen
    } cases[] = {
        {"identity flight projections", {}, -1.0f},
        {"a mirroring first flight projection", {}, 1.0f},
    };
    cases[0].flightA.Identity();
    cases[1].flightA.Identity();
    // m[0] = -1 mirrors x, so the frame-0 pose at x -1 is seen where x 1 would be. The mode's
    // projection entry 0 changes sign with it.
    cases[1].flightA.m[0] = -1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show->render->flightProjectionA = c.flightA;
        PoseLightsAndObjects(scene, 100.0f);
        ASSERT_FLOAT_EQ(scene.objects[0].position.x, 1.0f);
        // A grey clear colour and the test's orthographic view before each draw: the flight mode
        // must clear to black, leave black with alpha 1 as the clear colour, and replace the
        // projection with its own.
        gl::ClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        LookFromAbove();

        Draw(Mode::Flight);
        EXPECT_FLOAT_EQ(scene.objects[0].position.x, -1.0f);
        EXPECT_FLOAT_EQ(scene.lights[0].position.x, 0.0f);
        EXPECT_FLOAT_EQ(scene.lights[0].position.z, 1.0f);
        // For x -1 at depth 5: f = 1 / tan(22.5 degrees) ≈ 2.414, ndcX = -1 x 2.414 / (4/3) / 5 ≈
        // -0.362, so pixel x = (1 - 0.362) x 32 ≈ 20, at row 32.
        ExpectPixel(AtFlight(c.seenX, 0, -5), {255, 255, 255}, "the frame-0 pose");
        ExpectPixel(AtFlight(-c.seenX, 0, -5), {0, 0, 0}, "the other side, cleared to black");
        GLfloat clear[4] = {};
        gl::GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_EQ(clear[0], 0.0f);
        EXPECT_EQ(clear[3], 1.0f);

        // The expected matrix is the usual perspective one for a 45-degree view, aspect 4/3, near
        // 0.1 and far 100, stored column-major, so entry 11 is -1 and entry 15 is 0.
        const double f = 1.0 / std::tan(std::numbers::pi / 8.0);
        const double near = 0.1f, far = 100.0;
        GLfloat projection[16];
        gl::GetFloatv(GL_PROJECTION_MATRIX, projection);
        EXPECT_NEAR(projection[0], c.flightA.m[0] * f * 3.0 / 4.0, 1e-5);
        EXPECT_NEAR(projection[5], f, 1e-5);
        EXPECT_NEAR(projection[10], (far + near) / (near - far), 1e-5);
        EXPECT_NEAR(projection[11], -1.0, 1e-6);
        EXPECT_NEAR(projection[14], 2.0 * far * near / (near - far), 1e-5);
        EXPECT_EQ(projection[15], 0.0f);
    }
}

// In these two cases the square facing the light shows 0.72 x 255 ≈ 184 and the other 0.24 x 255 ≈
// 61, within a tolerance of 4.
TEST_F(SceneRendererTest, LitModeLightsAFaceTurnedToTheLightBrighterThanOneTurnedAway)
{
    // Two squares tilted apart: normals (-0.6, 0, 0.8) and (0.6, 0, 0.8). A
    // white light far to one side meets one at cos = 0.6, the other from
    // behind. With GL's default material: 0.8 diffuse x 0.6 + 0.2 x the
    // light's ambient (its colour) + 0.2 x the model's 0.2 ambient = 0.72 for
    // the lit one, 0.24 for the other.
    WriteTexture("white.tga", {255, 255, 255, 255});
    auto tilted = [](float x0, float x1, float slope) {
        // z is zero at x -1 for the rising left square and at x 1 for the falling right one, so
        // each crosses z 0 at its sample point. A slope of 0.75 gives normals (∓0.75, 0, 1) / 1.25
        // = (∓0.6, 0, 0.8).
        auto z = [slope](float x) { return slope * (x - (slope > 0 ? -1.0f : 1.0f)); };
        return Corners{Vector3{x0, -0.8f, z(x0)}, Vector3{x1, -0.8f, z(x1)}, Vector3{x1, 0.8f, z(x1)},
                       Vector3{x0, 0.8f, z(x0)}};
    };
    struct Case {
        const char* name;
        float lightX;
        int left, right;
    } cases[] = {
        {"light on the left", -1000.0f, 184, 61},
        {"light on the right", 1000.0f, 61, 184},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh show for each case, so the scene loads into slot 0, the scene Draw renders by
        // default.
        show = NewShow();
        SceneFile file;
        file.materials.push_back(TexturedMaterial("white"));
        file.objects = {MeshObject("left", QuadsMesh({tilted(-1.6f, -0.4f, 0.75f)}, "white")),
                        MeshObject("right", QuadsMesh({tilted(0.4f, 1.6f, -0.75f)}, "white")), Camera(),
                        Lamp("lamp", {c.lightX, 0, 0}, {1, 1, 1})};
        Load(file);
        Draw(Mode::Lit);
        ExpectPixel(AtScene(-1.0f, 0.0f), {c.left, c.left, c.left}, "left square", 4);
        ExpectPixel(AtScene(1.0f, 0.0f), {c.right, c.right, c.right}, "right square", 4);
    }
}

// If red lights 3 and 4 of the first scene stay enabled, the red channel gains about 2 x (0.8 +
// 0.2) more and saturates at 255. Green and blue stay at 0.34 x 255 ≈ 87.
TEST_F(SceneRendererTest, LightsOfAnEarlierSceneWithMoreLightsStayEnabled)
{
    // Scene 0: five lights, 3 and 4 red. Scene 1: three dim grey lights
    // (each 0.8 x 0.1 + 0.2 x 0.1) over a white square: 0.34 in all, grey
    // 87, unless the red lights are still on.
    WriteTexture("white.tga", {255, 255, 255, 255});
    SceneFile five;
    for (int i = 0; i < 5; ++i)
        five.objects.push_back(Lamp("five" + std::to_string(i), {0, 0, 1000.0f + i}, i < 3 ? Vector3{0, 1, 0} : Vector3{1, 0, 0}));
    five.objects.push_back(Camera());
    SceneFile three;
    three.materials.push_back(TexturedMaterial("white"));
    three.objects = {MeshObject("square", QuadsMesh({Flat(-1, -1, 1, 1, 0)}, "white")), Camera()};
    for (int i = 0; i < 3; ++i)
        three.objects.push_back(Lamp("three" + std::to_string(i), {0, 0, 500.0f + i}, {0.1f, 0.1f, 0.1f}));
    // Scene 0 holds only lamps and a camera. Scene 1 holds the square, drawn as scene 1 below.
    const Scene& first = Load(five);
    const Scene& second = Load(three);

    struct Case {
        const char* name;
        bool fiveFirst;
        Pixel want;
    } cases[] = {
        {"alone", false, {87, 87, 87}},
        {"after the five-light scene", true, {255, 87, 87}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All eight GL lights are switched off first, so a case sees only the lights its own draws
        // enabled.
        for (GLenum light = GL_LIGHT0; light < GL_LIGHT0 + 8; ++light) gl::Disable(light);
        if (c.fiveFirst) Draw(Mode::Lit, 1000, 0);
        Draw(Mode::Lit, 1000, 1);
        ExpectPixel(AtScene(0.0f, 0.0f), c.want, "the square", 4);
        for (int i = 0; i < 8; ++i) {
            // Lights 0 to 2 come from scene 1. Lights 3 and 4 remain from scene 0 only when it was
            // drawn first. Lights 5 to 7 are never enabled.
            const bool fromSecond = i < 3, fromFirst = c.fiveFirst && !fromSecond && i < 5;
            EXPECT_EQ(gl::IsEnabled(GL_LIGHT0 + i) != 0, fromSecond || fromFirst) << "light " << i;
            if (!fromSecond && !fromFirst) continue;
            const OmniLight& light = fromSecond ? second.lights[i] : first.lights[i];
            GLfloat diffuse[4], ambient[4], position[4];
            gl::GetLightfv(GL_LIGHT0 + i, GL_DIFFUSE, diffuse);
            gl::GetLightfv(GL_LIGHT0 + i, GL_AMBIENT, ambient);
            gl::GetLightfv(GL_LIGHT0 + i, GL_POSITION, position);
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(diffuse[k], light.diffuse[k]) << "light " << i;
                EXPECT_EQ(ambient[k], light.ambient[k]) << "light " << i;
            }
            // The stored z must equal the light's own z, and w 1 marks a positional light.
            EXPECT_EQ(position[2], light.position.z) << "light " << i;
            EXPECT_EQ(position[3], 1.0f) << "light " << i;
        }
    }
}

// Ten lamps whose red diffuse is 0.1 x i. GL has eight lights, so lamps 0 to 7 fill GL_LIGHT0 to
// GL_LIGHT7 and lamps 8 and 9 are left out.
TEST_F(SceneRendererTest, LightsEightAndNineAreLeftOutWithOneLogLine)
{
    LogCapture log;
    SceneFile file;
    for (int i = 0; i < 10; ++i)
        file.objects.push_back(Lamp("lamp" + std::to_string(i), {float(i), 0, 10}, {0.1f * i, 0, 0}));
    file.objects.push_back(Camera());
    const Scene& scene = Load(file);
    ASSERT_EQ(scene.lights.size(), 10u);
    // Three draws of the same scene check that the warning is written once for the scene and not
    // once per draw.
    for (int frame = 0; frame < 3; ++frame) Draw(Mode::Lit);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(gl::IsEnabled(GL_LIGHT0 + i)) << i;
        GLfloat diffuse[4];
        gl::GetLightfv(GL_LIGHT0 + i, GL_DIFFUSE, diffuse);
        EXPECT_EQ(diffuse[0], scene.lights[i].diffuse[0]) << i;
    }
    const std::string text = log.Text();
    // scene0.3ds is the name Load gives the first scene written into the show folder.
    const std::string line = "WARNING : scene scene0.3ds: omni lights 8 to 9 do not light it, GL has 8 lights\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line)) << "logged more than once";
}

// The centre quad keeps its faces but loses its texture-coordinate list. Two rounds over all three
// modes check that it is never drawn and that the warning appears once.
TEST_F(SceneRendererTest, ObjectsWithoutMappingCoordinatesAreNotDrawnInAnyMode)
{
    LogCapture log;
    WriteTexture("red.tga", {200, 0, 0, 255});
    SceneFileMesh bare = QuadsMesh({Flat(-0.5f, -0.5f, 0.5f, 0.5f, -5)}, "red");
    bare.texCoords.reset();
    SceneFile file;
    file.materials.push_back(TexturedMaterial("red"));
    file.objects = {MeshObject("bare", bare), MeshObject("mapped", QuadsMesh({Flat(0.8f, -0.4f, 1.6f, 0.4f, -5)}, "red")),
                    Camera(), Lamp("sun", {0, 0, 1000}, {1, 1, 1})};
    Load(file);
    for (int round = 0; round < 2; ++round) {
        for (Mode mode : {Mode::Lit, Mode::LightMap, Mode::Flight}) {
            SCOPED_TRACE(ModeName(mode));
            // Restores the orthographic view on every pass, because the flight mode replaces the
            // projection with its own.
            LookFromAbove();
            Draw(mode);
            const bool flight = mode == Mode::Flight;
            // Under the flight projection, (0, 0, -5) falls at the screen centre and (1.2, 0, -5)
            // at about pixel x 45.
            ExpectPixel(flight ? AtFlight(0, 0, -5) : AtScene(0, 0), {0, 0, 0}, "the unmapped object");
            ExpectPixel(flight ? AtFlight(1.2f, 0, -5) : AtScene(1.2f, 0), {200, 0, 0}, "the mapped object");
        }
    }
    const std::string text = log.Text();
    const std::string line = "WARNING : scene scene0.3ds: objects without mapping coordinates are not drawn: 1 of 2\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line)) << "logged more than once";
}

TEST_F(SceneRendererTest, EachObjectIsDrawnOnlyWhenItsPlacedBoxPassesTheFrustumTest)
{
    // "boxed" lies in view but its box is moved out of it: not drawn.
    // "placed" is stored out of view and its position track brings it in:
    // its box is tested under the placement, so it is drawn.
    WriteTexture("red.tga", {200, 0, 0, 255});
    SceneFileMesh placed = QuadsMesh({Flat(9.5f, -0.5f, 10.5f, 0.5f, -5)}, "red");
    placed.axes = std::array<Vector3, 4>{Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}, FileUnits(10, 0, -5)};
    SceneFile file;
    file.materials.push_back(TexturedMaterial("red"));
    file.objects = {MeshObject("boxed", QuadsMesh({Flat(-1.5f, -0.5f, -0.5f, 0.5f, -5)}, "red")),
                    MeshObject("placed", placed), Camera(), Lamp("sun", {0, 0, 1000}, {1, 1, 1})};
    file.keyframer = true;
    file.segment = std::array<std::int32_t, 2>{0, 100};
    file.nodes = {MovingNode("placed", {{0, {1, 0, -5}}})};
    Scene& scene = Load(file);
    BoundingBox& box = *scene.objects[0].bounds;
    // Moving the stored box 20 along x puts it beyond the view's x limit of 2, while the mesh
    // itself stays in view.
    box.minX += 20.0f;
    box.maxX += 20.0f;
    // Posing at frame 0 moves "placed" from its stored x 10 to x 1 through its single position
    // key.
    PoseLightsAndObjects(scene, 0.0f);

    for (Mode mode : {Mode::Lit, Mode::LightMap, Mode::Flight}) {
        SCOPED_TRACE(ModeName(mode));
        LookFromAbove();
        Draw(mode);
        const bool flight = mode == Mode::Flight;
        ExpectPixel(flight ? AtFlight(-1, 0, -5) : AtScene(-1, 0), {0, 0, 0}, "boxed");
        ExpectPixel(flight ? AtFlight(1, 0, -5) : AtScene(1, 0), {200, 0, 0}, "placed");
    }
}

TEST_F(SceneRendererTest, NumbersNamingNothingDrawNothingWithALogLine)
{
    WriteTexture("red.tga", {200, 0, 0, 255});
    SceneFile file;
    file.materials.push_back(TexturedMaterial("red"));
    file.objects = {MeshObject("quad", QuadsMesh({Flat(-1, -1, 1, 1, 0)}, "red")), Camera()};
    Scene& scene = Load(file);

    struct Case {
        const char* name;
        ProcHandler procedure;
        std::vector<std::int32_t> params;
        std::string logged;
    } cases[] = {
        {"SceneRender", ProcSceneRender, {1, 0, 0, 0}, "ERROR : SceneRender: no scene 1 is loaded\n"},
        {"SceneRender", ProcSceneRender, {0, 0, 0, 1}, "ERROR : SceneRender: scene 0 has no camera 1\n"},
        {"SceneRender", ProcSceneRender, {0, 0, 0, -1}, "ERROR : SceneRender: scene 0 has no camera -1\n"},
        {"SceneRenderLightMap", ProcSceneRenderLightMap, {-1, 0, 0, 0, 1000},
         "ERROR : SceneRenderLightMap: no scene -1 is loaded\n"},
        {"SceneRenderLightMap", ProcSceneRenderLightMap, {0, 0, 0, 10, 1000},
         "ERROR : SceneRenderLightMap: scene 0 has no camera 10\n"},
        {"SceneFlightLightMap", ProcSceneFlightLightMap, {20, 0, 0}, "ERROR : SceneFlightLightMap: no scene 20 is loaded\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + ::testing::PrintToString(c.params));
        LogCapture log;
        // A 0.5 grey clear reads back as 127 or 128, within a tolerance of 1. The procedure must
        // neither clear nor draw.
        gl::ClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The parameter block holds exactly the case's integers. For these procedures the first is
        // the scene and, for the first two, the fourth is the camera and the light-map procedure's
        // fifth is the scale.
        TestParams p{std::span<const std::int32_t>(c.params)};
        ProcContext ctx{*show};
        c.procedure(ctx, &p.block);
        ExpectPixel(At(32, 32), {128, 128, 128}, "the frame is untouched", 1);
        EXPECT_EQ(log.Text(), c.logged);
    }

    // A camera whose visible set was never made draws nothing either.
    LogCapture log;
    // visibleSet 7 names a set that was never made. The modes still clear to black, but draw none
    // of the red quad.
    scene.cameras[0].visibleSet = 7;
    for (Mode mode : {Mode::Lit, Mode::LightMap}) {
        Draw(mode);
        ExpectPixel(At(32, 32), {0, 0, 0}, ModeName(mode));
    }
    EXPECT_NE(log.Text().find("ERROR : camera cam draws visibility set 7, which is not made\n"), std::string::npos)
        << log.Text();
}

TEST_F(SceneRendererTest, LightMapModesNeedTheMultitextureEntryPoints)
{
    if (DefaultTestGLProfile() == TestGLProfile::Es) GTEST_SKIP() << "the es backend always has multitexturing";
    SceneFile file;
    file.objects = {Camera()};
    Load(file);
    // Shutting GL down removes the multitexture entry points. Both light-map procedures then write
    // one error each and leave the frame's grey as it was.
    gl::Shutdown();
    LogCapture log;
    gl::ClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    Draw(Mode::LightMap);
    Draw(Mode::Flight);
    ExpectPixel(At(32, 32), {128, 128, 128}, "the frame is untouched", 1);
    EXPECT_EQ(log.Text(),
              "ERROR : SceneRenderLightMap: no multitexture entry points (no GL window)\n"
              "ERROR : SceneFlightLightMap: no multitexture entry points (no GL window)\n");
}

TEST_F(SceneRendererTest, EachProcedureLeavesTheGLStateTheNextOneExpects)
{
    WriteTexture("white.tga", {255, 255, 255, 255});
    WriteTexture("grey.tga", {128, 128, 128, 255});
    SceneFile file;
    file.materials.push_back(TexturedMaterial("white"));
    file.objects = {MeshObject("quad", QuadsMesh({Flat(-1, -1, 1, 1, -5)}, "white")), Camera(),
                    Lamp("sun", {0, 0, 1000}, {1, 1, 1})};
    Scene& scene = Load(file);
    for (MeshFace& face : scene.objects[0].faces) face.lightMap = Texture("grey.tga");

    struct Expected {
        GLenum capability;
        bool on;
    };
    struct Case {
        Mode mode;
        GLint depthFunction;
        std::vector<Expected> capabilities;
    } cases[] = {
        {Mode::Lit, GL_LESS, {{GL_LIGHTING, true}, {GL_LIGHT0, true}, {GL_TEXTURE_2D, true}, {GL_CULL_FACE, true}}},
        {Mode::LightMap, GL_LEQUAL, {{GL_LIGHTING, false}, {GL_TEXTURE_2D, false}, {GL_CULL_FACE, true}}},
        {Mode::Flight, GL_LEQUAL, {{GL_LIGHTING, false}, {GL_TEXTURE_2D, false}, {GL_CULL_FACE, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.mode));
        LookFromAbove();
        // Blending is switched on before every draw to check that each mode switches it off again.
        gl::Enable(GL_BLEND);
        Draw(c.mode);
        EXPECT_GT(At(32, 32).r, 100) << "the quad is drawn";
        for (const Expected& e : c.capabilities) EXPECT_EQ(gl::IsEnabled(e.capability) != 0, e.on) << e.capability;
        // Depth test on, no blending, both units' 2D texturing as the mode
        // left it, unit 0 active; the start-up alpha test and scissor kept.
        EXPECT_TRUE(gl::IsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(gl::IsEnabled(GL_BLEND));
        EXPECT_TRUE(gl::IsEnabled(GL_ALPHA_TEST));
        EXPECT_TRUE(gl::IsEnabled(GL_SCISSOR_TEST));
        GLint value = 0;
        gl::GetIntegerv(GL_DEPTH_FUNC, &value);
        EXPECT_EQ(value, c.depthFunction);
        gl::GetIntegerv(GL_ALPHA_TEST_FUNC, &value);
        EXPECT_EQ(value, GL_EQUAL);
        gl::GetIntegerv(GL_MATRIX_MODE, &value);
        EXPECT_EQ(value, GL_MODELVIEW);
        gl::GetIntegerv(GL_SHADE_MODEL, &value);
        EXPECT_EQ(value, GL_SMOOTH);
        gl::GetIntegerv(GL_ACTIVE_TEXTURE_ARB, &value);
        EXPECT_EQ(value, GL_TEXTURE0_ARB);
        gl::GetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
        EXPECT_EQ(value, GL_MODULATE);
        // Unit 1 is selected only to read its state. Unit 0 is made active again below, so the
        // next case starts as the active-texture check expects.
        gl::ActiveTextureARB(GL_TEXTURE1_ARB);
        EXPECT_FALSE(gl::IsEnabled(GL_TEXTURE_2D));
        // Unit 1's environment mode is checked only after the light-map modes, which leave it at
        // GL_REPLACE.
        if (c.mode != Mode::Lit) {
            gl::GetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
            EXPECT_EQ(value, GL_REPLACE);
        }
        gl::ActiveTextureARB(GL_TEXTURE0_ARB);
    }
}

TEST_F(SceneRendererTest, TheProceduresAreBoundByName)
{
    // Registers the general procedures, then the render ones. Each of the three names must then
    // resolve through FindProcedure to its own handler.
    RegisterAllProcedures(show->script);
    RegisterRenderProcedures(show->script);
    const std::pair<const char*, ProcHandler> bound[] = {{"SceneRender", ProcSceneRender},
                                                          {"SceneRenderLightMap", ProcSceneRenderLightMap},
                                                          {"SceneFlightLightMap", ProcSceneFlightLightMap}};
    for (const auto& [name, handler] : bound) {
        const int index = FindProcedure(show->script, name);
        ASSERT_GE(index, 0) << name;
        EXPECT_EQ(show->script.procedures[static_cast<std::size_t>(index)].handler, handler) << name;
    }
}

}  // namespace
