// The 3DS writer: chunks little-endian, each length patched in when the
// chunk is closed.
#include "scene/scene_writer.h"

void ChunkWriter::Begin(std::uint16_t id)
{
    // Records where the chunk starts and writes its 6-byte header with a zero length; End patches
    // the length at the offset kept on this stack.
    open.push_back(out.Size());
    out.Write(id);
    out.Write<std::uint32_t>(0);  // the length, known at End
}

void ChunkWriter::End()
{
    // Closes the innermost open chunk, so Begin and End must pair like brackets. The length counts
    // the header too: a chunk begun at offset 10 with 12 bytes of contents ends at 28, and 18 is
    // written at offset 12.
    std::size_t start = open.back();
    open.pop_back();
    out.WriteAt(start + sizeof(std::uint16_t), static_cast<std::uint32_t>(out.Size() - start));
}

void ChunkWriter::Whole(std::uint16_t id, std::span<const std::uint8_t> contents)
{
    // Contents of n bytes give a chunk of n + 6 bytes.
    Begin(id);
    out.WriteBytes(contents);
    End();
}

void ChunkWriter::Vector(const Vector3& value)
{
    out.Write(value.x);
    out.Write(value.y);
    out.Write(value.z);
}

void ChunkWriter::Text(std::string_view text)
{
    out.WriteText(text);
    out.Write<std::uint8_t>(0);
}

namespace {

void WriteMaterial(ChunkWriter& w, const SceneFileMaterial& material)
{
    w.Begin(kChunkMaterial);
    if (material.name) {
        w.Begin(kChunkMaterialName);
        w.Text(*material.name);
        w.End();
    }
    // Transparency is nested twice: a percentage chunk holding the 16-bit value sits inside the
    // transparency chunk.
    if (material.transparency) {
        w.Begin(kChunkTransparency);
        w.Begin(kChunkPercentage);
        w.out.Write(*material.transparency);
        w.End();
        w.End();
    }
    if (material.texture) {
        w.Begin(kChunkTextureMap);
        w.Begin(kChunkMapFileName);
        w.Text(*material.texture);
        w.End();
        w.End();
    }
    w.End();
}

void WriteMesh(ChunkWriter& w, const SceneFileMesh& mesh)
{
    w.Begin(kChunkMesh);
    w.Begin(kChunkVertices);
    // Counts are written as 16 bits, so the vertex, mapping and face lists each need at most 65535
    // entries for the count to match.
    w.out.Write(static_cast<std::uint16_t>(mesh.vertices.size()));
    for (const Vector3& v : mesh.vertices) w.Vector(v);
    w.End();
    if (mesh.texCoords) {
        w.Begin(kChunkTexCoords);
        w.out.Write(static_cast<std::uint16_t>(mesh.texCoords->size()));
        for (const auto& uv : *mesh.texCoords) {
            w.out.Write(uv[0]);
            w.out.Write(uv[1]);
        }
        w.End();
    }
    if (mesh.axes) {
        w.Begin(kChunkLocalAxes);
        for (const Vector3& v : *mesh.axes) w.Vector(v);
        w.End();
    }
    w.Begin(kChunkFaces);
    w.out.Write(static_cast<std::uint16_t>(mesh.faces.size()));
    for (const SceneFileFace& f : mesh.faces) {
        w.out.Write(f.a);
        w.out.Write(f.b);
        w.out.Write(f.c);
        w.out.Write(f.flags);
    }
    // The face-material groups are subchunks of the faces chunk, so they are written before the
    // faces chunk closes; each names a material and lists face indices.
    for (const SceneFileGroup& group : mesh.groups) {
        w.Begin(kChunkFaceMaterial);
        w.Text(group.material);
        w.out.Write(static_cast<std::uint16_t>(group.faces.size()));
        for (std::uint16_t face : group.faces) w.out.Write(face);
        w.End();
    }
    w.End();
    w.End();
}

void WriteObject(ChunkWriter& w, const SceneFileObject& object)
{
    w.Begin(kChunkObject);
    // The name comes straight after the chunk header, before any subchunk.
    w.Text(object.name);
    if (object.mesh) WriteMesh(w, *object.mesh);
    if (object.light) {
        w.Begin(kChunkLight);
        // A light holds its position directly, with its colour as an optional subchunk after it; a
        // camera's chunk has no subchunks.
        w.Vector(object.light->position);
        if (object.light->colour) {
            w.Begin(kChunkColourFloats);
            w.Vector(*object.light->colour);
            w.End();
        }
        w.End();
    }
    if (object.camera) {
        w.Begin(kChunkCamera);
        w.Vector(object.camera->position);
        w.Vector(object.camera->target);
        w.out.Write(object.camera->bank);
        w.out.Write(object.camera->lens);
        w.End();
    }
    w.End();
}

void WriteTrack(ChunkWriter& w, std::uint16_t id, const SceneFileTrack& track, int valueFloats)
{
    w.Begin(id);
    // Track header: flags, eight zero bytes, then the key count as 32 bits.
    w.out.Write(track.flags);
    for (int i = 0; i < 8; ++i) w.out.Write<std::uint8_t>(0);
    w.out.Write(static_cast<std::uint32_t>(track.keys.size()));
    for (const SceneFileKey& key : track.keys) {
        w.out.Write(key.frame);
        std::uint16_t keyFlags = 0;
        // A key's flags have bit i set when spline parameter i is not 0, and only those parameters
        // follow, in bit order: spline {0.5, 0, 0, 0, 1} gives flags 17 and writes 0.5 then 1.
        for (int bit = 0; bit < 5; ++bit)
            if (key.spline[bit] != 0.0f) keyFlags |= static_cast<std::uint16_t>(1u << bit);
        w.out.Write(keyFlags);
        for (int bit = 0; bit < 5; ++bit)
            if (key.spline[bit] != 0.0f) w.out.Write(key.spline[bit]);
        for (int i = 0; i < valueFloats; ++i) w.out.Write(key.value[i]);
    }
    w.End();
}

void WriteNode(ChunkWriter& w, const SceneFileNode& node)
{
    // The node chunk's id is the kind's value; the header holds the name, two zero words and
    // kNoParentNode, so every node written here is a root.
    w.Begin(static_cast<std::uint16_t>(node.kind));
    w.Begin(kChunkNodeHeader);
    w.Text(node.name);
    w.out.Write<std::uint16_t>(0);
    w.out.Write<std::uint16_t>(0);
    w.out.Write(kNoParentNode);
    w.End();
    if (node.pivot) {
        w.Begin(kChunkPivot);
        w.Vector(*node.pivot);
        w.End();
    }
    if (node.position) WriteTrack(w, kChunkPositionTrack, *node.position, 3);
    if (node.rotation) WriteTrack(w, kChunkRotationTrack, *node.rotation, 4);
    if (node.scale) WriteTrack(w, kChunkScaleTrack, *node.scale, 3);
    if (node.fov) WriteTrack(w, kChunkFovTrack, *node.fov, 1);
    if (node.roll) WriteTrack(w, kChunkRollTrack, *node.roll, 1);
    if (node.colour) WriteTrack(w, kChunkColourTrack, *node.colour, 3);
    w.End();
}

}  // namespace

