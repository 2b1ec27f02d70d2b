// Baking: the faces laid out and placed, the hierarchy of what blocks light,
// the texels shaded face by face on worker threads, then packed into atlases.
#include "bake/lightmap_baker.h"

#include "scene/object_placement.h"
#include "scene/scene.h"
#include "scene/scene_motion.h"
#include "bake/atlas_packer.h"
#include "bake/bvh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <thread>

namespace {

// Shadow rays start this share of the scene's size off the face.
constexpr double kRayOffset = 1e-4;
// Limits the settings are checked against: far beyond any useful bake, they
// keep sizes and counts in range of the arithmetic.
constexpr double kMaxDensity = 1e4;
constexpr int kMaxGutter = 64;
constexpr int kMinAtlas = 64;
constexpr int kMaxAtlas = 4096;
constexpr int kMaxSamples = 4096;
constexpr int kMaxThreads = 256;

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }
Vec ToVec(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 ToVector3(Vec v) { return Vector3{float(v.x), float(v.y), float(v.z)}; }

struct Light {
    Vec centre;
    Vec colour;
    std::vector<Vec> samples;  // the points shadow rays aim at
};

// One face where it stands, with the rectangle of texels over its plane:
// `origin` is the start of its longest edge, axisU runs along that edge and
// axisV across it on the front side, so the triangle lies in [0, lengthU] ×
// [0, lengthV] of the plane's (u, v).
struct FaceLayout {
    std::int32_t object = 0, face = 0;
    Vec normal;  // unit; zero for a face without area
    Vec origin, axisU, axisV;
    double lengthU = 0, lengthV = 0;
    double planar[3][2] = {};  // corners a, b, c in (u, v)
    int width = 0, height = 0;  // texels, gutter not counted
};

struct FaceTexels {
    std::vector<std::uint8_t> rgb;  // width × height, row v = 0 first
    Vector3 mean;
};

struct Baker {
    const BakeSettings& settings;
    Vec ambient;
    std::vector<Light> lights;
    std::vector<FaceLayout> faces;
    Bvh blockers;
    double rayOffset = 0;

    FaceTexels Shade(const FaceLayout& face) const;
    Vec LightAt(const FaceLayout& face, Vec point) const;
    double Visibility(const Light& light, Vec point, Vec normal) const;
};

double Falloff(const BakeSettings& settings, double distance)
{
    const double ratio = distance / settings.falloffDistance;
    switch (settings.falloff) {
    case Falloff::None: return 1.0;
    case Falloff::Linear: return std::max(0.0, 1.0 - ratio);
    case Falloff::InverseSquare: return 1.0 / (1.0 + ratio * ratio);
    }
    return 1.0;
}

// `count` points spread evenly over a sphere (a Fibonacci spiral), or the
// centre alone for one.
std::vector<Vec> SpherePoints(Vec centre, double radius, int count)
{
    if (count <= 1) return {centre};
    const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));  // the golden angle: no two points line up
    std::vector<Vec> points;
    for (int k = 0; k < count; ++k) {
        const double z = 1.0 - 2.0 * (k + 0.5) / count;
        const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
        const double a = golden * k;
        points.push_back(centre + Vec{r * std::cos(a), r * std::sin(a), z} * radius);
    }
    return points;
}

// The share of the light's sample points that `point` sees past the
// blockers; a point behind the face's plane counts as hidden.
double Baker::Visibility(const Light& light, Vec point, Vec normal) const
{
    if (!settings.shadows) return 1.0;
    const Vector3 start = ToVector3(point + normal * rayOffset);
    int seen = 0;
    for (const Vec& sample : light.samples)
        if (Dot(sample - point, normal) > 0 && !BvhBlocks(blockers, start, ToVector3(sample))) ++seen;
    return static_cast<double>(seen) / static_cast<double>(light.samples.size());
}

// Ambient plus every light that reaches the front of the face at `point`.
Vec Baker::LightAt(const FaceLayout& face, Vec point) const
{
    Vec sum = ambient;
    for (const Light& light : lights) {
        const Vec toLight = light.centre - point;
        const double distance = Length(toLight);
        if (!(distance > 0)) continue;
        const double cosine = Dot(face.normal, toLight) / distance;
        if (!(cosine > 0)) continue;
        const double strength = cosine * Falloff(settings, distance);
        if (!(strength > 0)) continue;
        const double seen = Visibility(light, point, face.normal);
        sum = sum + light.colour * (strength * seen);
    }
    return sum;
}

