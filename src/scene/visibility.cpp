// Visibility sets, their list files and the procedures that make, edit and
// attach them.
#include "scene/visibility.h"

#include "common/byte_reader.h"
#include "common/log.h"
#include "datalib/datalib.h"
#include "scene/scene.h"
#include "scene/scene_params.h"
#include "script/show.h"

#include <algorithm>

namespace {

// List files separate names with a carriage return, optionally followed by a line feed.
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;

// The next free place of the table, or null with a log line.
VisibilitySet* NewSet(VisibilitySets& sets, std::int32_t scene, const char* procedure)
{
    // Nothing in this file lowers count, so once the table is full every later create fails.
    if (sets.count >= kMaxVisibilitySets) {
        Log() << "ERROR : " << procedure << ": all " << kMaxVisibilitySets << " visibility sets are made\n";
        return nullptr;
    }
    // A set's number is its place in the table, which NumberOf recovers by pointer difference.
    VisibilitySet& set = sets.sets[static_cast<std::size_t>(sets.count++)];
    set.scene = scene;
    return &set;
}

std::int32_t NumberOf(const VisibilitySets& sets, const VisibilitySet& set)
{
    return static_cast<std::int32_t>(&set - sets.sets.data());
}

// The set named by parameter `i`, or null with a log line.
VisibilitySet* SetParam(ProcContext& ctx, ParamBlock* p, int i, const char* procedure)
{
    VisibilitySet* set = VisibilitySetAt(*ctx.show.visibility, IntParam(p, i));
    if (!set) Log() << "ERROR : " << procedure << ": no visibility set " << IntParam(p, i) << "\n";
    return set;
}

// The camera numbered by parameter 0 in the scene of the set numbered by
// parameter 1, or null with a log line.
SceneCamera* CameraOfSetParam(ProcContext& ctx, ParamBlock* p, const char* procedure)
{
    VisibilitySet* set = SetParam(ctx, p, 1, procedure);
    if (!set) return nullptr;
    // Assumes the set's scene is still loaded; CreateFullSet and LoadSet make sets only for scenes
    // that SceneAt found.
    Scene& scene = *SceneAt(*ctx.show.scenes, set->scene);
    // Parameter 0 is the camera and parameter 1 the set, the reverse of Invisible and Visible,
    // where the set comes first.
    const std::int32_t number = IntParam(p, 0);
    if (number < 0 || static_cast<std::size_t>(number) >= scene.cameras.size()) {
        Log() << "ERROR : " << procedure << ": scene " << set->scene << " has no camera " << number << "\n";
        return nullptr;
    }
    return &scene.cameras[static_cast<std::size_t>(number)];
}

void AttachSet(ProcContext& ctx, ParamBlock* p, std::int32_t SceneCamera::*field, const char* procedure)
{
    // Stores the set number, parameter 1, into whichever camera field is passed, so the three
    // attach procedures share one check and one log line.
    if (SceneCamera* camera = CameraOfSetParam(ctx, p, procedure)) camera->*field = IntParam(p, 1);
}

}  // namespace

VisibilitySet* VisibilitySetAt(VisibilitySets& sets, std::int32_t number)
{
    // Valid numbers run from 0 to count - 1; anything else, -1 included, gives null.
    if (number < 0 || number >= sets.count) return nullptr;
    return &sets.sets[static_cast<std::size_t>(number)];
}

std::vector<std::string> SplitObjectList(std::span<const std::uint8_t> bytes)
{
    std::vector<std::string> names;
    ByteReader in(bytes);
    // Each name runs up to the next carriage return; a line feed is skipped only right after one,
    // so a lone line feed stays in the name. "a\r\nb" gives a and b, a trailing "\r\n" adds no
    // empty name, "\r\n\r\n" gives two empty names, and empty input gives none.
    while (!in.AtEnd()) {
        const auto rest = bytes.subspan(in.position);
        const auto name = in.Take(static_cast<std::size_t>(std::find(rest.begin(), rest.end(), kCarriageReturn) - rest.begin()));
        names.emplace_back(name.begin(), name.end());
        if (in.AtEnd()) break;
        in.Skip(1);  // the carriage return
        if (!in.AtEnd() && bytes[in.position] == kLineFeed) in.Skip(1);
    }
    return names;
}

std::vector<std::string> ReadObjectList(std::string_view fileName)
{
    std::vector<std::uint8_t> bytes;
    // A file that fails to load reads as an empty list, so VisibleLoad then makes an empty set and
    // Invisible and Visible change nothing.
    if (!LibLoadFile(fileName, bytes)) return {};
    return SplitObjectList(bytes);
}

std::int32_t CreateFullSet(Show& show, std::int32_t scene)
{
    const Scene* slot = SceneAt(*show.scenes, scene);
    if (!slot) return -1;
    VisibilitySet* set = NewSet(*show.visibility, scene, "VisibleCreate");
    if (!set) return -1;
    // Every object in index order: the set starts with the whole scene visible.
    for (std::size_t i = 0; i < slot->objects.size(); ++i) set->items.push_back(static_cast<std::int32_t>(i));
    return NumberOf(*show.visibility, *set);
}

