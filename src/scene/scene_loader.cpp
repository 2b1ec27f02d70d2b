// The 3DS scene loader: the slots, the editor block (ambient colour,
// materials, meshes, cameras, omni lights) and the order of a load. Every
// count and length is checked against the chunk that holds it; the records
// keep views into the slot's file instead of copies.
#include "scene/scene.h"

#include "common/byte_reader.h"
#include "common/warnings.h"
#include "datalib/datalib.h"
#include "scene/chunk_ids.h"
#include "scene/chunks.h"
#include "scene/keyframer.h"
#include "scene/scene_log.h"
#include "scene/visibility.h"

#include <cstring>

// Any number below sceneCount names a slot that a load has used, even one that failed and holds
// nothing; negative or later numbers give null.
Scene* SceneAt(SceneSlots& scenes, std::int32_t number)
{
    if (number < 0 || number >= scenes.sceneCount) return nullptr;
    return &scenes.scenes[static_cast<std::size_t>(number)];
}

// Reads the n-th u16 of the file's face list by byte copy, since the view into fileData need not
// be aligned for a u16; n must stay below faceCount, which ReadRecords matched to the span's
// length.
std::uint16_t MaterialGroup::FaceIndex(std::size_t n) const
{
    std::uint16_t index;
    std::memcpy(&index, faceIndices.data() + 2 * n, sizeof index);
    return index;
}

// Vertex i is 12 bytes (three floats) in the raw view, copied out to avoid unaligned reads and
// divided by kSceneScale: raw (100, 0, -25) gives (2, 0, -0.5). No bounds check, so i must be
// below vertexCount.
Vector3 SceneObject::ScaledVertex(std::size_t i) const
{
    float raw[3];
    std::memcpy(raw, rawVertices.data() + 12 * i, sizeof raw);
    return Divide(Vector3{raw[0], raw[1], raw[2]}, kSceneScale);
}

// Besides storing the axes as rows of localSystem, it moves position back to the origin and zeroes
// the rotation angle (the axis is kept), so an object without tracks is posed as loaded.
void SceneObject::SetLocalSystem(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& scaledOrigin)
{
    xAxis = x;
    yAxis = y;
    zAxis = z;
    origin = scaledOrigin;
    localSystem.Identity();
    localSystem.SetRow(x, 0);
    localSystem.SetRow(y, 1);
    localSystem.SetRow(z, 2);
    position = origin;
    rotation.degrees = 0.0f;
}

namespace {

// A linear scan in which the first match wins, so duplicate names resolve to the earliest record;
// unnamed materials have an empty name and match an empty query.
template <typename Record>
int FindByName(const std::vector<Record>& records, std::string_view name)
{
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].name == name) return static_cast<int>(i);
    return -1;
}

// Sub-chunk searches start at this offset so they skip the holding chunk's own header.
constexpr std::size_t kHeader = Chunk::kChunkHeaderSize;

// A colour holder's three-float colour chunk; false when there is none or
// it is too short.
bool ReadFloatColour(const Chunk& holder, std::size_t start, Vector3& colour)
{
    Chunk chunk;
    if (!FindChunk(kChunkColourFloats, holder, start, chunk)) return false;
    ByteReader reader(chunk.Contents());
    Vector3 value = ReadChunkVector(reader);
    // The reader is checked once after all reads: a cut-off chunk shows as `failed` rather than
    // stopping mid-read.
    if (reader.failed) {
        Log() << "ERROR : colour chunk cut off \n";
        NoteDataDefect("damaged: a colour chunk is cut off");
        return false;
    }
    // On failure `colour` is left untouched, so callers' defaults survive (ReadLight relies on
    // this for white).
    colour = value;
    return true;
}

void ReadAmbient(Scene& scene, const Chunk& editor)
{
    Chunk holder;
    if (!FindChunk(kChunkAmbient, editor, kHeader, holder)) return;
    Log() << "Found Scene AMB color \n";
    Vector3 colour;
    // A float colour wins; the byte colour is only tried when the float chunk is missing or cut
    // off.
    if (ReadFloatColour(holder, kHeader, colour)) {
        scene.ambient = {colour.x, colour.y, colour.z, 0.0f};
        Log() << "Scene Ambient " << colour.x << "," << colour.y << "," << colour.z << "," << scene.ambient[3]
              << "\n";
        return;
    }
    Chunk bytes;
    if (!FindChunk(kChunkColourBytes, holder, kHeader, bytes)) return;
    // The byte colour needs three bytes; any extra are ignored.
    if (bytes.Contents().size() < 3) {
        Log() << "ERROR : colour chunk cut off \n";
        NoteDataDefect("damaged: a colour chunk is cut off");
        return;
    }
    // Each byte maps linearly to 0..1, e.g. 51 gives 0.2; alpha is not written and stays 0.
    for (int i = 0; i < 3; ++i) scene.ambient[i] = static_cast<float>(bytes.Contents()[i] / 255.0);
}

