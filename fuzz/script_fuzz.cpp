// Fuzz target: the script compiler and the timeline on arbitrary script.txt
// bytes. The script lies in a show folder that also holds a small scene
// (room.3ds), its picture (wall.tga), a lightmap file of each layout, a list
// file and an archive with one more picture, so `.init` lines reach the
// loaders as a show's do. Every procedure that a script can run without a
// window is bound: the built-ins, scene set-up, lightmaps, visibility sets,
// scene motion, texture loading, the music settings, the particle systems'
// set-up and motion and GoToHell's mesh. The procedures that draw keep the
// stand-in of an unbound procedure, which only logs. After a successful
// compilation the timeline runs each part once, in order, then past the end
// and back to the first part.
#include "common/byte_writer.h"
#include "datalib/datalib.h"
#include "fx/gotohell.h"
#include "fx/particles.h"
#include "media/music.h"
#include "media/music_settings.h"
#include "media/textures.h"
#include "media/tga_writer.h"
#include "player/new_show.h"
#include "scene/lightmaps.h"
#include "scene/scene.h"
#include "scene/scene_motion.h"
#include "scene/scene_setup.h"
#include "scene/scene_writer.h"
#include "scene/visibility.h"
#include "script/compiler.h"
#include "script/procedures.h"
#include "script/show.h"
#include "script/timeline.h"
#include "show_folder.h"
#include "datalib/rar_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The parts run per input: enough for every seed, few enough that a script
// of a thousand parts stays fast.
constexpr std::size_t kPartsRun = 100;

std::vector<std::uint8_t> RoomScene()
{
    SceneFileMesh box;
    box.vertices = {Vector3{0, 0, 0}, Vector3{50, 0, 0}, Vector3{0, 50, 0}, Vector3{50, 50, 0}};
    box.faces = {{0, 1, 2, 0}, {1, 3, 2, 0}};
    box.texCoords = std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    box.groups.push_back({"wall", {0, 1}});
    SceneFileTrack path;
    path.keys = {SceneFileKey{0, {}, {0, 0, 0, 0}}, SceneFileKey{50, {}, {100, 0, 0, 0}}};
    SceneFileTrack turn;
    turn.keys = {SceneFileKey{0, {}, {0, 0, 0, 1}}, SceneFileKey{50, {}, {3.0f, 0, 0, 1}}};
    SceneFile file;
    file.materials.push_back({"wall", {}, "wall.tga"});
    file.objects = {{"box", box, {}, {}},
                    {"cam", {}, SceneFileCamera{{0, -200, 50}, {0, 0, 0}, 0.0f, 35.0f}, {}},
                    {"lamp", {}, {}, SceneFileLight{{0, 0, 100}, Vector3{1, 1, 1}}}};
    file.keyframer = true;
    file.segment = std::array<std::int32_t, 2>{0, 50};
    file.nodes = {{SceneFileNodeKind::Object, "box", {}, path, turn, {}, {}, {}, {}},
                  {SceneFileNodeKind::Camera, "cam", {}, path, {}, {}, {}, {}, {}}};
    return WriteSceneFile(file);
}

// One record of each lightmap layout for face 1 of object 0 (the box).
std::vector<std::uint8_t> LightMapFile(LightMapFormat format)
{
    ByteWriter out;
    out.Write<std::int32_t>(0);
    out.Write<std::int32_t>(1);
    if (format == LightMapFormat::Indexed) out.Write<std::uint8_t>(1);
    for (float c : {1.0f, 0.5f, 0.25f}) out.Write(c);
    if (format == LightMapFormat::Named) {
        out.Write<std::uint8_t>(1);
        out.Write<std::uint8_t>(3);  // four name bytes
        out.WriteText("wall");
    }
    for (float uv : {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}) out.Write(uv);
    return out.bytes;
}

