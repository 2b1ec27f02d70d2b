// Writes the content of the scene example: a room (floor, four brick walls)
// with a pedestal, a crate, a pillar, a low block and a striped panel, lit by
// two omni lights and seen by one camera that flies round the room; the four
// textures; the lightmaps of every face (Lambert from the two lights with a
// distance falloff, no shadows) packed a few faces to an image, and the
// lightmap file of the named-record layout that places them; and a list file
// of the objects drawn without the walls. A second scene, a stage with
// shadow casters, a glass box and a circling light, has list files of its
// casters and of what its camera draws.
//
// Run once with the show folder as its argument; the files it writes are kept
// in the repository, so the show plays without building this program. The
// output is the same on every run.
#include "common/byte_writer.h"
#include "media/tga_writer.h"
#include "scene/lightmap_writer.h"
#include "scene/scene.h"
#include "scene/scene_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Pictures

struct Rgb {
    double r = 0, g = 0, b = 0;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // bottom row first, as TGA files store them

    Picture(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h) {}
    Rgb& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
};

std::uint8_t Channel(double value)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

std::vector<std::uint8_t> TgaBytes(const Picture& picture)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (const Rgb& p : picture.pixels) {
        rgb.push_back(Channel(p.r));
        rgb.push_back(Channel(p.g));
        rgb.push_back(Channel(p.b));
    }
    return TgaFileBytes(picture.width, picture.height, rgb);
}

Rgb FromBytes(int r, int g, int b)
{
    return {r / 255.0, g / 255.0, b / 255.0};
}

// A pattern picture of side `size`, pixel(x, y) with y = 0 at the bottom.
Picture Pattern(int size, const std::function<Rgb(int, int)>& pixel)
{
    Picture picture(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) picture.At(x, y) = pixel(x, y);
    return picture;
}

// Four by four squares of cream and slate.
Rgb CheckerPixel(int x, int y)
{
    bool light = ((x / 32) + (y / 32)) % 2 == 0;
    return light ? FromBytes(226, 214, 186) : FromBytes(72, 84, 104);
}

// Four courses of two bricks, every other course shifted by half a brick,
// with light mortar; each brick a slightly different red.
Rgb BricksPixel(int x, int y)
{
    const int course = y / 32;
    const int shifted = (x + (course % 2) * 32) % 128;
    const int brick = shifted / 64;
    if (y % 32 < 3 || shifted % 64 < 3) return FromBytes(204, 198, 186);
    const int shade = ((course * 5 + brick * 3) % 4) * 10;
    return FromBytes(168 + shade, 72 + shade / 2, 52);
}

// Eight upright stripes of teal and yellow.
Rgb StripesPixel(int x, int)
{
    return (x / 16) % 2 == 0 ? FromBytes(40, 150, 162) : FromBytes(232, 198, 64);
}

// Crate boards: four horizontal planks with dark gaps, inside a frame.
Rgb PlanksPixel(int x, int y)
{
    if (x < 10 || x >= 118 || y < 10 || y >= 118) return FromBytes(120, 78, 40);
    if (y % 27 < 2) return FromBytes(70, 44, 22);
    const int grain = ((x * 7 + (y / 27) * 13) % 23) < 3 ? 18 : 0;
    return FromBytes(190 - grain, 140 - grain, 80 - grain / 2);
}

// ---------------------------------------------------------------------------
// Geometry, in scene units (the file holds them times kSceneScale)

Vector3 V(double x, double y, double z)
{
    return Vector3{float(x), float(y), float(z)};
}

// A rectangle `origin` + a·u + b·v (a, b in 0..1), seen from the side of
// u × v, cut into cellsU × cellsV cells of two triangles each: the lit mode
// lights vertices, so large faces need inner vertices to show the light.
struct Panel {
    Vector3 origin, u, v;
    int cellsU = 1, cellsV = 1;
    double textureSize = 1.0;  // scene units per repeat of the texture
    std::string atlas;         // lightmap image; empty: a flat face colour
};

struct ObjectPlan {
    std::string name;
    std::string material;
    std::vector<Panel> panels;
    Rgb flatColour{1, 1, 1};  // for the panels without a lightmap
};

