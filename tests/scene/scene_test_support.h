// Shared pieces of the scene tests: scenes built with the 3DS writer and
// loaded from memory, and a log kept in a file for the texts tests expect.
#pragma once

#include "player/new_show.h"
#include "scene/scene.h"
#include "scene/scene_writer.h"
#include "script/show.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Reads the bytes as SceneLoad does after loading the file (editor,
// keyframer, group arrays). Null when the file was refused.
std::unique_ptr<Scene> LoadSceneBytes(std::vector<std::uint8_t> bytes);
std::unique_ptr<Scene> LoadScene(const SceneFile& file);

// A closed cube of 12 triangles over 8 shared vertices (side 100 in file
// units, so 2 in scene units), with mapping coordinates and one group
// naming `material` that holds every face.
SceneFileMesh CubeMesh(const std::string& material = "mat");
// One triangle with mapping coordinates and a group naming `material`.
SceneFileMesh TriangleMesh(const std::string& material = "mat");

SceneFileObject MeshObject(const std::string& name, SceneFileMesh mesh);
// A track key without spline parameters: 3 values for positions, 1 for roll
// and field of view, angle and axis for rotations.
SceneFileKey Key(std::int32_t frame, float a, float b = 0, float c = 0, float d = 0);

// Keyframer nodes over frames 0-100 for a scene holding an object "mover", a
// camera "cam" and a light "lamp": the object moves and turns about
// `moverPivot`, the camera and its target fly, zoom and roll, the light moves.
std::vector<SceneFileNode> AnimatedNodes(const Vector3& moverPivot);
SceneFileMaterial NamedMaterial(const std::string& name, std::optional<std::uint16_t> transparency = {},
                                std::optional<std::string> texture = {});

// Each test works on a show of its own, with empty scene slots.
class SceneTest : public ::testing::Test {
protected:
    // Loads the file into slot 0 of the show's slots, which must be empty, as
    // SceneLoad would, for the procedures that take a scene number.
    Scene& LoadFirstSlot(const SceneFile& file);

    std::unique_ptr<Show> show = NewShow();  // a case that needs empty slots again takes a new one
};
