// Lightmaps: the pre-computed light of a scene's faces. A lightmap file says,
// for each face it mentions, a flat colour and, optionally, a small TGA image
// and where the face's three corners lie on it. Reading one fills the
// `colour`, `lightMap` and `lightMapUV` of the faces of a loaded scene
// (mesh.h) and registers every image with the texture table, which reads each
// image once however many faces name it; TexturesUpload hands them to GL
// later. Faces the file does not mention keep what they had.
//
// The file has no header and no count: records follow each other to the end
// of the file, little-endian, floats in IEEE single precision. Two record
// layouts exist:
//   indexed: object i32, face i32, has-lightmap u8, r g b f32,
//            [u v of corners a, b, c: 6 f32]          image "PREFIXLM<object>_<face>.tga"
//   named:   object i32, face i32, r g b f32, has-lightmap u8,
//            [n u8, n + 1 name bytes, 6 f32]          image "PREFIX<name>.tga"
// The prefix is put in front exactly as given, with no separator.
//
// A lightmap file is outside input. A record cut short by the end of the
// file changes nothing and ends the reading (the records before it stay
// applied); a record naming an object or face the scene does not have is
// skipped; an image name the data library refuses (one that would leave the
// show folder, or holds a zero byte), or that a full texture table cannot
// take, leaves the face without a lightmap, its colour still applied. Each
// of these logs a line; a file that cannot be read or is cut short is also
// the file's warning on standard error (common/warnings.h).
#pragma once

struct TextureTable;

#include "script/procedures.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct Scene;

enum class LightMapFormat : std::uint8_t {
    Indexed,  // SceneLoadLightMap: images named by object and face number
    Named,    // SceneLoadLightMapNew: each record stores its image name
};

// Applies the records of a lightmap file held in `data` to the faces of
// `scene`; `fileName` only names the file in log lines and its warning.
// Returns the number of records applied.
int ApplyLightMapData(TextureTable& textures, Scene& scene, std::span<const std::uint8_t> data, std::string_view prefix,
                      LightMapFormat format, std::string_view fileName);

// Script procedures, each (scene, lightmap file name, image name prefix),
// without a result. A file that cannot be read changes nothing; both log
// their closing line whatever happened.
void* ProcSceneLoadLightMap(ProcContext& ctx, ParamBlock* params);     // the indexed layout
void* ProcSceneLoadLightMapNew(ProcContext& ctx, ParamBlock* params);  // the named layout