// The point of triangle (a, b, c) nearest p, all in the plane's (u, v).
std::array<double, 2> NearestOnTriangle(const double (&corners)[3][2], double pu, double pv, bool& inside)
{
    auto side = [&](int i) {
        const double* s = corners[i];
        const double* e = corners[(i + 1) % 3];
        return (e[0] - s[0]) * (pv - s[1]) - (e[1] - s[1]) * (pu - s[0]);
    };
    inside = side(0) >= 0 && side(1) >= 0 && side(2) >= 0;
    if (inside) return {pu, pv};
    std::array<double, 2> best{corners[0][0], corners[0][1]};
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        const double* s = corners[i];
        const double* e = corners[(i + 1) % 3];
        const double du = e[0] - s[0], dv = e[1] - s[1];
        const double length2 = du * du + dv * dv;
        double t = length2 > 0 ? ((pu - s[0]) * du + (pv - s[1]) * dv) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double qu = s[0] + t * du, qv = s[1] + t * dv;
        const double distance = (qu - pu) * (qu - pu) + (qv - pv) * (qv - pv);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = {qu, qv};
        }
    }
    return best;
}

std::uint8_t Channel(double value)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// The face's texels, each lit at its centre or the face's point nearest it,
// and their mean over the centres on the face.
FaceTexels Baker::Shade(const FaceLayout& face) const
{
    FaceTexels out;
    out.rgb.resize(std::size_t(face.width) * face.height * 3);
    const bool hasArea = Dot(face.normal, face.normal) > 0;
    Vec insideSum, allSum;
    int insideCount = 0;
    for (int j = 0; j < face.height; ++j) {
        for (int i = 0; i < face.width; ++i) {
            Vec light = ambient;
            bool inside = false;
            if (hasArea) {
                const double pu = (i + 0.5) * face.lengthU / face.width;
                const double pv = (j + 0.5) * face.lengthV / face.height;
                const auto [u, v] = NearestOnTriangle(face.planar, pu, pv, inside);
                light = LightAt(face, face.origin + face.axisU * u + face.axisV * v);
            }
            light = {std::clamp(light.x, 0.0, 1.0), std::clamp(light.y, 0.0, 1.0), std::clamp(light.z, 0.0, 1.0)};
            allSum = allSum + light;
            if (inside) {
                insideSum = insideSum + light;
                ++insideCount;
            }
            std::uint8_t* texel = &out.rgb[(std::size_t(j) * face.width + i) * 3];
            texel[0] = Channel(light.x);
            texel[1] = Channel(light.y);
            texel[2] = Channel(light.z);
        }
    }
    const Vec mean = insideCount > 0 ? insideSum * (1.0 / insideCount)
                                     : allSum * (1.0 / (double(face.width) * face.height));
    out.mean = ToVector3(mean);
    return out;
}

// A side of `length` scene units in texels.
int Side(double length, const BakeSettings& settings, int largest)
{
    const double wanted = std::ceil(length * settings.density);
    if (!(wanted >= settings.minSide)) return settings.minSide;  // also for NaN
    return static_cast<int>(std::min<double>(wanted, largest));
}

// A face's corners, where they stand, laid out in its rectangle of texels.
FaceLayout LayFace(std::int32_t object, std::int32_t face, const Vec (&corners)[3], const BakeSettings& settings)
{
    FaceLayout layout;
    layout.object = object;
    layout.face = face;
    const int largest = std::min(settings.maxSide, settings.atlasSize - 2 * settings.gutter);
    layout.width = layout.height = settings.minSide;
    const Vec cross = Cross(corners[1] - corners[0], corners[2] - corners[0]);
    const double area2 = Length(cross);
    int longest = 0;
    double longestLength = 0;
    for (int k = 0; k < 3; ++k) {
        const double length = Length(corners[(k + 1) % 3] - corners[k]);
        if (length > longestLength) {
            longest = k;
            longestLength = length;
        }
    }
    if (!(area2 > 0) || !std::isfinite(area2) || !(longestLength > 0)) return layout;  // a face without area
    layout.normal = cross * (1.0 / area2);
    layout.origin = corners[longest];
    layout.axisU = (corners[(longest + 1) % 3] - corners[longest]) * (1.0 / longestLength);
    layout.axisV = Cross(layout.normal, layout.axisU);
    for (int k = 0; k < 3; ++k) {
        const Vec d = corners[k] - layout.origin;
        layout.planar[k][0] = std::clamp(Dot(d, layout.axisU), 0.0, longestLength);
        layout.planar[k][1] = std::max(0.0, Dot(d, layout.axisV));
        layout.lengthV = std::max(layout.lengthV, layout.planar[k][1]);
    }
    layout.lengthU = longestLength;
    if (!(layout.lengthV > 0)) {
        layout.normal = {};
        return layout;
    }
    layout.width = Side(layout.lengthU, settings, largest);
    layout.height = Side(layout.lengthV, settings, largest);
    return layout;
}