// The five visible sides of a box standing on z = bottom: centre (cx, cy),
// half sizes hx, hy, height h, turned by `turn` degrees about its upright
// axis; each side cut into cells × cells.
std::vector<Panel> Box(double cx, double cy, double bottom, double hx, double hy, double h, double turn,
                       int cells, double textureSize, const std::string& atlas)
{
    const double a = turn * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    auto at = [&](double x, double y, double z) { return V(cx + c * x - s * y, cy + s * x + c * y, z); };
    auto dir = [&](double x, double y, double z) { return V(c * x - s * y, s * x + c * y, z); };
    const double top = bottom + h;
    auto side = [&](Vector3 origin, Vector3 u, Vector3 v) {
        return Panel{origin, u, v, cells, cells, textureSize, atlas};
    };
    return {
        side(at(-hx, -hy, top), dir(2 * hx, 0, 0), dir(0, 2 * hy, 0)),   // top, facing +z
        side(at(-hx, -hy, bottom), dir(2 * hx, 0, 0), dir(0, 0, h)),     // facing -y
        side(at(hx, -hy, bottom), dir(0, 2 * hy, 0), dir(0, 0, h)),      // facing +x
        side(at(hx, hy, bottom), dir(-2 * hx, 0, 0), dir(0, 0, h)),      // facing +y
        side(at(-hx, hy, bottom), dir(0, -2 * hy, 0), dir(0, 0, h)),     // facing -x
    };
}

constexpr double kRoomHalf = 6.0;
constexpr double kFloor = -5.0;
constexpr double kWallHeight = 6.0;

std::vector<ObjectPlan> RoomObjects()
{
    const double r = kRoomHalf, f = kFloor, h = kWallHeight;
    auto wall = [&](Vector3 origin, Vector3 along) {
        return Panel{origin, along, V(0, 0, h), 6, 3, 3.0, "walls"};
    };
    return {
        {"Floor", "Checker", {{V(-r, -r, f), V(2 * r, 0, 0), V(0, 2 * r, 0), 8, 8, 3.0, "floor"}}},
        {"WallNorth", "Bricks", {wall(V(-r, r, f), V(2 * r, 0, 0))}},
        {"WallEast", "Bricks", {wall(V(r, r, f), V(0, -2 * r, 0))}},
        {"WallSouth", "Bricks", {wall(V(r, -r, f), V(-2 * r, 0, 0))}},
        {"WallWest", "Bricks", {wall(V(-r, -r, f), V(0, 2 * r, 0))}},
        {"Pedestal", "Stripes", Box(0, 0, f, 0.8, 0.8, 1.4, 0, 2, 1.6, "objects")},
        {"Crate", "Planks", Box(0, 0, f + 1.4, 0.5, 0.5, 1.0, 30, 2, 1.0, "objects")},
        {"Pillar", "Stripes", Box(-4.2, 1.2, f, 0.45, 0.45, 4.0, 0, 2, 0.9, "objects")},
        {"Block", "Planks", Box(2.5, -3.5, f, 1.2, 0.7, 0.8, 0, 2, 1.4, "objects")},
        // A striped panel just in front of the north wall, drawn with a flat
        // warm colour instead of a lightmap.
        {"Panel", "Stripes", {{V(-2, r - 0.05, -3.5), V(4, 0, 0), V(0, 0, 2.5), 2, 1, 2.0, ""}},
         FromBytes(255, 232, 190)},
    };
}

// ---------------------------------------------------------------------------
// Lights and lightmaps

struct Light {
    const char* name;
    Vector3 position;
    Rgb colour;
};

const Light kLights[] = {
    {"OmniWarm", V(-3.0, -2.5, -1.5), {1.0, 0.8, 0.55}},
    {"OmniCool", V(3.0, 3.0, -2.0), {0.5, 0.65, 1.0}},
};

// The baked light: a little ambient, and each light by Lambert's cosine law
// fading with distance (the lit mode has no falloff, so the two modes look
// different on purpose).
const Rgb kBakedAmbient{0.20, 0.20, 0.22};
constexpr double kBakedIntensity = 1.4;
constexpr double kFalloffDistance = 5.0;

Rgb BakedLight(const Vector3& point, const Vector3& normal)
{
    Rgb sum = kBakedAmbient;
    for (const Light& light : kLights) {
        Vector3 toLight = Subtract(light.position, point);
        const double distance = Length(toLight);
        const double cosine = Dot(normal, toLight) / distance;
        if (cosine <= 0) continue;
        const double fall = distance / kFalloffDistance;
        const double k = kBakedIntensity * cosine / (1 + fall * fall);
        sum.r += light.colour.r * k;
        sum.g += light.colour.g * k;
        sum.b += light.colour.b * k;
    }
    return sum;
}

// A lightmap image cut into equal tiles, one panel per tile.
struct Atlas {
    std::string name;
    int columns, rows, tile;
    Picture picture;
    int used = 0;

