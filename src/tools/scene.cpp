// `miraveld scene FILE [--frames F1,F2,...] [--log LOGFILE]`: prints a 3DS
// scene as the engine loads it, as JSON — for show authors who need object
// and camera names, and for tests. FILE is read through the data library
// with its own folder as the show folder. Positions are in scene units
// (the file's divided by 50). With --frames, the scene is then posed at each
// frame by its tracks (scene/scene_motion.h) and every pose printed, each
// camera with its frame (direction, up, right) and its view matrix (16
// numbers, column-major as GL takes it); whatever has no track keeps its
// loaded value. A file cut short or damaged is printed as far as it reads,
// then its warning, and the exit code is 1.
#include "tools/tools.h"

#include "common/json_text.h"
#include "common/log.h"
#include "common/warnings.h"
#include "datalib/datalib.h"
#include "scene/scene.h"
#include "scene/scene_motion.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

using Json = nlohmann::ordered_json;

// Names in scene files are 8-bit text; JSON wants UTF-8.
std::string Latin1ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

Json Vector(const Vector3& v)
{
    return Json::array({v.x, v.y, v.z});
}

Json Tracks(std::initializer_list<std::pair<const char*, bool>> present)
{
    Json names = Json::array();
    for (const auto& [name, has] : present)
        if (has) names.push_back(name);
    return names;
}

Json MaterialJson(const Material& material)
{
    Json m;
    m["name"] = Latin1ToUtf8(material.name);
    m["transparency"] = material.transparency;
    m["texture"] = material.textureName ? Json(Latin1ToUtf8(*material.textureName)) : Json(nullptr);
    return m;
}

Json ObjectJson(const Scene& scene, std::size_t index)
{
    const SceneObject& object = scene.objects[index];
    Json o;
    o["name"] = Latin1ToUtf8(object.name);
    o["vertices"] = object.vertexCount;
    o["faces"] = object.faceCount;
    o["texCoords"] = object.texCoordCount;
    o["edges"] = object.edgeCount;
    Json groups = Json::array();
    for (const MaterialGroup& group : object.groups)
        groups.push_back(Json{{"material", Latin1ToUtf8(group.materialName)}, {"faces", group.faceCount}});
    o["groups"] = groups;
    bool transparent = false;
    for (std::int32_t t : scene.transparentObjects) transparent |= t == static_cast<std::int32_t>(index);
    o["transparent"] = transparent;
    if (object.bounds) {
        const BoundingBox& b = *object.bounds;
        o["bounds"] = Json::array({b.minX, b.minY, b.minZ, b.maxX, b.maxY, b.maxZ});
    } else {
        o["bounds"] = nullptr;
    }
    o["origin"] = Vector(object.origin);
    o["pivot"] = Vector(object.pivot);
    o["tracks"] = Tracks({{"positionTrack", object.positionTrack != nullptr},
                          {"rotationTrack", object.rotationTrack != nullptr}});
    return o;
}

Json CameraJson(const SceneCamera& camera)
{
    Json c;
    c["name"] = Latin1ToUtf8(camera.name);
    c["origin"] = Vector(camera.origin);
    c["target"] = Vector(camera.target);
    c["fov"] = camera.fov;
    c["roll"] = camera.roll;
    c["tracks"] = Tracks({{"originTrack", camera.originTrack != nullptr},
                          {"targetTrack", camera.targetTrack != nullptr},
                          {"fovTrack", camera.fovTrack != nullptr},
                          {"rollTrack", camera.rollTrack != nullptr}});
    return c;
}

Json LightJson(const OmniLight& light)
{
    Json l;
    l["name"] = Latin1ToUtf8(light.name);
    l["position"] = Vector(light.position);
    l["colour"] = Json::array({light.diffuse[0], light.diffuse[1], light.diffuse[2]});
    l["tracks"] = Tracks({{"positionTrack", light.positionTrack != nullptr}});
    return l;
}

// Every camera, light and object at `frame`: the scene is posed there and
// its records are read.
Json PoseJson(Scene& scene, float frame)
{
    PoseScene(scene, frame);
    Json pose;
    pose["frame"] = frame;
    Json cameras = Json::array();
    for (const SceneCamera& camera : scene.cameras)
        cameras.push_back(Json{{"origin", Vector(camera.origin)},
                               {"target", Vector(camera.target)},
                               {"fov", camera.fov},
                               {"roll", camera.roll},
                               {"direction", Vector(camera.direction)},
                               {"up", Vector(camera.up)},
                               {"right", Vector(camera.right)},
                               {"viewMatrix", camera.viewMatrix.m}});
    pose["cameras"] = cameras;
    Json lights = Json::array();
    for (const OmniLight& light : scene.lights) lights.push_back(Json{{"position", Vector(light.position)}});
    pose["lights"] = lights;
    Json objects = Json::array();
    for (const SceneObject& object : scene.objects) {
        const AxisAngle& rotation = object.rotation;
        objects.push_back(Json{{"position", Vector(object.position)},
                               {"rotation", Json::array({rotation.x, rotation.y, rotation.z, rotation.degrees})}});
    }
    pose["objects"] = objects;
    return pose;
}