// Whether the renderer draws face f of the object: its material groups list it.
std::vector<bool> DrawnFaces(const SceneObject& object)
{
    std::vector<bool> drawn(object.faces.size(), false);
    for (const MaterialGroup& group : object.groups) {
        const std::size_t listed = std::min<std::size_t>(group.faceCount, group.faceIndices.size() / 2);
        for (std::size_t n = 0; n < listed; ++n) {
            const std::size_t f = group.FaceIndex(n);
            if (f < drawn.size()) drawn[f] = true;
        }
    }
    return drawn;
}

// The faces where the renderer puts them, and the triangles that block light.
void PlaceFaces(const Scene& scene, const BakeSettings& settings, std::vector<FaceLayout>& faces,
                std::vector<BvhTriangle>& blockers)
{
    for (std::size_t o = 0; o < scene.objects.size(); ++o) {
        const SceneObject& object = scene.objects[o];
        if (object.faces.empty()) continue;
        const Matrix4 placement = ObjectPlacement(object, LightMapTurn(object));
        std::vector<Vec> placed(object.vertices.size());
        for (std::size_t v = 0; v < placed.size(); ++v) {
            Vector3 p = object.vertices[v].position;
            float w = 1.0f;
            if (object.positionTrack) Transform(placement, p.x, p.y, p.z, w);
            placed[v] = ToVec(p);
        }
        const std::vector<bool> drawn = DrawnFaces(object);
        for (std::size_t f = 0; f < object.faces.size(); ++f) {
            const MeshFace& face = object.faces[f];
            const Vec corners[3] = {placed[face.a], placed[face.b], placed[face.c]};
            faces.push_back(LayFace(std::int32_t(o), std::int32_t(f), corners, settings));
            // A face with a coordinate that is no finite number has no place
            // to block light from (and gets the ambient alone).
            if (drawn[f] && Dot(faces.back().normal, faces.back().normal) > 0)
                blockers.push_back({ToVector3(corners[0]), ToVector3(corners[1]), ToVector3(corners[2])});
        }
    }
}