std::int32_t LoadSet(Show& show, std::int32_t scene, std::span<const std::string> names)
{
    const Scene* slot = SceneAt(*show.scenes, scene);
    if (!slot) return -1;
    VisibilitySet* set = NewSet(*show.visibility, scene, "VisibleLoad");
    if (!set) return -1;
    // Names not found are logged and skipped; a name listed twice is added twice, as nothing here
    // checks for duplicates.
    for (const std::string& name : names) {
        Log() << "Searching for '" << name << "'...";
        const int i = FindObject(*slot, name);
        if (i < 0) {
            Log() << "ERROR : not found\n";
            continue;
        }
        Log() << "GOT IT\n";
        set->items.push_back(i);
        Log() << slot->objects[static_cast<std::size_t>(i)].name << "\n";
    }
    return NumberOf(*show.visibility, *set);
}

void RemoveListed(SceneSlots& scenes, VisibilitySet& set, std::span<const std::string> names)
{
    const Scene& scene = *SceneAt(scenes, set.scene);
    for (const std::string& name : names) {
        const int i = FindObject(scene, name);
        if (i < 0) continue;
        // Only the first occurrence of the index is erased, so an object added twice by LoadSet
        // stays in the set after one removal.
        auto entry = std::find(set.items.begin(), set.items.end(), i);
        if (entry != set.items.end()) set.items.erase(entry);
    }
}

void AddListed(SceneSlots& scenes, VisibilitySet& set, std::span<const std::string> names)
{
    const Scene& scene = *SceneAt(scenes, set.scene);
    for (const std::string& name : names) {
        const int i = FindObject(scene, name);
        if (i < 0) continue;
        // An index is added only when absent, so repeated Visible calls keep one entry per object.
        if (std::find(set.items.begin(), set.items.end(), i) == set.items.end()) set.items.push_back(i);
    }
}

void* ProcVisibleCreate(ProcContext& ctx, ParamBlock* p)
{
    // SceneParam logs a missing scene under this procedure's name; CreateFullSet would also return
    // -1, but without a log line of its own.
    if (!SceneParam(ctx, p, "VisibleCreate")) return NewIntCell(ctx.show.script, -1);
    return NewIntCell(ctx.show.script, CreateFullSet(ctx.show, IntParam(p, 0)));
}

void* ProcVisibleLoad(ProcContext& ctx, ParamBlock* p)
{
    if (!SceneParam(ctx, p, "VisibleLoad")) return NewIntCell(ctx.show.script, -1);
    const std::int32_t number = LoadSet(ctx.show, IntParam(p, 0), ReadObjectList(TextParam(p, 1)));
    if (number >= 0) Log() << "VisIndex " << number << "\n";
    return NewIntCell(ctx.show.script, number);
}

void* ProcInvisible(ProcContext& ctx, ParamBlock* p)
{
    if (VisibilitySet* set = SetParam(ctx, p, 0, "Invisible")) RemoveListed(*ctx.show.scenes, *set, ReadObjectList(TextParam(p, 1)));
    return nullptr;
}

void* ProcVisible(ProcContext& ctx, ParamBlock* p)
{
    if (VisibilitySet* set = SetParam(ctx, p, 0, "Visible")) AddListed(*ctx.show.scenes, *set, ReadObjectList(TextParam(p, 1)));
    return nullptr;
}

void* ProcTest(ProcContext& ctx, ParamBlock* p)
{
    const SceneCamera* camera = CameraOfSetParam(ctx, p, "Test");
    // -1 means no visible set is attached; an empty or unknown set also logs nothing.
    if (!camera || camera->visibleSet == -1) return nullptr;
    const VisibilitySet* visible = VisibilitySetAt(*ctx.show.visibility, camera->visibleSet);
    if (!visible || visible->items.empty()) return nullptr;
    const Scene& scene = *SceneAt(*ctx.show.scenes, visible->scene);
    const std::int32_t first = visible->items.front();
    Log() << "CamVisObj0 " << first << " name " << scene.objects[static_cast<std::size_t>(first)].name << "\n";
    return nullptr;
}

void* ProcCameraVis(ProcContext& ctx, ParamBlock* p)
{
    // Reads (camera, set); the set's scene decides which scene's camera is meant.
    AttachSet(ctx, p, &SceneCamera::visibleSet, "CameraVis");
    return nullptr;
}

void* ProcCameraShad(ProcContext& ctx, ParamBlock* p)
{
    AttachSet(ctx, p, &SceneCamera::shadowSet, "CameraShad");
    return nullptr;
}

void* ProcCameraMirrorVis(ProcContext& ctx, ParamBlock* p)
{
    AttachSet(ctx, p, &SceneCamera::mirrorSet, "CameraMirrorVis");
    return nullptr;
}
