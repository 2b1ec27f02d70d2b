// Scene data: the 20 scene slots that SceneLoad fills from 3DS files, and
// the records every other part of the engine reads and poses — materials,
// mesh objects with their prepared meshes, cameras and omni lights. Scenes
// are referred to by slot number; objects, cameras and lights by their index
// in the slot.
//
// A slot keeps its whole file for the life of the program: names, raw vertex
// positions, raw faces, raw texture coordinates and the face lists of
// material groups are views into `fileData`, not copies. Every length and
// position taken from a file is divided by 50 (kSceneScale); directions and
// colours are taken as they are.
//
// A scene file is outside input. The loader checks every chunk length, count
// and name against the chunk that holds it and refuses, with a log line,
// whatever does not fit: malformed chunks end their walk, counts are cut to
// what the chunk holds, faces naming missing vertices and groups naming
// missing faces are refused, and the per-scene limits below are never
// overrun.
#pragma once

#include "anim/keytracks.h"
#include "anim/quaternion.h"
#include "math/bounding_box.h"
#include "math/matrix4.h"
#include "math/vector3.h"
#include "scene/mesh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr int kMaxScenes = 20;
constexpr int kMaxSceneMaterials = 1000;
constexpr int kMaxSceneObjects = 1000;
constexpr int kMaxSceneCameras = 10;
constexpr int kMaxSceneLights = 10;
// File units per scene unit.
constexpr double kSceneScale = 50.0;

struct Material {
    std::string_view name;                        // empty when the material has no name chunk
    std::uint16_t transparency = 0;               // percent
    std::optional<std::string_view> textureName;  // the first texture map's file name
    std::int32_t textureIndex = -1;               // set by SceneLoadTextures; -1 = no texture
};

// The faces of one object that use one material.
struct MaterialGroup {
    std::string_view materialName;
    const Material* material = nullptr;  // null when no material of the scene has that name
    std::uint16_t faceCount = 0;
    std::span<const std::uint8_t> faceIndices;  // faceCount u16 face indices in the file

    std::uint16_t FaceIndex(std::size_t n) const;
};

// The light-map mode's vertex arrays of one object, built by the renderer
// on the object's first draw in that mode and built again whenever the
// faces' lightmaps or colours, or the lightmap scale, differ from those they
// were built from. A run is a stretch of consecutive faces of one material
// group that share their lightmap (or all have none): one draw call.
struct LightMapRun {
    std::int32_t group = 0;
    std::int32_t lightMap = -1;  // texture index; -1: faces in their flat colour
    std::int32_t first = 0;      // first vertex
    std::int32_t count = 0;      // vertices, three per face
};

struct FaceLighting {
    std::int32_t lightMap = -1;
    float lightMapUV[3][2] = {};
    Vector3 colour;
};

struct LightMapArrays {
    bool built = false;
    float scale = 0.0f;
    std::vector<FaceLighting> lighting;  // per face, what the arrays hold
    // Per vertex u, v, lightmap u, v (scaled), r, g, b, x, y, z.
    std::vector<float> vertices;
    std::vector<LightMapRun> runs;
};

struct SceneObject {
    std::int32_t vertexCount = 0;
    std::int32_t faceCount = 0;
    std::int32_t edgeCount = 0;
    std::int32_t texCoordCount = 0;  // 0 when the object has none
    std::int32_t groupCount = 0;
    std::int32_t castsShadow = 0;    // read by the stencil shadows
    std::int32_t silhouetteCount = 0;
    // Per group, 3 x faceCount interleaved GL_T2F_N3F_V3F vertices.
    std::vector<std::vector<float>> groupTriangles;
    std::string_view name;
    std::span<const std::uint8_t> rawVertices;   // vertexCount x (x, y, z) floats, not scaled
    Vector3 xAxis, yAxis, zAxis;                 // the local axes, as given
    Vector3 origin;                              // scaled
    Vector3 rotationPoint;                       // zero unless a procedure sets it
    Matrix4 localSystem;                         // rows 0-2 of the 3x3 block are the axes
    Vector3 colour{0.5f, 0.5f, 0.5f};
    std::span<const std::uint8_t> rawFaces;      // faceCount x (a, b, c, flags) u16
    std::span<const std::uint8_t> rawTexCoords;  // texCoordCount x (u, v) floats
    std::vector<MeshVertex> vertices;            // prepared (mesh.h)
    std::vector<MeshFace> faces;
    std::vector<MeshEdge> edges;
    std::vector<std::int32_t> edgeList;
    std::optional<BoundingBox> bounds;           // none until prepared, and for no vertices
    std::vector<MaterialGroup> groups;
    std::unique_ptr<VectorTrack> positionTrack;
    std::unique_ptr<RotationTrack> rotationTrack;
    Vector3 position;                            // current position
    Vector3 pivot;                               // from the keyframer, scaled
    AxisAngle rotation;                          // current rotation, degrees
    mutable LightMapArrays lightMapArrays;       // the renderer's, see above

