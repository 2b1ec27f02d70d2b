// The lightmap baker called directly: the light of each texel against
// Lambert's law and the falloffs, shadows where the rays put them, the
// ambient alone without lights, the sizes of faces' rectangles and their
// gutters, and the shelf packer.
#include "bake_scenes.h"

#include "bake/atlas_packer.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

namespace {

using namespace bake_test;

std::string Where(const FaceTexel& texel)
{
    return "texel (" + std::to_string(texel.x) + ", " + std::to_string(texel.y) + ") at (" +
           std::to_string(texel.point.x) + ", " + std::to_string(texel.point.y) + ", " +
           std::to_string(texel.point.z) + ")";
}

void ExpectTexel(const FaceTexel& texel, const std::array<int, 3>& want, const std::string& what, int tolerance = 1)
{
    for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(texel.rgb[std::size_t(c)], want[std::size_t(c)], tolerance)
            << what << ", " << Where(texel) << ", channel " << c;
}

TEST(LightMapBaker, APlaneUnderALightFollowsLambertsCosineAndTheFalloff)
{
    const Vector3 light{0.3f, -0.2f, 2.0f}, colour{0.8f, 0.5f, 0.25f};
    const std::array<std::uint8_t, 3> ambientBytes{26, 26, 51};  // (0.1, 0.1, 0.2)
    const Vector3 ambient{26 / 255.0f, 26 / 255.0f, 51 / 255.0f};
    struct Case {
        const char* name;
        Falloff falloff;
        double distance;
        Vector3 colour;
        bool facingDown = false;
        bool moved = false;  // a position track lifts the plane by 0.5 at frame 0
    } cases[] = {
        {"no falloff", Falloff::None, 10, colour},
        {"linear falloff", Falloff::Linear, 3.5, colour},
        {"inverse-square falloff", Falloff::InverseSquare, 1.5, colour},
        {"a light too bright for the lightmap is clamped", Falloff::None, 10, {3.0f, 1.5f, 0.6f}},
        {"a plane facing away gets the ambient alone", Falloff::None, 10, colour, true},
        {"a plane posed at frame 0 is lit where it stands", Falloff::InverseSquare, 1.5, colour, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFile file;
        file.ambientBytes = ambientBytes;
        file.objects = {MeshObject("plane", Floor(-2, -2, 2, 2, 0, 3, c.facingDown)), Lamp("lamp", light, c.colour)};
        if (c.moved) {
            file.keyframer = true;
            file.segment = std::array<std::int32_t, 2>{0, 100};
            SceneFileNode node{SceneFileNodeKind::Object, "plane", Vector3{}, SceneFileTrack{}, {}, {}, {}, {}, {}};
            for (std::int32_t frame : {0, 100}) {
                const Vector3 p = FileUnits(Vector3{0, 0, frame == 0 ? 0.5f : 1.5f});
                node.position->keys.push_back(SceneFileKey{frame, {}, {p.x, p.y, p.z, 0}});
            }
            file.nodes = {node};
        }
        std::unique_ptr<Scene> scene = LoadScene(file);
        BakeSettings settings;
        settings.falloff = c.falloff;
        settings.falloffDistance = c.distance;
        settings.threads = 2;
        const BakedScene baked = BakeLightMaps(*scene, settings);
        ASSERT_EQ(baked.faces.size(), 18u);

        const Vector3 normal{0, 0, c.facingDown ? -1.0f : 1.0f};
        std::size_t checked = 0;
        for (const BakedFace& face : baked.faces) {
            if (c.moved) {
                EXPECT_FLOAT_EQ(PlacedCorners(*scene, face.object, face.face)[0].z, 0.5f);
            }
            for (const FaceTexel& texel : TexelsOnFace(*scene, baked, face)) {
                ExpectTexel(texel, ExpectedLight(texel.point, normal, ambient, light, c.colour, settings), c.name);
                ++checked;
            }
        }
        // Each of the 18 faces has about 21 x 11 texels, half of them on the face.
        EXPECT_GT(checked, 18u * 100u);
    }
}

TEST(LightMapBaker, ShadowsEndWhereTheRaysPastTheCasterMeetTheFloor)
{
    // The light 4 above the floor, a box with its top at height 2 and sides
    // of 1: rays past the top's edges meet the floor at |x| or |y| = 1.
    const Vector3 light{0, 0, 4}, colour{0.9f, 0.9f, 0.9f}, ambient{0, 0, 0};
    struct Case {
        const char* name;
        int samples;
        float radius;
        bool casterMapped;
        double umbra, lit;  // reaches within which nothing and beyond which all of the light is seen
    } cases[] = {
        {"hard shadows", 1, 0.0f, true, 0.99, 1.01},
        // Samples on the sphere of 0.5 round the light cast the top's edge
        // from 0.5 to about 1.55 out.
        {"soft shadows", 16, 0.5f, true, 0.45, 1.6},
        {"a caster without mapping coordinates is not drawn and casts nothing", 1, 0.0f, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFileMesh box = Box({-0.5f, -0.5f, 1.5f}, {0.5f, 0.5f, 2.0f});
        if (!c.casterMapped) {
            box.texCoords.reset();
            box.groups.clear();
        }
        SceneFile file;
        file.objects = {MeshObject("floor", Floor(-2, -2, 2, 2, 0, 4)), MeshObject("box", box),
                        Lamp("lamp", light, colour)};
        std::unique_ptr<Scene> scene = LoadScene(file);
        BakeSettings settings;
        settings.samples = c.samples;
        settings.lightRadius = c.radius;
        const BakedScene baked = BakeLightMaps(*scene, settings);
        ASSERT_EQ(baked.faces.size(), c.casterMapped ? 44u : 32u);

        int umbra = 0, penumbra = 0, lit = 0;
        for (const BakedFace& face : baked.faces) {
            if (face.object != 0) continue;
            for (const FaceTexel& texel : TexelsOnFace(*scene, baked, face)) {
                const double reach = std::max(std::fabs(texel.point.x), std::fabs(texel.point.y));
                const auto full = ExpectedLight(texel.point, {0, 0, 1}, ambient, light, colour, settings);
                if (reach > c.lit) {
                    ExpectTexel(texel, full, "lit");
                    ++lit;
                } else if (reach < c.umbra) {
                    ExpectTexel(texel, {0, 0, 0}, "in the shadow");
                    ++umbra;
                } else if (c.samples > 1 && reach > 0.97 && reach < 1.03) {
                    // About half the light's sphere is seen at the hard shadow's edge.
                    EXPECT_GT(texel.rgb[0], full[0] * 0.15) << Where(texel);
                    EXPECT_LT(texel.rgb[0], full[0] * 0.85) << Where(texel);
                    ++penumbra;
                }
            }
        }
        EXPECT_GT(lit, 500);
        if (c.casterMapped) {
            EXPECT_GT(umbra, 50);
        }
        if (c.samples > 1) {
            EXPECT_GT(penumbra, 20);
        }
    }
}

TEST(LightMapBaker, WithoutLightsEveryTexelIsTheAmbientColour)
{
    struct Case {
        const char* name;
        std::optional<std::array<std::uint8_t, 3>> ambient;
    } cases[] = {{"an ambient colour", std::array<std::uint8_t, 3>{51, 102, 153}}, {"no ambient chunk", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFile file;
        file.ambientBytes = c.ambient;
        file.objects = {MeshObject("floor", Floor(-2, -2, 2, 2, 0, 2)),
                        MeshObject("box", Box({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}))};
        std::unique_ptr<Scene> scene = LoadScene(file);
        const BakedScene baked = BakeLightMaps(*scene, BakeSettings{});
        ASSERT_EQ(baked.faces.size(), 8u + 12u);
        const std::array<int, 3> want = c.ambient ? std::array<int, 3>{51, 102, 153} : std::array<int, 3>{0, 0, 0};
        for (const BakedFace& face : baked.faces) {
            // The whole rectangle with its gutter.
            const std::array<int, 4> r = FaceRectangle(baked, face);
            for (int y = r[1] - 2; y < r[3] + 2; ++y)
                for (int x = r[0] - 2; x < r[2] + 2; ++x)
                    ASSERT_EQ(AtlasTexel(baked.atlases[std::size_t(face.atlas)], x, y), want) << x << ", " << y;
            EXPECT_NEAR(face.colour.x * 255, want[0], 1e-3);
            EXPECT_NEAR(face.colour.y * 255, want[1], 1e-3);
            EXPECT_NEAR(face.colour.z * 255, want[2], 1e-3);
        }
    }
}

TEST(LightMapBaker, FacesGetRectanglesByDensityWithinTheSidesAndGuttersRepeatTheirEdges)
{
    // One right triangle per case with legs `a` along x and `b` along y: its
    // longest edge, the hypotenuse, runs along the rectangle's width and its
    // height a·b / hypotenuse across it.
    struct Case {
        const char* name;
        float a, b;
        BakeSettings settings;
        int width, height;  // of the rectangle, gutter not counted
    } cases[] = {
        {"16 texels a unit", 3, 4, {}, 80, 39},  // 5 x 2.4
        {"8 texels a unit", 3, 4, {.density = 8}, 40, 20},
        {"the smallest side", 0.05f, 0.05f, {.minSide = 3}, 3, 3},
        {"the largest side", 30, 40, {.maxSide = 100}, 100, 100},
        {"a face too large for the atlas gets fewer texels", 30, 40, {.gutter = 3, .atlasSize = 64}, 58, 58},
        {"a face without area", 2, 0, {}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFileMesh mesh;
        mesh.vertices = {FileUnits({0, 0, 0}), FileUnits({c.a, 0, 0}), FileUnits({0, c.b, 0})};
        mesh.texCoords = std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {0, 1}};
        mesh.faces = {{0, 1, 2, 0}};
        mesh.groups = {SceneFileGroup{"mat", {0}}};
        SceneFile file;
        file.objects = {MeshObject("triangle", mesh), Lamp("lamp", {1, 1, 1}, {1, 0.5f, 0.25f})};
        std::unique_ptr<Scene> scene = LoadScene(file);
        const BakedScene baked = BakeLightMaps(*scene, c.settings);
        ASSERT_EQ(baked.faces.size(), 1u);
        const BakedFace& face = baked.faces[0];
        const BakedAtlas& atlas = baked.atlases[0];
        const std::array<int, 4> r = FaceRectangle(baked, face);
        if (c.b == 0) {
            // Every corner on the middle of the rectangle, which shows the ambient (black).
            for (const auto& corner : face.uv) {
                EXPECT_FLOAT_EQ(corner[0], float(c.settings.gutter + 1) / atlas.width);
                EXPECT_FLOAT_EQ(corner[1], float(c.settings.gutter + 1) / atlas.height);
            }
            EXPECT_EQ(AtlasTexel(atlas, c.settings.gutter, c.settings.gutter), (std::array<int, 3>{0, 0, 0}));
            continue;
        }
        EXPECT_EQ(r[0], c.settings.gutter);
        EXPECT_EQ(r[1], c.settings.gutter);
        EXPECT_EQ(r[2] - r[0], c.width);
        EXPECT_EQ(r[3] - r[1], c.height);
        EXPECT_EQ(baked.texels, std::uint64_t(c.width) * std::uint64_t(c.height));
        EXPECT_LE(r[2] + c.settings.gutter, atlas.width);
        // The gutter repeats the nearest texel of the rectangle.
        for (int y = r[1] - c.settings.gutter; y < r[3] + c.settings.gutter; ++y)
            for (int x = r[0] - c.settings.gutter; x < r[2] + c.settings.gutter; ++x) {
                const int ix = std::clamp(x, r[0], r[2] - 1), iy = std::clamp(y, r[1], r[3] - 1);
                ASSERT_EQ(AtlasTexel(atlas, x, y), AtlasTexel(atlas, ix, iy)) << x << ", " << y;
            }
        // The light reaches the texels outside the triangle too (the nearest
        // point of the face): no corner of the rectangle is black.
        for (const auto& [x, y] : {std::pair{r[0], r[1]}, {r[2] - 1, r[1]}, {r[0], r[3] - 1}, {r[2] - 1, r[3] - 1}})
            EXPECT_GT(AtlasTexel(atlas, x, y)[0], 0) << x << ", " << y;
    }
}

TEST(LightMapBaker, FacesWithCoordinatesThatAreNoNumbersGetTheAmbientAndBlockNothing)
{
    // A broken plate over the floor: two of its corners are not finite.
    SceneFileMesh plate = Floor(-1, -1, 1, 1, 1, 1);
    plate.vertices[1].x = std::numeric_limits<float>::quiet_NaN();
    plate.vertices[2].z = std::numeric_limits<float>::infinity();
    SceneFile file;
    file.ambientBytes = std::array<std::uint8_t, 3>{10, 20, 30};
    file.objects = {MeshObject("floor", Floor(-2, -2, 2, 2, 0, 2)), MeshObject("plate", plate),
                    Lamp("lamp", {0, 0, 2}, {1, 1, 1})};
    std::unique_ptr<Scene> scene = LoadScene(file);
    const BakedScene baked = BakeLightMaps(*scene, BakeSettings{});
    ASSERT_EQ(baked.faces.size(), 10u);
    for (const BakedFace& face : baked.faces) {
        if (face.object == 1) {
            const BakedAtlas& atlas = baked.atlases[std::size_t(face.atlas)];
            EXPECT_EQ(AtlasTexel(atlas, int(face.uv[0][0] * atlas.width), int(face.uv[0][1] * atlas.height)),
                      (std::array<int, 3>{10, 20, 30}));
            continue;
        }
        // The floor under the plate is lit as if it were not there.
        for (const FaceTexel& texel : TexelsOnFace(*scene, baked, face))
            ExpectTexel(texel, ExpectedLight(texel.point, {0, 0, 1}, {10 / 255.0f, 20 / 255.0f, 30 / 255.0f},
                                             {0, 0, 2}, {1, 1, 1}, BakeSettings{}),
                        "the floor");
    }
}

TEST(LightMapBaker, RecordsFollowTheFaceOrderAndFillOneAtlasAfterTheOther)
{
    SceneFile file;
    file.objects = {MeshObject("first", Floor(-2, -2, 0, 0, 0, 4)), MeshObject("second", Floor(0, 0, 2, 2, 0, 4)),
                    Lamp("lamp", {0, 0, 2}, {1, 1, 1})};
    std::unique_ptr<Scene> scene = LoadScene(file);
    BakeSettings settings;
    settings.atlasSize = 64;
    const BakedScene baked = BakeLightMaps(*scene, settings);
    ASSERT_EQ(baked.faces.size(), 64u);
    for (std::size_t i = 0; i < baked.faces.size(); ++i) {
        EXPECT_EQ(baked.faces[i].object, int(i / 32));
        EXPECT_EQ(baked.faces[i].face, int(i % 32));
        if (i > 0) {
            EXPECT_GE(baked.faces[i].atlas, baked.faces[i - 1].atlas);
        }
    }
    // 0.5-unit squares: 12 x 6 texels and the gutters, 16 x 10; 4 on a
    // shelf and 6 shelves to an atlas of 64, so 24 faces each and 16 on the
    // last, whose 4 shelves of 10 rows are cut to 64 rows anyway.
    ASSERT_EQ(baked.atlases.size(), 3u);
    EXPECT_EQ(baked.faces[23].atlas, 0);
    EXPECT_EQ(baked.faces[24].atlas, 1);
    EXPECT_EQ(baked.faces[48].atlas, 2);
    for (const BakedAtlas& atlas : baked.atlases) EXPECT_EQ(atlas.width, 64);
    // Each face's texels lie on its own atlas, apart from every other face's.
    std::set<std::array<int, 3>> used;
    for (const BakedFace& face : baked.faces) {
        const std::array<int, 4> r = FaceRectangle(baked, face);
        for (int y = r[1] - 2; y < r[3] + 2; ++y)
            for (int x = r[0] - 2; x < r[2] + 2; ++x) EXPECT_TRUE(used.insert({face.atlas, x, y}).second);
    }
}

TEST(AtlasPacker, ShelvesFillEachAtlasInOrderAndTheLastIsCut)
{
    using Sizes = std::vector<std::array<int, 2>>;
    struct Case {
        const char* name;
        Sizes sizes;
        std::vector<AtlasPlace> places;
        std::vector<int> heights;
    } cases[] = {
        {"one rectangle", {{10, 5}}, {{0, 0, 0}}, {8}},
        {"a shelf as tall as its tallest", {{30, 5}, {30, 20}, {10, 3}}, {{0, 0, 0}, {0, 30, 0}, {0, 0, 20}}, {32}},
        {"exactly full", {{64, 64}, {1, 1}}, {{0, 0, 0}, {1, 0, 0}}, {64, 1}},
        {"the next atlas once the shelves are full",
         {{40, 40}, {40, 30}, {10, 10}, {40, 10}},
         {{0, 0, 0}, {1, 0, 0}, {1, 40, 0}, {1, 0, 30}},
         {64, 64}},
        {"the last atlas cut to a power of two", {{40, 40}, {40, 30}, {10, 10}}, {{0, 0, 0}, {1, 0, 0}, {1, 40, 0}}, {64, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AtlasPacking packing = PackShelves(c.sizes, 64);
        ASSERT_EQ(packing.places.size(), c.places.size());
        for (std::size_t i = 0; i < c.places.size(); ++i) {
            EXPECT_EQ(packing.places[i].atlas, c.places[i].atlas) << i;
            EXPECT_EQ(packing.places[i].x, c.places[i].x) << i;
            EXPECT_EQ(packing.places[i].y, c.places[i].y) << i;
        }
        EXPECT_EQ(packing.heights, c.heights);
    }
}

}  // namespace
