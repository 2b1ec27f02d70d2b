// Keyframer data: the animation block of a 3DS file — a frame
// segment and one node per animated object, camera, camera target or omni
// light — read into the track pointers of the scene's records. Runs after the
// editor block has been read, since nodes find their targets by name.
//
// All object nodes are read first, then camera, target and light nodes,
// whatever their order in the file. A node naming nothing the scene holds is
// ignored. An object keeps the first position track any node gives it; every
// other track is replaced by a later node for the same thing. A rotation
// track with fewer than two keys is dropped, and a field-of-view track with a
// single key sets the camera's `fov` instead of being kept.
#pragma once

#include "anim/keytracks.h"
#include "scene/chunks.h"

#include <memory>

struct Scene;

// Reads the frame segment and the nodes of keyframer chunk K; a
// block without a frame segment is logged and left unread.
void ReadKeyframer(Scene& scene, const Chunk& keyframer);

void ReadObjectNode(Scene& scene, const Chunk& node);
void ReadCameraNode(Scene& scene, const Chunk& node);
void ReadTargetNode(Scene& scene, const Chunk& node);
void ReadLightNode(Scene& scene, const Chunk& node);

// Track chunk readers; null (with a log line from the track builder) when the
// chunk holds no usable keys.
std::unique_ptr<VectorTrack> ReadPositionTrack(const Chunk& track);
std::unique_ptr<ScalarTrack> ReadScalarTrack(const Chunk& track);