// The largest extent of the triangles' box: what "small" means for this scene.
double SceneSize(const std::vector<BvhTriangle>& triangles)
{
    if (triangles.empty()) return 1.0;
    Vector3 low = triangles[0].a, high = triangles[0].a;
    for (const BvhTriangle& t : triangles)
        for (const Vector3& p : {t.a, t.b, t.c}) {
            low = Vector3{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = Vector3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    const double size = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    return std::isfinite(size) && size > 0 ? size : 1.0;
}

// Shades every face on the worker threads, reporting progress from this one.
std::vector<FaceTexels> ShadeFaces(const Baker& baker, int threads, const BakeProgress& progress)
{
    const std::size_t total = baker.faces.size();
    std::vector<FaceTexels> shaded(total);
    std::atomic<std::size_t> next{0}, done{0};
    auto work = [&] {
        for (std::size_t i = next++; i < total; i = next++) {
            shaded[i] = baker.Shade(baker.faces[i]);
            ++done;
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(work);
    while (progress && done.load() < total) {
        progress(done.load(), total);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    for (std::thread& worker : workers) worker.join();
    if (progress) progress(total, total);
    return shaded;
}

// Copies a face's texels to its place, the gutter repeating the edge texels.
void Blit(BakedAtlas& atlas, const AtlasPlace& place, const FaceLayout& face, const FaceTexels& texels, int gutter)
{
    for (int y = 0; y < face.height + 2 * gutter; ++y) {
        const int j = std::clamp(y - gutter, 0, face.height - 1);
        for (int x = 0; x < face.width + 2 * gutter; ++x) {
            const int i = std::clamp(x - gutter, 0, face.width - 1);
            const std::uint8_t* from = &texels.rgb[(std::size_t(j) * face.width + i) * 3];
            std::uint8_t* to = &atlas.rgb[(std::size_t(place.y + y) * atlas.width + place.x + x) * 3];
            std::copy(from, from + 3, to);
        }
    }
}

}  // namespace

std::string CheckBakeSettings(const BakeSettings& s)
{
    if (!(s.density > 0 && s.density <= kMaxDensity))
        return "the density must be above 0 and at most " + std::to_string(int(kMaxDensity)) + " texels per unit";
    if (s.gutter < 2 || s.gutter > kMaxGutter)
        return "the gutter must be 2 to " + std::to_string(kMaxGutter) + " texels";
    if (s.atlasSize < kMinAtlas || s.atlasSize > kMaxAtlas || !std::has_single_bit(unsigned(s.atlasSize)))
        return "the atlas size must be a power of two from " + std::to_string(kMinAtlas) + " to " +
               std::to_string(kMaxAtlas);
    if (s.minSide < 1 || s.minSide > s.atlasSize - 2 * s.gutter)
        return "the smallest side must be 1 to " + std::to_string(s.atlasSize - 2 * s.gutter) +
               " texels (the atlas less two gutters)";
    if (s.maxSide < s.minSide) return "the largest side must be at least the smallest";
    if (!(s.falloffDistance > 0 && std::isfinite(s.falloffDistance)))
        return "the falloff distance must be a number above 0";
    if (s.samples < 1 || s.samples > kMaxSamples)
        return "the samples must be 1 to " + std::to_string(kMaxSamples);
    if (!(s.lightRadius >= 0 && std::isfinite(s.lightRadius))) return "the light radius must be a number of at least 0";
    if (s.threads < 1 || s.threads > kMaxThreads) return "the threads must be 1 to " + std::to_string(kMaxThreads);
    return {};
}

BakedScene BakeLightMaps(Scene& scene, const BakeSettings& settings, const BakeProgress& progress)
{
    PoseLightsAndObjects(scene, 0.0f);
    Baker baker{settings, Vec{scene.ambient[0], scene.ambient[1], scene.ambient[2]}, {}, {}, {}, 0};
    for (const OmniLight& light : scene.lights) {
        const Vec centre = ToVec(light.position);
        baker.lights.push_back(
            {centre, {light.diffuse[0], light.diffuse[1], light.diffuse[2]},
             SpherePoints(centre, settings.lightRadius, settings.samples)});
    }
    std::vector<BvhTriangle> blockers;
    PlaceFaces(scene, settings, baker.faces, blockers);
    baker.rayOffset = kRayOffset * SceneSize(blockers);
    baker.blockers = BuildBvh(blockers);
    const std::vector<FaceTexels> shaded = ShadeFaces(baker, settings.threads, progress);

    std::vector<std::array<int, 2>> sizes;
    for (const FaceLayout& face : baker.faces)
        sizes.push_back({face.width + 2 * settings.gutter, face.height + 2 * settings.gutter});
    const AtlasPacking packing = PackShelves(sizes, settings.atlasSize);

    BakedScene result;
    for (int height : packing.heights) {
        BakedAtlas atlas;
        atlas.width = settings.atlasSize;
        atlas.height = height;
        atlas.rgb.assign(std::size_t(atlas.width) * height * 3, 0);
        result.atlases.push_back(std::move(atlas));
    }
    for (std::size_t i = 0; i < baker.faces.size(); ++i) {
        const FaceLayout& face = baker.faces[i];
        const AtlasPlace& place = packing.places[i];
        BakedAtlas& atlas = result.atlases[std::size_t(place.atlas)];
        Blit(atlas, place, face, shaded[i], settings.gutter);
        result.texels += std::uint64_t(face.width) * face.height;

        BakedFace baked;
        baked.object = face.object;
        baked.face = face.face;
        baked.colour = shaded[i].mean;
        baked.atlas = place.atlas;
        const double left = place.x + settings.gutter, bottom = place.y + settings.gutter;
        for (int k = 0; k < 3; ++k) {
            // A face without area has every corner on its rectangle's centre.
            const double u = face.lengthV > 0 ? face.planar[k][0] / face.lengthU : 0.5;
            const double v = face.lengthV > 0 ? face.planar[k][1] / face.lengthV : 0.5;
            baked.uv[k][0] = float((left + u * face.width) / atlas.width);
            baked.uv[k][1] = float((bottom + v * face.height) / atlas.height);
        }
        result.faces.push_back(baked);
    }
    return result;
}
