// The light-map mode's batches: an object's faces, in the order the mode
// draws them (each material group's face list in turn), laid out as one
// vertex array, and cut into runs of consecutive faces of a group that share
// their lightmap texture, or all have none. Each run is drawn with one call
// and the state its first face would set, so the pixels are those of drawing
// face by face: the faces keep their order and every face of a run would
// have set the same state.
#pragma once

#include <cstddef>

struct LightMapArrays;
struct SceneObject;

// Floats per vertex of LightMapArrays::vertices, and where each attribute
// starts: u, v; lightmap u, v; r, g, b; x, y, z.
inline constexpr std::size_t kLightMapVertexFloats = 10;
inline constexpr std::size_t kLightMapUVAt = 2;
inline constexpr std::size_t kLightMapColourAt = 4;
inline constexpr std::size_t kLightMapPositionAt = 7;

// The object's arrays for lightmap coordinates scaled by `scale` about their
// centre, built now when the object has none yet or its faces' lightmaps and
// colours, or the scale, changed since they were built.
const LightMapArrays& CurrentLightMapArrays(const SceneObject& object, float scale);
