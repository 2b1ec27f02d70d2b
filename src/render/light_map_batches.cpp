// Building the light-map mode's vertex arrays and runs of an object.
#include "render/light_map_batches.h"

#include "scene/scene.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// These are the per-face values whose change makes the arrays stale: the lightmap number, the
// lightmap coordinates and the colour.
FaceLighting LightingOf(const MeshFace& face)
{
    FaceLighting lighting;
    lighting.lightMap = face.lightMap;
    std::memcpy(lighting.lightMapUV, face.lightMapUV, sizeof lighting.lightMapUV);
    lighting.colour = face.colour;
    return lighting;
}

// Compared as bits: a face whose values did not change never rebuilds, even
// one holding a NaN.
bool SameLighting(const FaceLighting& a, const FaceLighting& b)
{
    return a.lightMap == b.lightMap && std::memcmp(a.lightMapUV, b.lightMapUV, sizeof a.lightMapUV) == 0 &&
           std::memcmp(&a.colour, &b.colour, sizeof a.colour) == 0;
}

bool Current(const SceneObject& object, const LightMapArrays& arrays, float scale)
{
    // The scale is compared by its bits too, so 0.0 and -0.0 count as different and cause a
    // rebuild, while a NaN scale matches itself.
    if (!arrays.built || std::memcmp(&arrays.scale, &scale, sizeof scale) != 0) return false;
    // A different face count means the face list changed, and the arrays are rebuilt.
    if (arrays.lighting.size() != object.faces.size()) return false;
    for (std::size_t f = 0; f < object.faces.size(); ++f)
        if (!SameLighting(LightingOf(object.faces[f]), arrays.lighting[f])) return false;
    return true;
}

void AppendFace(const SceneObject& object, const MeshFace& face, float scale, std::vector<float>& out)
{
    const std::uint16_t corners[3] = {face.a, face.b, face.c};
    for (int k = 0; k < 3; ++k) {
        // Each corner appends ten floats in the kLightMapVertexFloats layout. The lightmap
        // coordinates are scaled about 0.5, so with scale 2 a lightmap u of 0.75 becomes 2 * 0.25
        // + 0.5 = 1.0.
        const MeshVertex& vertex = object.vertices[corners[k]];
        // The same float expression the face-by-face drawing used.
        out.insert(out.end(), {vertex.u, vertex.v, scale * (face.lightMapUV[k][0] - 0.5f) + 0.5f,
                               scale * (face.lightMapUV[k][1] - 0.5f) + 0.5f, face.colour.x, face.colour.y,
                               face.colour.z, vertex.position.x, vertex.position.y, vertex.position.z});
    }
}

void Build(const SceneObject& object, float scale, LightMapArrays& arrays)
{
    // The snapshot of each face's lighting taken here is what Current compares against later.
    arrays.built = true;
    arrays.scale = scale;
    arrays.lighting.clear();
    arrays.lighting.reserve(object.faces.size());
    for (const MeshFace& face : object.faces) arrays.lighting.push_back(LightingOf(face));
    arrays.vertices.clear();
    arrays.runs.clear();
    // This running vertex count gives each new run its first vertex.
    std::int32_t vertices = 0;
    for (std::size_t g = 0; g < object.groups.size(); ++g) {
        const MaterialGroup& group = object.groups[g];
        // At most as many faces are read as faceIndices has pairs of entries for, even when
        // faceCount names more.
        const std::size_t listed = std::min<std::size_t>(group.faceCount, group.faceIndices.size() / 2);
        for (std::size_t n = 0; n < listed; ++n) {
            const std::size_t f = group.FaceIndex(n);
            // A face number beyond the face list is skipped and adds no vertices.
            if (f >= object.faces.size()) continue;
            const MeshFace& face = object.faces[f];
            const auto groupNumber = static_cast<std::int32_t>(g);
            // A run ends at each change of group or lightmap. For example, faces with lightmaps 4,
            // 4 and -1 in group 0 give the runs (0, 4, 0, 6) and (0, -1, 6, 3).
            if (arrays.runs.empty() || arrays.runs.back().group != groupNumber ||
                arrays.runs.back().lightMap != face.lightMap)
                arrays.runs.push_back(LightMapRun{groupNumber, face.lightMap, vertices, 0});
            AppendFace(object, face, scale, arrays.vertices);
            arrays.runs.back().count += 3;
            vertices += 3;
        }
    }
}

}  // namespace

// The arrays are stored in the object and written through a const object, so they are built lazily
// and reused from frame to frame until Current sees a change.
const LightMapArrays& CurrentLightMapArrays(const SceneObject& object, float scale)
{
    LightMapArrays& arrays = object.lightMapArrays;
    if (!Current(object, arrays, scale)) Build(object, scale, arrays);
    return arrays;
}