    Atlas(std::string n, int c, int r, int t) : name(std::move(n)), columns(c), rows(r), tile(t), picture(c * t, r * t) {}
};

// Each tile keeps a border of light computed past the panel's edges, so that
// filtering near an edge does not pick up the next tile.
constexpr int kTilePadding = 3;

struct TilePlace {
    int x0 = 0, y0 = 0, size = 0;
    int width = 0, height = 0;  // of the whole image

    // The lightmap coordinates of panel point (a, b).
    std::array<float, 2> Uv(double a, double b) const
    {
        const double inner = size - 2 * kTilePadding;
        return {float((x0 + kTilePadding + a * inner) / width), float((y0 + kTilePadding + b * inner) / height)};
    }
};

TilePlace BakePanel(Atlas& atlas, const Panel& panel)
{
    if (atlas.used >= atlas.columns * atlas.rows) {
        std::fprintf(stderr, "lightmap image %s is full\n", atlas.name.c_str());
        std::exit(1);
    }
    const int index = atlas.used++;
    TilePlace place{(index % atlas.columns) * atlas.tile, (index / atlas.columns) * atlas.tile, atlas.tile,
                    atlas.picture.width, atlas.picture.height};
    const Vector3 normal = Normalized(Cross(panel.u, panel.v));
    const double inner = atlas.tile - 2 * kTilePadding;
    for (int j = 0; j < atlas.tile; ++j)
        for (int i = 0; i < atlas.tile; ++i) {
            const double a = (i + 0.5 - kTilePadding) / inner;
            const double b = (j + 0.5 - kTilePadding) / inner;
            const Vector3 point = Add(panel.origin, Add(Scale(panel.u, a), Scale(panel.v, b)));
            atlas.picture.At(place.x0 + i, place.y0 + j) = BakedLight(point, normal);
        }
    return place;
}

// ---------------------------------------------------------------------------
// The scene file and the lightmap records

Vector3 ToFile(const Vector3& scene)
{
    return Scale(scene, kSceneScale);
}

SceneFileKey PositionKey(std::int32_t frame, const Vector3& scene)
{
    SceneFileKey key;
    key.frame = frame;
    const Vector3 file = ToFile(scene);
    key.value = {file.x, file.y, file.z, 0};
    return key;
}

// The camera's flight, frames 0 to 300 (ten seconds at 30 frames a second):
// from the south-west corner round the pedestal by the east and north sides,
// always looking at the middle of the room.
struct CameraKey {
    std::int32_t frame;
    Vector3 origin, target;
};

const CameraKey kFlight[] = {
    {0, V(-4.6, -4.6, -2.2), V(0, 0, -3.2)},
    {100, V(4.2, -4.2, -1.6), V(0, 0.3, -3.4)},
    {200, V(4.2, 4.2, -2.6), V(-0.5, 0, -3.4)},
    {300, V(-3.0, 4.4, -1.4), V(0.5, -0.8, -3.8)},
};
constexpr std::int32_t kLastFrame = 300;
constexpr float kCameraFov = 65.0f;  // degrees; SetCamView shows three quarters of it vertically

