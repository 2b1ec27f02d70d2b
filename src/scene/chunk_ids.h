// The chunk identifiers of the 3DS scene format, named once for everything
// that reads or writes scene files: the loader, the keyframer, the writer and
// the tests. Each comment says what the chunk holds behind its 6-byte header.
#pragma once

#include <cstdint>

// The file and its two blocks.
inline constexpr std::uint16_t kChunkMain = 0x4D4D;       // the whole file: a 3DS file is this one chunk
inline constexpr std::uint16_t kChunkVersion = 0x0002;    // u32 file version; written, never read
inline constexpr std::uint16_t kChunkEditor = 0x3D3D;     // the editor block: ambient colour, materials, objects
inline constexpr std::uint16_t kChunkKeyframer = 0xB000;  // the animation block, beside the editor block

// Values that other chunks hold as sub-chunks.
inline constexpr std::uint16_t kChunkColourFloats = 0x0010;  // r, g, b as three floats
inline constexpr std::uint16_t kChunkColourBytes = 0x0011;   // r, g, b as three bytes, 255 = full
inline constexpr std::uint16_t kChunkPercentage = 0x0030;    // u16 percentage

// Inside the editor block.
inline constexpr std::uint16_t kChunkAmbient = 0x2100;         // the scene's ambient colour, as a colour sub-chunk
inline constexpr std::uint16_t kChunkMaterial = 0xAFFF;        // one material
inline constexpr std::uint16_t kChunkMaterialName = 0xA000;    // zero-terminated material name
inline constexpr std::uint16_t kChunkTransparency = 0xA050;    // transparency, as a percentage sub-chunk
inline constexpr std::uint16_t kChunkTextureMap = 0xA200;      // the material's first texture map
inline constexpr std::uint16_t kChunkMapFileName = 0xA300;     // zero-terminated file name of a map
inline constexpr std::uint16_t kChunkObject = 0x4000;          // named object: zero-terminated name, then its kind
inline constexpr std::uint16_t kChunkMesh = 0x4100;            // a triangle mesh object
inline constexpr std::uint16_t kChunkVertices = 0x4110;        // u16 count, then x, y, z floats each
inline constexpr std::uint16_t kChunkFaces = 0x4120;           // u16 count, then a, b, c, flags u16 each; groups follow
inline constexpr std::uint16_t kChunkFaceMaterial = 0x4130;    // material name, u16 count, u16 face indices
inline constexpr std::uint16_t kChunkTexCoords = 0x4140;       // u16 count, then u, v floats each
inline constexpr std::uint16_t kChunkLocalAxes = 0x4160;       // x, y, z axes and origin, three floats each
inline constexpr std::uint16_t kChunkLight = 0x4600;           // omni light: position floats, colour sub-chunk
inline constexpr std::uint16_t kChunkCamera = 0x4700;          // position, target, bank, lens, all floats

// Inside the keyframer block: one node per animated thing, each with a
// header naming it and its tracks.
inline constexpr std::uint16_t kChunkObjectNode = 0xB002;
inline constexpr std::uint16_t kChunkCameraNode = 0xB003;
inline constexpr std::uint16_t kChunkTargetNode = 0xB004;     // named after its camera
inline constexpr std::uint16_t kChunkLightNode = 0xB005;      // an omni light's node
inline constexpr std::uint16_t kChunkSpotLightNode = 0xB007;  // never read: scenes hold no spot lights
inline constexpr std::uint16_t kChunkFrameSegment = 0xB008;   // i32 start frame, i32 end frame
inline constexpr std::uint16_t kChunkNodeHeader = 0xB010;     // zero-terminated name, two u16 flags, u16 parent
inline constexpr std::uint16_t kChunkPivot = 0xB013;          // x, y, z floats
inline constexpr std::uint16_t kChunkPositionTrack = 0xB020;  // three floats per key
inline constexpr std::uint16_t kChunkRotationTrack = 0xB021;  // angle and axis, four floats per key
inline constexpr std::uint16_t kChunkScaleTrack = 0xB022;     // three floats per key; never read
inline constexpr std::uint16_t kChunkFovTrack = 0xB023;       // one float per key, degrees
inline constexpr std::uint16_t kChunkRollTrack = 0xB024;      // one float per key, degrees
inline constexpr std::uint16_t kChunkColourTrack = 0xB025;    // three floats per key; never kept
inline constexpr std::uint16_t kChunkNodeId = 0xB030;         // u16 node number; never read

// The parent field of a node header for a node without a parent.
inline constexpr std::uint16_t kNoParentNode = 0xFFFF;