// The text inside sub-chunk `id` of `parent`, if there is one.
std::optional<std::string_view> SubChunkText(const Chunk& parent, std::uint16_t id)
{
    Chunk chunk;
    if (!FindChunk(id, parent, kHeader, chunk)) return std::nullopt;
    return ReadChunkText(chunk.Contents());
}

void ReadMaterials(Scene& scene, const Chunk& editor)
{
    Log() << "---- Material list ----\n";
    for (const Chunk& chunk : FindChunks(kChunkMaterial, editor, kHeader)) {
        // The cap is checked before each push, so at most kMaxSceneMaterials are kept and the rest
        // of the chunks are skipped with one log line.
        if (scene.materials.size() == kMaxSceneMaterials) {
            Log() << "ERROR : more than " << kMaxSceneMaterials << " materials, the rest are ignored\n";
            break;
        }
        Material material;
        if (auto name = SubChunkText(chunk, kChunkMaterialName)) {
            material.name = *name;
        } else {
            Log() << "WARNING : material without a name \n";
        }
        Log() << scene.materials.size() << " Material, Name " << material.name << "\n";
        Chunk transparency, percentage;
        // Transparency is read only when both the transparency chunk and its percentage chunk are
        // present; otherwise it stays 0, i.e. opaque.
        if (FindChunk(kChunkTransparency, chunk, kHeader, transparency) &&
            FindChunk(kChunkPercentage, transparency, kHeader, percentage)) {
            ByteReader reader(percentage.Contents());
            material.transparency = reader.Read<std::uint16_t>();
        }
        Chunk map;
        if (FindChunk(kChunkTextureMap, chunk, kHeader, map)) {
            material.textureName = SubChunkText(map, kChunkMapFileName);
            if (material.textureName) Log() << "Map1 " << *material.textureName << "\n";
        }
        // ReadSceneData reads all materials before any object, so the addresses ReadGroups takes
        // into this vector stay valid as long as nothing later adds to it.
        scene.materials.push_back(material);
    }
}

// A u16 count and that many records of `recordSize` bytes behind it. A count
// larger than the chunk holds is cut to the whole records that are there.
std::uint16_t ReadRecords(std::span<const std::uint8_t> contents, std::size_t recordSize, const char* what,
                          std::string_view owner, std::span<const std::uint8_t>& records)
{
    ByteReader reader(contents);
    std::uint16_t count = reader.Read<std::uint16_t>();
    // Only whole records after the 2-byte count are available: 2 + 30 bytes of 12-byte records
    // hold 2, so a claim of 5 is cut to 2.
    std::size_t available = reader.Remaining() / recordSize;
    if (count > available) {
        Log() << "ERROR : " << owner << " claims " << count << " " << what << ", its chunk holds " << available
              << "\n";
        NoteDataDefect("damaged: " + std::string(owner) + " claims " + std::to_string(count) + " " + what +
                       ", its chunk holds " + std::to_string(available));
        count = static_cast<std::uint16_t>(available);
    }
    // The returned span covers exactly count records, so later per-record reads within count stay
    // inside the chunk.
    records = contents.subspan(reader.position, count * recordSize);
    return count;
}

// True when every corner of every face names a vertex of the object.
bool FacesNameVertices(const SceneObject& object)
{
    for (std::int32_t f = 0; f < object.faceCount; ++f) {
        std::uint16_t corners[3];
        // Each face is 8 bytes: three u16 corners, then a flags word that is not checked here.
        std::memcpy(corners, object.rawFaces.data() + 8 * f, sizeof corners);
        for (std::uint16_t corner : corners) {
            if (corner >= object.vertexCount) {
                Log() << "ERROR : face " << f << " of object " << object.name << " uses vertex " << corner
                      << " of " << object.vertexCount << ": its faces are refused\n";
                NoteDataDefect("damaged: face " + std::to_string(f) + " of object " + std::string(object.name) +
                               " uses vertex " + std::to_string(corner) + " of " + std::to_string(object.vertexCount));
                // One bad corner refuses the whole face list; the caller then zeroes faceCount and
                // rawFaces so every later corner lookup falls within rawVertices.
                return false;
            }
        }
    }
    return true;
}