std::vector<std::uint8_t> WriteSceneFile(const SceneFile& scene)
{
    ChunkWriter w;
    w.Begin(kChunkMain);
    w.Begin(kChunkVersion);  // file version, as modelling programs write it
    w.out.Write<std::uint32_t>(3);
    w.End();
    if (scene.editor) {
        w.Begin(kChunkEditor);
        // The ambient chunk is written when either colour form is present, and holds floats before
        // bytes when both are.
        if (scene.ambientFloats || scene.ambientBytes) {
            w.Begin(kChunkAmbient);
            if (scene.ambientFloats) {
                w.Begin(kChunkColourFloats);
                w.Vector(*scene.ambientFloats);
                w.End();
            }
            if (scene.ambientBytes) {
                w.Begin(kChunkColourBytes);
                for (std::uint8_t c : *scene.ambientBytes) w.out.Write(c);
                w.End();
            }
            w.End();
        }
        for (const SceneFileMaterial& material : scene.materials) WriteMaterial(w, material);
        for (const SceneFileObject& object : scene.objects) WriteObject(w, object);
        w.End();
    }
    if (scene.keyframer) {
        w.Begin(kChunkKeyframer);
        if (scene.segment) {
            w.Begin(kChunkFrameSegment);
            // The segment is two 32-bit frames, start then end.
            w.out.Write((*scene.segment)[0]);
            w.out.Write((*scene.segment)[1]);
            w.End();
        }
        for (const SceneFileNode& node : scene.nodes) WriteNode(w, node);
        w.End();
    }
    w.End();
    // The bytes are moved out, leaving the local writer empty.
    return std::move(w.out.bytes);
}
