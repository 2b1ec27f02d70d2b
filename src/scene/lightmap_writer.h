// Writing lightmap files of the named-record layout (scene/lightmaps.h),
// the one SceneLoadLightMapNew reads: per face its object and face index,
// a flat colour and, for a face with a lightmap, the image's name (without
// ".tga") and where the face's corners a, b and c lie on that image. Content
// generators and the lightmap baker write their records with it.
#pragma once

#include "common/byte_writer.h"
#include "math/vector3.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The longest image name a record may hold: its length byte, which stores
// the length less one, is at most 126.
inline constexpr std::size_t kMaxLightMapImageName = 127;

struct NamedLightMapRecord {
    std::int32_t object = 0;  // index among the scene's mesh objects
    std::int32_t face = 0;    // index within the object
    Vector3 colour;           // the face's flat colour
    std::string imageName;    // empty: the face has no lightmap
    float uv[3][2] = {};      // lightmap u, v of corners a, b and c
};

// Appends one record. False, appending nothing, when the image name is longer
// than kMaxLightMapImageName.
bool WriteNamedLightMapRecord(ByteWriter& out, const NamedLightMapRecord& record);