// The material groups behind the face list; returns true when one of them
// uses a material of more than 50 percent transparency.
bool ReadGroups(Scene& scene, SceneObject& object, const Chunk& faceChunk, std::size_t groupsStart)
{
    std::vector<Chunk> chunks = FindChunks(kChunkFaceMaterial, faceChunk, groupsStart);
    if (chunks.empty()) {
        Log() << "WARNING : This object has no materail \n";
        return false;
    }
    bool transparent = false;
    object.groups.reserve(chunks.size());
    for (const Chunk& chunk : chunks) {
        MaterialGroup group;
        std::size_t nameSize = 0;
        // A group chunk is the material name, then a u16 count and u16 face indices; nameSize
        // moves past the name.
        group.materialName = ReadChunkText(chunk.Contents(), &nameSize);
        group.faceCount = ReadRecords(chunk.Contents().subspan(nameSize), 2, "group faces", object.name,
                                      group.faceIndices);
        bool valid = true;
        // The scan stops at the first face index beyond faceCount. If the object's faces were
        // refused, faceCount is 0 and any group naming a face is refused, while an empty group is
        // kept.
        for (std::size_t n = 0; n < group.faceCount && valid; ++n) {
            if (group.FaceIndex(n) >= object.faceCount) {
                Log() << "ERROR : group " << group.materialName << " of object " << object.name << " names face "
                      << group.FaceIndex(n) << " of " << object.faceCount << ": the group is refused\n";
                NoteDataDefect("damaged: group " + std::string(group.materialName) + " of object " +
                               std::string(object.name) + " names face " + std::to_string(group.FaceIndex(n)) +
                               " of " + std::to_string(object.faceCount));
                valid = false;
            }
        }
        // A refused group is neither stored nor counted, so groupCount always equals
        // groups.size().
        if (!valid) continue;
        int index = FindMaterial(scene, group.materialName);
        if (index >= 0) {
            group.material = &scene.materials[static_cast<std::size_t>(index)];
            // Strictly above 50: a 50 percent material leaves the object opaque, 51 makes it
            // transparent.
            if (group.material->transparency > 50) transparent = true;
        } else {
            Log() << "WARNING : material " << group.materialName << " not found, the group has no texture \n";
        }
        object.groups.push_back(group);
        ++object.groupCount;
        Log() << "Mat " << group.materialName << " num " << index << " entries " << group.faceCount << "\n";
    }
    return transparent;
}

void ReadLocalAxes(SceneObject& object, const Chunk& chunk)
{
    ByteReader reader(chunk.Contents());
    Vector3 x = ReadChunkVector(reader), y = ReadChunkVector(reader), z = ReadChunkVector(reader);
    Vector3 origin = ReadChunkVector(reader);
    if (reader.failed) {
        Log() << "ERROR : local axes of object " << object.name << " cut off \n";
        NoteDataDefect("damaged: the local axes of object " + std::string(object.name) + " are cut off");
        return;
    }
    object.SetLocalSystem(x, y, z, Divide(origin, kSceneScale));
    Log() << "XAxis: " << x << "\n" << "YAxis: " << y << "\n" << "ZAxis: " << z << "\n"
          << "Origin " << object.origin << "\n";
}