void MakeShowFolder()
{
    const std::vector<std::uint8_t> pixels(4 * 4 * 3, 0x80);
    const std::vector<std::uint8_t> wall = TgaFileBytes(4, 4, pixels);
    WriteShowFile("wall.tga", wall);
    WriteShowFile("LM0_1.tga", wall);
    WriteShowFile("room.3ds", RoomScene());
    WriteShowFile("room.lm", LightMapFile(LightMapFormat::Indexed));
    WriteShowFile("room-named.lm", LightMapFile(LightMapFormat::Named));
    const char list[] = "box\r\ncam\r\n";
    WriteShowFile("objects.txt", std::span(reinterpret_cast<const std::uint8_t*>(list), sizeof list - 1));

    std::FILE* archive = std::fopen("miraveld.dat", "wb");
    RarWriter writer;
    RarWrittenEntry written;
    if (!archive || !RarWriterBegin(writer, archive, RarWriterOptions{.password = "0x12345678"}) ||
        !RarWriterAdd(writer, "packed\\wall.tga", wall, 0, written))
        __builtin_trap();
    RarWriterEnd(writer);
    std::fclose(archive);
}

void BindWindowlessProcedures(ScriptTables& script)
{
    RegisterAllProcedures(script);
    const std::pair<const char*, ProcHandler> bound[] = {
        {"SceneLoad", ProcSceneLoad},
        {"SceneObjSetLocSys", ProcSceneObjSetLocSys},
        {"SceneObjSetOrig", ProcSceneObjSetOrig},
        {"SceneObjSetRotPoint", ProcSceneObjSetRotPoint},
        {"SceneLoadTextures", ProcSceneLoadTextures},
        {"FindCam", ProcFindCam},
        {"FindSceneObj", ProcFindSceneObj},
        {"SceneObjSetLightCol", ProcSceneObjSetLightCol},
        {"SceneObjSetAllToCol", ProcSceneObjSetAllToCol},
        {"SceneLoadLightMap", ProcSceneLoadLightMap},
        {"SceneLoadLightMapNew", ProcSceneLoadLightMapNew},
        {"VisibleCreate", ProcVisibleCreate},
        {"VisibleLoad", ProcVisibleLoad},
        {"Invisible", ProcInvisible},
        {"Visible", ProcVisible},
        {"Test", ProcTest},
        {"CameraVis", ProcCameraVis},
        {"CameraShad", ProcCameraShad},
        {"CameraMirrorVis", ProcCameraMirrorVis},
        {"SceneMotion", ProcSceneMotion},
        {"SceneLightAmbient", ProcSceneLightAmbient},
        {"TextureLoad", ProcTextureLoad},
        {"Music", ProcMusic},
        {"Wind", ProcWind},
        {"AnchorAdd", ProcAnchorAdd},
        {"PSystemInit", ProcPSystemInit},
        {"PSystemSetCount", ProcPSystemSetCount},
        {"PSystemSetSize", ProcPSystemSetSize},
        {"PSystemSetEmiter", ProcPSystemSetEmiter},
        {"PSystemVector", ProcPSystemVector},
        {"PSystemTarget", ProcPSystemTarget},
        {"PSystemColor", ProcPSystemColor},
        {"PSystemPosition", ProcPSystemPosition},
        {"PSystemMotion", ProcPSystemMotion},
        {"PrepareGoToHell", ProcPrepareGoToHell},
    };
    for (const auto& [name, handler] : bound)
        if (!BindProcedure(script, name, handler)) __builtin_trap();
}

// Runs the first parts in order, a time after the end, and the first part
// again; the timeline must find a part for every time it covers.
void RunParts(Show& show)
{
    const auto& parts = show.timeline.parts;
    std::int32_t start = show.timeline.firstStart;
    for (std::size_t i = 0; i < parts.size() && i < kPartsRun; ++i) {
        if (parts[i]->end <= start) __builtin_trap();
        if (RunTimeline(show, start) != 1) __builtin_trap();
        start = parts[i]->end;
    }
    if (parts.empty()) return;
    if (RunTimeline(show, static_cast<double>(parts.back()->end) + 1.0) != 0) __builtin_trap();
    if (RunTimeline(show, show.timeline.firstStart) != 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InFuzzShowFolder inFolder;
    static const bool made = (MakeShowFolder(), true);
    (void)made;
    ResetDataLib();
    LibOpen("miraveld.dat", "0x12345678");
    const std::unique_ptr<Show> show = NewShow();
    BindWindowlessProcedures(show->script);
    WriteShowFile("script.txt", std::span(data, size));
    if (!CompileScript(*show, "script.txt")) return 0;
    if (show->music->enabled) FindMusicFile(*show->music);
    if (!BuildTimeline(*show)) return 0;
    RunParts(*show);
    return 0;
}