// The object of `plan`: its panels' cells as faces of one material group.
// Each face's lightmap record goes to `lightMaps`, its panel baked into the
// atlas it names (none for an empty name).
SceneFileObject PanelObject(const ObjectPlan& plan, int objectIndex, std::vector<Atlas>& atlases, ByteWriter& lightMaps)
{
    auto atlasNamed = [&](const std::string& name) -> Atlas& {
        return *std::find_if(atlases.begin(), atlases.end(), [&](const Atlas& a) { return a.name == name; });
    };
    SceneFileMesh mesh;
    mesh.texCoords.emplace();
    SceneFileGroup group{plan.material, {}};
    for (const Panel& panel : plan.panels) {
        std::optional<TilePlace> tile;
        if (!panel.atlas.empty()) tile = BakePanel(atlasNamed(panel.atlas), panel);
        const auto first = static_cast<std::uint16_t>(mesh.vertices.size());
        const double lengthU = Length(panel.u), lengthV = Length(panel.v);
        for (int j = 0; j <= panel.cellsV; ++j)
            for (int i = 0; i <= panel.cellsU; ++i) {
                const double a = double(i) / panel.cellsU, b = double(j) / panel.cellsV;
                mesh.vertices.push_back(
                    ToFile(Add(panel.origin, Add(Scale(panel.u, a), Scale(panel.v, b)))));
                mesh.texCoords->push_back(
                    {float(a * lengthU / panel.textureSize), float(b * lengthV / panel.textureSize)});
            }
        auto corner = [&](int i, int j) {
            return static_cast<std::uint16_t>(first + j * (panel.cellsU + 1) + i);
        };
        for (int j = 0; j < panel.cellsV; ++j)
            for (int i = 0; i < panel.cellsU; ++i) {
                // Counter-clockwise seen from the side of u × v.
                const int triangles[2][3][2] = {{{i, j}, {i + 1, j}, {i + 1, j + 1}},
                                                {{i, j}, {i + 1, j + 1}, {i, j + 1}}};
                for (const auto& t : triangles) {
                    const auto face = static_cast<std::uint16_t>(mesh.faces.size());
                    mesh.faces.push_back({corner(t[0][0], t[0][1]), corner(t[1][0], t[1][1]),
                                          corner(t[2][0], t[2][1]), 0});
                    group.faces.push_back(face);
                    const Rgb colour = tile ? Rgb{1, 1, 1} : plan.flatColour;
                    NamedLightMapRecord record{objectIndex, face, V(colour.r, colour.g, colour.b), panel.atlas, {}};
                    for (int k = 0; k < 3 && tile; ++k) {
                        const auto uv = tile->Uv(double(t[k][0]) / panel.cellsU, double(t[k][1]) / panel.cellsV);
                        record.uv[k][0] = uv[0];
                        record.uv[k][1] = uv[1];
                    }
                    if (!WriteNamedLightMapRecord(lightMaps, record)) {
                        std::fprintf(stderr, "lightmap image name %s is too long\n", panel.atlas.c_str());
                        std::exit(1);
                    }
                }
            }
    }
    mesh.groups.push_back(group);
    SceneFileObject object;
    object.name = plan.name;
    object.mesh = std::move(mesh);
    return object;
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// A list file of object names. Lines end in CR LF, as the list reader
// expects.
void WriteList(const fs::path& path, std::initializer_list<const char*> names)
{
    std::string list;
    for (const char* name : names) list += std::string(name) + "\r\n";
    WriteFile(path, std::vector<std::uint8_t>(list.begin(), list.end()));
}

// The stage of the shadows and glenz stretch: a floor, two crates (one
// floating) and a pillar that cast shadows, a glass box drawn only as a
// glenz object, one omni light circling above them and a camera looking
// down at the middle. Its list files name the casters and what the camera
// draws (everything but the glass box). Nothing of it has a lightmap.
void WriteStage(const fs::path& dir)
{
    const std::vector<ObjectPlan> objects = {
        {"Ground", "Checker", {{V(-3, -3, 0), V(6, 0, 0), V(0, 6, 0), 6, 6, 2.0, ""}}},
        {"CrateA", "Planks", Box(-1.3, -0.5, 0, 0.5, 0.5, 1.0, 20, 1, 1.0, "")},
        {"CrateB", "Planks", Box(1.1, 0.7, 0.9, 0.4, 0.4, 0.8, -15, 1, 1.0, "")},
        {"Post", "Stripes", Box(0.6, -1.5, 0, 0.25, 0.25, 2.0, 0, 1, 0.9, "")},
        {"Glass", "Stripes", Box(-0.7, 1.2, 0.3, 0.6, 0.6, 1.2, 45, 1, 1.2, "")},
    };
    SceneFile scene;
    scene.materials = {{"Checker", {}, "checker.tga"}, {"Stripes", {}, "stripes.tga"}, {"Planks", {}, "planks.tga"}};
    std::vector<Atlas> noAtlases;
    ByteWriter noLightMaps;
    for (std::size_t i = 0; i < objects.size(); ++i)
        scene.objects.push_back(PanelObject(objects[i], int(i), noAtlases, noLightMaps));

    // The light goes round the stage once in 180 frames (six seconds).
    constexpr std::int32_t kStageFrames = 180;
    constexpr double kOrbit = 2.5, kHeight = 4.0;
    SceneFileObject light;
    light.name = "Sun";
    light.light = SceneFileLight{ToFile(V(kOrbit, 0, kHeight)), V(1.0, 0.95, 0.85)};
    scene.objects.push_back(light);
    SceneFileNode lightNode;
    lightNode.kind = SceneFileNodeKind::Light;
    lightNode.name = "Sun";
    lightNode.position.emplace();
    for (int k = 0; k <= 8; ++k) {
        const double a = 2.0 * M_PI * k / 8;
        lightNode.position->keys.push_back(
            PositionKey(kStageFrames * k / 8, V(kOrbit * std::cos(a), kOrbit * std::sin(a), kHeight)));
    }

    const Vector3 eye = V(0, -6.0, 5.0), middle = V(0, 0, 0.5);
    SceneFileObject camera;
    camera.name = "Camera02";
    camera.camera = SceneFileCamera{ToFile(eye), ToFile(middle), 0.0f, 35.0f};
    scene.objects.push_back(camera);
    SceneFileNode origin, target;
    origin.kind = SceneFileNodeKind::Camera;
    target.kind = SceneFileNodeKind::Target;
    origin.name = target.name = "Camera02";
    origin.position.emplace();
    target.position.emplace();
    for (std::int32_t frame : {0, kStageFrames}) {
        origin.position->keys.push_back(PositionKey(frame, eye));
        target.position->keys.push_back(PositionKey(frame, middle));
    }
    SceneFileKey fov;
    fov.value = {kCameraFov, 0, 0, 0};
    origin.fov = SceneFileTrack{0, {fov}};

    scene.keyframer = true;
    scene.segment = std::array<std::int32_t, 2>{0, kStageFrames};
    scene.nodes = {lightNode, origin, target};
    WriteFile(dir / "stage.3ds", WriteSceneFile(scene));
    WriteList(dir / "stage_casters.txt", {"CrateA", "CrateB", "Post"});
    WriteList(dir / "stage_drawn.txt", {"Ground", "CrateA", "CrateB", "Post"});
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_example_scene SHOW_DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];

    const std::pair<const char*, Picture> textures[] = {
        {"checker.tga", Pattern(128, CheckerPixel)},
        {"bricks.tga", Pattern(128, BricksPixel)},
        {"stripes.tga", Pattern(128, StripesPixel)},
        {"planks.tga", Pattern(128, PlanksPixel)},
    };
    for (const auto& [name, picture] : textures) WriteFile(dir / name, TgaBytes(picture));

    SceneFile scene;
    scene.materials = {
        {"Checker", {}, "checker.tga"},
        {"Bricks", {}, "bricks.tga"},
        {"Stripes", {}, "stripes.tga"},
        {"Planks", {}, "planks.tga"},
    };

    std::vector<Atlas> atlases = {{"floor", 1, 1, 128}, {"walls", 2, 2, 64}, {"objects", 8, 4, 32}};
    ByteWriter lightMaps;
    const std::vector<ObjectPlan> objects = RoomObjects();
    for (std::size_t objectIndex = 0; objectIndex < objects.size(); ++objectIndex)
        scene.objects.push_back(PanelObject(objects[objectIndex], int(objectIndex), atlases, lightMaps));

    for (const Light& light : kLights) {
        SceneFileObject object;
        object.name = light.name;
        object.light = SceneFileLight{ToFile(light.position),
                                      V(light.colour.r, light.colour.g, light.colour.b)};
        scene.objects.push_back(object);
    }

    SceneFileObject camera;
    camera.name = "Camera01";
    camera.camera = SceneFileCamera{ToFile(kFlight[0].origin), ToFile(kFlight[0].target), 0.0f, 35.0f};
    scene.objects.push_back(camera);

    scene.keyframer = true;
    scene.segment = std::array<std::int32_t, 2>{0, kLastFrame};
    SceneFileNode origin, target;
    origin.kind = SceneFileNodeKind::Camera;
    target.kind = SceneFileNodeKind::Target;
    origin.name = target.name = "Camera01";  // a target node is named after its camera
    origin.position.emplace();
    target.position.emplace();
    for (const CameraKey& key : kFlight) {
        origin.position->keys.push_back(PositionKey(key.frame, key.origin));
        target.position->keys.push_back(PositionKey(key.frame, key.target));
    }
    // A one-key field-of-view track sets the camera's field of view.
    SceneFileKey fov;
    fov.value = {kCameraFov, 0, 0, 0};
    origin.fov = SceneFileTrack{0, {fov}};
    scene.nodes = {origin, target};

    WriteFile(dir / "room.3ds", WriteSceneFile(scene));
    for (const Atlas& atlas : atlases) WriteFile(dir / ("lm_" + atlas.name + ".tga"), TgaBytes(atlas.picture));
    WriteFile(dir / "room.lm2", lightMaps.bytes);

    // The list file: every object but the walls and the panel on them.
    WriteList(dir / "no_walls.txt", {"Floor", "Pedestal", "Crate", "Pillar", "Block"});

    WriteStage(dir);
    return 0;
}