Json SceneJson(Scene& scene, const std::vector<float>& frames)
{
    Json json;
    json["frameStart"] = scene.frameStart;
    json["frameEnd"] = scene.frameEnd;
    json["frameCount"] = scene.frameCount;
    json["ambient"] = Json::array({scene.ambient[0], scene.ambient[1], scene.ambient[2]});
    Json materials = Json::array();
    for (const Material& material : scene.materials) materials.push_back(MaterialJson(material));
    json["materials"] = materials;
    Json objects = Json::array();
    for (std::size_t i = 0; i < scene.objects.size(); ++i) objects.push_back(ObjectJson(scene, i));
    json["objects"] = objects;
    Json cameras = Json::array();
    for (const SceneCamera& camera : scene.cameras) cameras.push_back(CameraJson(camera));
    json["cameras"] = cameras;
    Json lights = Json::array();
    for (const OmniLight& light : scene.lights) lights.push_back(LightJson(light));
    json["lights"] = lights;
    // Last: posing changes the records printed above.
    if (!frames.empty()) {
        Json poses = Json::array();
        for (float frame : frames) poses.push_back(PoseJson(scene, frame));
        json["poses"] = poses;
    }
    return json;
}

// "F1,F2,..." -> frames; false for an empty list or an item that is not a number.
bool ParseFrames(std::string_view text, std::vector<float>& frames)
{
    while (true) {
        std::size_t comma = text.find(',');
        float frame = 0.0f;
        if (!ParseNumber(text.substr(0, comma), frame)) return false;
        frames.push_back(frame);
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

struct SceneCommand {
    std::string file, logFile;
    std::vector<float> frames;
};

// Reads scene's words; the mistake, or empty.
std::string ParseSceneArguments(const std::vector<std::string>& args, SceneCommand& command)
{
    auto read = [&command](std::string_view option, const std::string& value) -> std::string {
        if (option.empty()) {
            command.file = value;
        } else if (option == "--log") {
            command.logFile = value;
        } else if (option == "--frames" && !ParseFrames(value, command.frames)) {
            return "--frames takes frame numbers separated by commas";
        }
        return {};
    };
    if (std::string problem = ReadCommandLine(SceneCommandLine(), args, read); !problem.empty()) return problem;
    if (command.file.empty()) return "no scene file given";
    return {};
}

}  // namespace

const CommandLine& SceneCommandLine()
{
    static const CommandLine command{
        .name = "scene",
        .synopsis = {"FILE [--frames F1,F2,...] [--log LOGFILE]"},
        .summary = {"print a 3DS scene as the engine loads it, as JSON"},
        .options = {{"--frames", "F1,F2,..."}, {"--log", "LOGFILE"}},
        .looksLikeOption = [](std::string_view word, std::size_t) { return word.starts_with("--"); },
        .maxOperands = 1,
        .unknownOption = "unexpected argument {}",
    };
    return command;
}

int RunScene(const std::vector<std::string>& args)
{
    SceneCommand command;
    if (std::string problem = ParseSceneArguments(args, command); !problem.empty()) {
        std::fputs(UsageErrorText(SceneCommandLine(), problem).c_str(), stderr);
        return 2;
    }
    const std::string& file = command.file;
    const std::string& logFile = command.logFile;
    if (!logFile.empty() && !Log().KeepIn(logFile)) {
        std::fprintf(stderr, "miraveld scene: cannot write the log file %s\n", logFile.c_str());
        return 1;
    }

    // The scene's folder is the show folder: the file is one of its names.
    std::filesystem::path path(file);
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::current_path(path.parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "miraveld scene: cannot read %s\n", file.c_str());
        return 1;
    }
    ResetDataLib();
    std::vector<std::uint8_t> data;
    if (!LibLoadFile(path.filename().string(), data)) {
        std::fprintf(stderr, "miraveld scene: cannot read %s\n", file.c_str());
        return 1;
    }
    Scene scene;
    scene.fileName = path.filename().string();
    if (!ReadSceneData(scene, std::move(data))) {
        std::fprintf(stderr, "miraveld scene: %s is not a 3DS scene file (it does not start with a 0x4D4D chunk)\n",
                     file.c_str());
        return 1;
    }
    PrepareSceneGroups(scene);

    std::string text = JsonText(SceneJson(scene, command.frames)) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "miraveld scene: cannot write the output\n");
        return 1;
    }
    // What a cut or damaged file holds is printed, but it is no whole scene.
    if (!scene.defect.empty()) {
        WarnData(file, scene.defect);
        return 1;
    }
    return 0;
}