void ReadMeshObject(Scene& scene, const Chunk& mesh, std::string_view name)
{
    // Objects past the cap are dropped before anything is read, so no index is assigned to them.
    if (scene.objects.size() == kMaxSceneObjects) {
        Log() << "ERROR : object " << name << " refused: a scene holds at most " << kMaxSceneObjects
              << " objects\n";
        return;
    }
    SceneObject object;
    object.name = name;

    Chunk chunk;
    if (FindChunk(kChunkVertices, mesh, kHeader, chunk)) {
        object.vertexCount = ReadRecords(chunk.Contents(), 12, "vertices", name, object.rawVertices);
        Log() << "Vert " << object.vertexCount << "\n";
    }
    Chunk faceChunk;
    bool hasFaces = FindChunk(kChunkFaces, mesh, kHeader, faceChunk);
    std::size_t groupsStart = 0;
    if (hasFaces) {
        object.faceCount = ReadRecords(faceChunk.Contents(), 8, "faces", name, object.rawFaces);
        Log() << "Face " << object.faceCount << "\n";
        // The material group chunks follow the face records: header, 2-byte count, 8 bytes per
        // face, e.g. 10 faces start them at kHeader + 82. It is taken before the face check may
        // zero faceCount.
        groupsStart = kHeader + 2 + 8 * static_cast<std::size_t>(object.faceCount);
        if (!FacesNameVertices(object)) {
            object.faceCount = 0;
            object.rawFaces = {};
        }
    }

    bool transparent = false;
    // Mesh preparation runs only for objects with mapping coordinates; others are still stored,
    // but with no prepared vertices, faces, edges or bounds and no groups.
    if (FindChunk(kChunkTexCoords, mesh, kHeader, chunk)) {
        object.texCoordCount = ReadRecords(chunk.Contents(), 8, "mapping coordinates", name, object.rawTexCoords);
        Log() << "MapVert " << object.texCoordCount << "\n";
        if (object.texCoordCount < object.vertexCount)
            Log() << "WARNING : object " << name << " has " << object.texCoordCount << " mapping coordinates for "
                  << object.vertexCount << " vertices, the others get 0 \n";
        if (hasFaces) {
            transparent = ReadGroups(scene, object, faceChunk, groupsStart);
        } else {
            Log() << "WARNING : This object has no materail \n";
        }
        BuildFaces(object);
        BuildVertices(object);
        BuildEdges(object);
        BuildBounds(object);
    } else {
        Log() << "WARNING : This object has no mapping coordinates \n";
    }

    // Local axes are read whether or not the mesh was prepared; without this chunk the object
    // keeps identity axes and a zero origin.
    if (FindChunk(kChunkLocalAxes, mesh, kHeader, chunk)) ReadLocalAxes(object, chunk);

    // The index is taken before the push, so it is the object's index in `objects`.
    auto index = static_cast<std::int32_t>(scene.objects.size());
    (transparent ? scene.transparentObjects : scene.opaqueObjects).push_back(index);
    scene.objects.push_back(std::move(object));
}

void ReadCamera(Scene& scene, const Chunk& chunk, std::string_view name)
{
    // Logged before the cap check, so a refused camera still appears in the log with the index it
    // would have had.
    Log() << "Camera " << scene.cameras.size() << " : " << name << "\n";
    if (scene.cameras.size() == kMaxSceneCameras) {
        Log() << "ERROR : camera " << name << " refused: a scene holds at most " << kMaxSceneCameras
              << " cameras\n";
        return;
    }
    ByteReader reader(chunk.Contents());
    Vector3 position = ReadChunkVector(reader), target = ReadChunkVector(reader);
    // Bank and lens are read only to check the chunk's length and to be logged; fov keeps its
    // default until a track sets it.
    float bank = reader.Read<float>();
    float lens = reader.Read<float>();
    if (reader.failed) {
        Log() << "ERROR : camera " << name << " refused: its chunk is cut off\n";
        NoteDataDefect("damaged: the chunk of camera " + std::string(name) + " is cut off");
        return;
    }
    // The record is added only after every check, so a refused camera takes no index.
    SceneCamera& camera = scene.cameras.emplace_back();
    camera.name = name;
    camera.origin = Divide(position, kSceneScale);
    camera.target = Divide(target, kSceneScale);
    Log() << "Origin " << camera.origin << "\n" << "Target " << camera.target << "\n"
          << "BANK " << bank << "\n" << "LENS " << lens << "\n";
}

void ReadLight(Scene& scene, const Chunk& chunk, std::string_view name)
{
    Log() << "Light \n";
    if (scene.lights.size() == kMaxSceneLights) {
        Log() << "ERROR : light " << name << " refused: a scene holds at most " << kMaxSceneLights << " lights\n";
        return;
    }
    ByteReader reader(chunk.Contents());
    Vector3 position = ReadChunkVector(reader);
    if (reader.failed) {
        Log() << "ERROR : light " << name << " refused: its chunk is cut off\n";
        NoteDataDefect("damaged: the chunk of light " + std::string(name) + " is cut off");
        return;
    }
    Vector3 colour{1.0f, 1.0f, 1.0f};
    // The colour sub-chunk is searched after the 12-byte position that opens the light chunk.
    if (!ReadFloatColour(chunk, kHeader + 12, colour))
        Log() << "WARNING : light " << name << " has no colour, white is used \n";
    OmniLight& light = scene.lights.emplace_back();
    light.name = name;
    light.position = Divide(position, kSceneScale);
    light.diffuse = {colour.x, colour.y, colour.z, 1.0f};
    // Ambient starts as the diffuse colour.
    light.ambient = light.diffuse;
    Log() << "LigDif " << colour.x << " " << colour.y << " " << colour.z << "\n"
          << "Position " << light.position << "\n";
}

