// Reading lightmap files into the faces of a loaded scene.
#include "scene/lightmaps.h"

#include "common/byte_reader.h"
#include "common/log.h"
#include "common/warnings.h"
#include "datalib/datalib.h"
#include "media/textures.h"
#include "scene/scene.h"
#include "scene/scene_params.h"
#include "script/show.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// One record as the file holds it, read whole before anything is applied.
struct LightMapRecord {
    std::int32_t object = 0;
    std::int32_t face = 0;
    Vector3 colour;
    bool hasLightMap = false;
    std::string imageName;   // the named layout only
    float uv[3][2] = {};     // corners a, b, c
};

// Reads the record at the reader's position; false when the data ends
// inside it.
bool ReadLightMapRecord(ByteReader& in, LightMapFormat format, LightMapRecord& record)
{
    record.object = in.Read<std::int32_t>();
    record.face = in.Read<std::int32_t>();
    if (format == LightMapFormat::Indexed) record.hasLightMap = in.Read<std::uint8_t>() != 0;
    const float r = in.Read<float>();
    const float g = in.Read<float>();
    const float b = in.Read<float>();
    record.colour = Vector3{r, g, b};
    if (format == LightMapFormat::Named) record.hasLightMap = in.Read<std::uint8_t>() != 0;
    if (record.hasLightMap) {
        if (format == LightMapFormat::Named) {
            // The length byte counts one byte less than the name holds, so a
            // name has 1 to 256 bytes.
            const std::size_t length = in.Read<std::uint8_t>() + std::size_t{1};
            const auto name = in.Take(length);
            record.imageName.assign(name.begin(), name.end());
        }
        in.ReadBytes(record.uv, sizeof record.uv);
    }
    return !in.failed;
}

std::string LightMapImageName(std::string_view prefix, const LightMapRecord& record, LightMapFormat format)
{
    std::string name(prefix);
    if (format == LightMapFormat::Indexed)
        name += "LM" + std::to_string(record.object) + "_" + std::to_string(record.face);
    else
        name += record.imageName;
    return name + ".tga";
}

// The prepared face the record names, or null. Objects without mapping
// coordinates have no prepared faces, so no face of theirs exists here.
MeshFace* RecordFace(Scene& scene, const LightMapRecord& record)
{
    if (record.object < 0 || static_cast<std::size_t>(record.object) >= scene.objects.size()) return nullptr;
    SceneObject& object = scene.objects[static_cast<std::size_t>(record.object)];
    if (record.face < 0 || static_cast<std::size_t>(record.face) >= object.faces.size()) return nullptr;
    return &object.faces[static_cast<std::size_t>(record.face)];
}

void ApplyLightMapRecord(TextureTable& textures, MeshFace& face, const LightMapRecord& record, std::string_view prefix, LightMapFormat format)
{
    face.colour = record.colour;
    face.lightMap = -1;
    if (!record.hasLightMap) return;
    std::memcpy(face.lightMapUV, record.uv, sizeof face.lightMapUV);
    const std::string image = LightMapImageName(prefix, record, format);
    // Checked here rather than left to the texture table, which would keep an
    // entry for the refused name and give the face an image that can never
    // exist.
    std::vector<std::string> parts;
    if (!SplitDataName(image, parts)) {
        Log() << "ERROR : lightmap image name " << image << " refused (outside the show folder)\n";
        return;
    }
    face.lightMap = AcquireTexture(textures, image);
}

void LoadLightMapFile(ProcContext& ctx, ParamBlock* p, LightMapFormat format, const char* procedure)
{
    Scene* scene = SceneParam(ctx, p, procedure);
    if (!scene) return;
    const char* fileName = TextParam(p, 1);
    std::vector<std::uint8_t> data;
    if (!LibLoadFile(fileName, data)) return;
    ApplyLightMapData(*ctx.show.textures, *scene, data, TextParam(p, 2), format, fileName);
}

}  // namespace

int ApplyLightMapData(TextureTable& textures, Scene& scene, std::span<const std::uint8_t> data, std::string_view prefix,
                      LightMapFormat format, std::string_view fileName)
{
    ByteReader in(data);
    int applied = 0;
    while (!in.AtEnd()) {
        const std::size_t start = in.position;
        LightMapRecord record;
        if (!ReadLightMapRecord(in, format, record)) {
            Log() << "ERROR : lightmap file " << fileName << ": the record at byte " << start
                  << " is cut short, reading stops\n";
            WarnData(fileName, "cut short: the record at byte " + std::to_string(start) + " is cut off");
            break;
        }
        MeshFace* face = RecordFace(scene, record);
        if (!face) {
            Log() << "ERROR : lightmap file " << fileName << ": the record at byte " << start << " names object "
                  << record.object << " face " << record.face << ", which the scene does not have; skipped\n";
            continue;
        }
        ApplyLightMapRecord(textures, *face, record, prefix, format);
        ++applied;
    }
    return applied;
}

void* ProcSceneLoadLightMap(ProcContext& ctx, ParamBlock* p)
{
    LoadLightMapFile(ctx, p, LightMapFormat::Indexed, "SceneLoadLightMap");
    Log() << "We're back \n";
    return nullptr;
}

void* ProcSceneLoadLightMapNew(ProcContext& ctx, ParamBlock* p)
{
    LoadLightMapFile(ctx, p, LightMapFormat::Named, "SceneLoadLightMapNew");
    Log() << "We're back New :-)\n";
    return nullptr;
}
