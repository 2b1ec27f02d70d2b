// What the baker's tests share: scenes built with the 3DS writer (lengths in
// scene units here, written times 50), loaded from memory as the engine loads
// them, and the texels of a baked face read back with the scene point each
// one shows, found through the face's lightmap coordinates.
#pragma once

#include "scene/object_placement.h"
#include "scene/scene.h"
#include "scene/scene_writer.h"
#include "bake/lightmap_baker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bake_test {

inline Vector3 FileUnits(const Vector3& scene)
{
    return Scale(scene, kSceneScale);
}

// A rectangle [x0, x1] × [y0, y1] at height z cut into cells × cells
// squares of two triangles each; counter-clockwise seen from above, or from
// below with `facingDown`.
inline SceneFileMesh Floor(float x0, float y0, float x1, float y1, float z, int cells, bool facingDown = false)
{
    SceneFileMesh mesh;
    mesh.texCoords.emplace();
    SceneFileGroup group{"mat", {}};
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float a = float(i) / cells, b = float(j) / cells;
            mesh.vertices.push_back(FileUnits(Vector3{x0 + a * (x1 - x0), y0 + b * (y1 - y0), z}));
            mesh.texCoords->push_back({a, b});
        }
    auto at = [&](int i, int j) { return static_cast<std::uint16_t>(j * (cells + 1) + i); };
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            SceneFileFace faces[2] = {{at(i, j), at(i + 1, j), at(i + 1, j + 1), 0},
                                      {at(i, j), at(i + 1, j + 1), at(i, j + 1), 0}};
            for (SceneFileFace face : faces) {
                if (facingDown) std::swap(face.b, face.c);
                group.faces.push_back(static_cast<std::uint16_t>(mesh.faces.size()));
                mesh.faces.push_back(face);
            }
        }
    mesh.groups.push_back(group);
    return mesh;
}