void ReadObjects(Scene& scene, const Chunk& editor)
{
    Log() << "---- Object list ----\n";
    int i = 0;
    for (const Chunk& chunk : FindChunks(kChunkObject, editor, kHeader)) {
        std::size_t nameSize = 0;
        std::string_view name = ReadChunkText(chunk.Contents(), &nameSize);
        Log() << i << ".obj, Name " << name << "\n";
        // Sub-chunks begin after the object's name, so the search skips the name's bytes.
        std::size_t start = kHeader + nameSize;
        Chunk part;
        // The three kinds are each looked for, so one object chunk holding several adds a record
        // to each list; `i` counts object chunks, not meshes, and only feeds the log.
        if (FindChunk(kChunkMesh, chunk, start, part)) ReadMeshObject(scene, part, name);
        if (FindChunk(kChunkCamera, chunk, start, part)) ReadCamera(scene, part, name);
        if (FindChunk(kChunkLight, chunk, start, part)) ReadLight(scene, part, name);
        ++i;
    }
}

}  // namespace

int FindMaterial(const Scene& scene, std::string_view name) { return FindByName(scene.materials, name); }
int FindObject(const Scene& scene, std::string_view name) { return FindByName(scene.objects, name); }
int FindCamera(const Scene& scene, std::string_view name) { return FindByName(scene.cameras, name); }
int FindLight(const Scene& scene, std::string_view name) { return FindByName(scene.lights, name); }

bool ReadSceneData(Scene& scene, std::vector<std::uint8_t> data)
{
    scene.fileData = std::move(data);
    // Clears any defect left over so `defect` reports this file's first one only.
    TakeDataDefect();  // a defect noted before is another file's
    Chunk file;
    if (!ReadTopChunk(scene.fileData, file) || file.id != kChunkMain) {
        Log() << "ERROR : not a 3DS scene file (no 0x4D4D chunk at its start)\n";
        // A defect noted while reading the top chunk is dropped: the caller reports kNotASceneFile
        // instead.
        TakeDataDefect();
        return false;
    }

    Chunk editor;
    // Materials are read before objects so that ReadGroups can find them by name and point at
    // them.
    if (FindChunk(kChunkEditor, file, kHeader, editor)) {
        ReadAmbient(scene, editor);
        ReadMaterials(scene, editor);
        ReadObjects(scene, editor);
    } else {
        Log() << "WARNING : no editor block, the scene holds no objects \n";
    }

    Chunk keyframer;
    if (!FindChunk(kChunkKeyframer, file, kHeader, keyframer)) {
        Log() << "No Keyframes \n";
    } else {
        Log() << "Found some KEYFRAMES\n";
        ReadKeyframer(scene, keyframer);
    }
    // Whatever was noted first during the walk becomes the scene's defect; it is empty when the
    // file read whole.
    scene.defect = TakeDataDefect();
    return true;
}

bool ReadScene(Scene& scene, std::string_view fileName)
{
    Log() << "Scene " << fileName << "\n";
    std::vector<std::uint8_t> data;
    // When the file cannot be loaded, nothing is stored, not even the name.
    if (!LibLoadFile(fileName, data)) return false;
    if (!ReadSceneData(scene, std::move(data))) {
        WarnData(fileName, kNotASceneFile);
        return false;
    }
    // The name is set only on success, so a slot whose read failed keeps an empty fileName.
    scene.fileName = std::string(fileName);
    if (!scene.defect.empty()) WarnData(fileName, scene.defect);
    return true;
}

void PrepareSceneGroups(Scene& scene)
{
    // An empty scene has no objects, so this does nothing for a slot whose read failed.
    for (SceneObject& object : scene.objects) BuildGroupTriangles(object);
}

std::int32_t LoadSceneSlot(SceneSlots& scenes, std::string_view fileName)
{
    if (scenes.sceneCount >= kMaxScenes) {
        Log() << "ERROR : scene " << fileName << " refused: all " << kMaxScenes << " scene slots are used\n";
        WarnData(fileName, "refused: all " + std::to_string(kMaxScenes) + " scene slots are used");
        return -1;
    }
    // The slot is taken before reading, and ReadScene's result is not checked: a failed read still
    // uses it up.
    std::int32_t s = scenes.sceneCount;
    Scene& slot = scenes.scenes[static_cast<std::size_t>(s)];
    ReadScene(slot, fileName);
    PrepareSceneGroups(slot);
    // The count grows only after reading and preparation, so SceneAt does not see the slot while
    // it is being filled.
    scenes.sceneCount = s + 1;
    return s;
}