    // The scaled position of vertex i, read from the raw file data.
    Vector3 ScaledVertex(std::size_t i) const;
    // New local axes (as given) and origin (scaled); the object is put at its
    // origin, unrotated.
    void SetLocalSystem(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& scaledOrigin);
};

struct SceneCamera {
    float fov = 45.0f;  // degrees
    Vector3 origin;     // scaled
    Vector3 target;     // scaled
    Vector3 direction, up, right;              // the frame as last evaluated
    Vector3 workRight, workUp, workDirection;  // working copies of the evaluation
    float roll = 0.0f;  // degrees
    std::unique_ptr<VectorTrack> originTrack;
    std::unique_ptr<ScalarTrack> rollTrack;
    std::unique_ptr<ScalarTrack> fovTrack;
    std::unique_ptr<VectorTrack> targetTrack;
    Matrix4 viewMatrix;
    // Visibility set numbers: drawn from this camera, casting shadows, and a
    // mirror set nothing reads; -1 = none.
    std::int32_t visibleSet = -1;
    std::int32_t shadowSet = -1;
    std::int32_t mirrorSet = -1;
    std::string_view name;
};

struct OmniLight {
    Vector3 position;  // scaled
    std::unique_ptr<VectorTrack> positionTrack;
    std::string_view name;
    std::array<float, 4> diffuse{};  // r, g, b, 1
    std::array<float, 4> ambient{};  // r, g, b, 1; changed by SceneLightAmbient
};

struct Scene {
    std::string fileName;                          // as given to SceneLoad
    std::vector<std::uint8_t> fileData;            // the whole file, kept for the life of the program
    std::int32_t frameStart = 0;
    std::int32_t frameEnd = 0;
    std::int32_t frameCount = 0;
    std::array<float, 4> ambient{};                // r, g, b, a (a stays 0)
    std::vector<Material> materials;               // at most kMaxSceneMaterials, file order
    std::vector<SceneObject> objects;              // mesh objects only, at most kMaxSceneObjects
    std::vector<std::int32_t> transparentObjects;  // object indices drawn as transparent
    std::vector<std::int32_t> opaqueObjects;       // every other object
    std::vector<SceneCamera> cameras;              // at most kMaxSceneCameras
    std::vector<OmniLight> lights;                 // at most kMaxSceneLights
    std::string defect;  // the first defect met in the file ("cut short: ..."); empty when it read whole
};

// The scene slots. Slots are filled in order and never reused or cleared:
// a failed load still uses up its slot, which then holds nothing.
struct SceneSlots {
    std::array<Scene, kMaxScenes> scenes;
    std::int32_t sceneCount = 0;  // the next free slot
};
// The slot `number` if it has been loaded (successfully or not), else null.
Scene* SceneAt(SceneSlots& scenes, std::int32_t number);

// Index of the first material, object, camera or light with exactly this
// name, or -1.
int FindMaterial(const Scene& scene, std::string_view name);
int FindObject(const Scene& scene, std::string_view name);
int FindCamera(const Scene& scene, std::string_view name);
int FindLight(const Scene& scene, std::string_view name);

// Reads the named file through the data library into `scene`, which must be
// empty, prepares its meshes and reads its keyframer block. False when the
// file cannot be loaded (the slot stays empty) or does not start with a
// kChunkMain chunk (the slot keeps the bytes, nothing else); a file that is
// damaged further in is read as far as it holds and gives true, with its
// first defect in `defect`. Each failure and defect is the name's warning on
// standard error (common/warnings.h).
bool ReadScene(Scene& scene, std::string_view fileName);

// What the warning says of a file without the scene file's first chunk.
constexpr const char* kNotASceneFile = "not a 3DS scene file (it does not start with a 0x4D4D chunk)";

// The same for a file already in memory; the scene takes the bytes. Warns
// about nothing: the caller knows the file's name.
bool ReadSceneData(Scene& scene, std::vector<std::uint8_t> data);

// Builds the group triangle arrays of every object (the last step of a load).
void PrepareSceneGroups(Scene& scene);

// Loads a scene into the next free slot: ReadScene, then the group arrays.
// Returns the slot number, also when reading failed (the slot is used up,
// empty); -1 with a log line when all kMaxScenes slots are taken.
std::int32_t LoadSceneSlot(SceneSlots& scenes, std::string_view fileName);