// A closed box [low, high] with outward faces.
inline SceneFileMesh Box(const Vector3& low, const Vector3& high)
{
    SceneFileMesh mesh;
    mesh.texCoords.emplace();
    for (int k = 0; k < 8; ++k) {
        mesh.vertices.push_back(FileUnits(Vector3{(k & 1) ? high.x : low.x, (k & 2) ? high.y : low.y,
                                                  (k & 4) ? high.z : low.z}));
        mesh.texCoords->push_back({0, 0});
    }
    static const std::uint16_t kFaces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                                {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    SceneFileGroup group{"mat", {}};
    for (const auto& f : kFaces) {
        group.faces.push_back(static_cast<std::uint16_t>(mesh.faces.size()));
        mesh.faces.push_back({f[0], f[1], f[2], 0});
    }
    mesh.groups.push_back(group);
    return mesh;
}

inline SceneFileObject MeshObject(const std::string& name, SceneFileMesh mesh)
{
    return {name, std::move(mesh), {}, {}};
}

inline SceneFileObject Lamp(const std::string& name, const Vector3& position, const Vector3& colour)
{
    return {name, {}, {}, SceneFileLight{FileUnits(position), colour}};
}

// The scene with a material "mat" added, as SceneLoad reads it.
inline std::unique_ptr<Scene> LoadScene(SceneFile file)
{
    file.materials.push_back(SceneFileMaterial{"mat", {}, "white.tga"});
    auto scene = std::make_unique<Scene>();
    EXPECT_TRUE(ReadSceneData(*scene, WriteSceneFile(file)));
    EXPECT_EQ(scene->defect, "");
    PrepareSceneGroups(*scene);
    return scene;
}

// The corners a, b, c of a face where the light-map renderer draws them.
inline std::array<Vector3, 3> PlacedCorners(const Scene& scene, std::int32_t objectIndex, std::int32_t faceIndex)
{
    const SceneObject& object = scene.objects[std::size_t(objectIndex)];
    const MeshFace& face = object.faces[std::size_t(faceIndex)];
    const Matrix4 placement = ObjectPlacement(object, LightMapTurn(object));
    std::array<Vector3, 3> corners;
    const std::uint16_t indices[3] = {face.a, face.b, face.c};
    for (int k = 0; k < 3; ++k) {
        Vector3 p = object.vertices[indices[k]].position;
        float w = 1.0f;
        Transform(placement, p.x, p.y, p.z, w);
        corners[std::size_t(k)] = p;
    }
    return corners;
}

// One texel of a face's lightmap whose centre lies on the face.
struct FaceTexel {
    int x = 0, y = 0;  // in the atlas, y = 0 the bottom row
    Vector3 point;     // the scene point it shows
    std::array<int, 3> rgb{};
};

// The face's rectangle of texels in its atlas, gutter not counted:
// the lowest column and row, and the column and row past the highest.
inline std::array<int, 4> FaceRectangle(const BakedScene& baked, const BakedFace& face)
{
    const BakedAtlas& atlas = baked.atlases[std::size_t(face.atlas)];
    float u[2] = {1, 0}, v[2] = {1, 0};
    for (const auto& corner : face.uv) {
        u[0] = std::min(u[0], corner[0]), u[1] = std::max(u[1], corner[0]);
        v[0] = std::min(v[0], corner[1]), v[1] = std::max(v[1], corner[1]);
    }
    return {int(std::lround(u[0] * atlas.width)), int(std::lround(v[0] * atlas.height)),
            int(std::lround(u[1] * atlas.width)), int(std::lround(v[1] * atlas.height))};
}

inline std::array<int, 3> AtlasTexel(const BakedAtlas& atlas, int x, int y)
{
    const std::uint8_t* p = &atlas.rgb[(std::size_t(y) * atlas.width + x) * 3];
    return {p[0], p[1], p[2]};
}

// Every texel whose centre lies inside the face's corners on the atlas by
// at least `margin` (barycentric), with the scene point it maps to.
inline std::vector<FaceTexel> TexelsOnFace(const Scene& scene, const BakedScene& baked, const BakedFace& face,
                                           double margin = 1e-3)
{
    const BakedAtlas& atlas = baked.atlases[std::size_t(face.atlas)];
    const std::array<Vector3, 3> corners = PlacedCorners(scene, face.object, face.face);
    double px[3], py[3];
    for (int k = 0; k < 3; ++k) px[k] = face.uv[k][0] * atlas.width, py[k] = face.uv[k][1] * atlas.height;
    const double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
    std::vector<FaceTexel> texels;
    if (area == 0) return texels;
    const std::array<int, 4> rect = FaceRectangle(baked, face);
    for (int y = rect[1]; y < rect[3]; ++y)
        for (int x = rect[0]; x < rect[2]; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            double w[3];
            for (int k = 0; k < 3; ++k) {
                const int i = (k + 1) % 3, j = (k + 2) % 3;
                w[k] = ((px[i] - cx) * (py[j] - cy) - (px[j] - cx) * (py[i] - cy)) / area;
            }
            if (w[0] < margin || w[1] < margin || w[2] < margin) continue;
            FaceTexel texel{x, y, {}, AtlasTexel(atlas, x, y)};
            texel.point = Add(Add(Scale(corners[0], w[0]), Scale(corners[1], w[1])), Scale(corners[2], w[2]));
            texels.push_back(texel);
        }
    return texels;
}

// Ambient plus one light by Lambert's cosine and the falloff, clamped, as bytes.
inline std::array<int, 3> ExpectedLight(const Vector3& point, const Vector3& normal, const Vector3& ambient,
                                        const Vector3& lightPosition, const Vector3& colour, const BakeSettings& s,
                                        double visibility = 1.0)
{
    const Vector3 toLight = Subtract(lightPosition, point);
    const double d = Length(toLight);
    const double cosine = std::max(0.0, double(Dot(normal, toLight)) / d);
    double fall = 1.0;
    if (s.falloff == Falloff::Linear) fall = std::max(0.0, 1.0 - d / s.falloffDistance);
    if (s.falloff == Falloff::InverseSquare) fall = 1.0 / (1.0 + (d / s.falloffDistance) * (d / s.falloffDistance));
    const double k = cosine * fall * visibility;
    auto channel = [&](double a, double c) { return int(std::lround(std::clamp(a + c * k, 0.0, 1.0) * 255.0)); };
    return {channel(ambient.x, colour.x), channel(ambient.y, colour.y), channel(ambient.z, colour.z)};
}

}  // namespace bake_test
