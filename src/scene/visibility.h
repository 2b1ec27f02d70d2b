// Visibility sets: ordered lists of objects of one scene. A set's number is
// attached to a camera as the set drawn from it (only the set's objects, in
// set order), the set whose objects cast stencil shadows, or a mirror set
// that nothing draws. Sets are made from all objects of a scene or from a
// list file of object names, edited with further list files, and never
// removed: a show makes at most kMaxVisibilitySets of them. A camera holds a
// set by number, so it sees every later edit of the set at once.
//
// List file: text, one object name per line, compared exactly with the
// scene's object names. A line ends at a carriage return, which may be
// followed by a line feed belonging to the same line end; a line feed alone
// ends nothing, so a file of line-feed lines is one name. The name is all
// before the carriage return, spaces included; a last line without a line end
// is a name too. A file that cannot be read is an empty list.
//
// Numbers of scenes, sets and cameras are checked: one that names nothing
// makes the call change nothing and log a line; a set made when every place
// is taken gets the number -1.
#pragma once

#include "script/procedures.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr int kMaxVisibilitySets = 100;

struct VisibilitySet {
    std::int32_t scene = -1;  // slot number of the scene whose objects the set holds
    // Object indices in set order. An object is listed twice only when a
    // list file given to VisibleLoad names it twice, so a set can hold more
    // entries than its scene has objects.
    std::vector<std::int32_t> items;
};

struct VisibilitySets {
    std::array<VisibilitySet, kMaxVisibilitySets> sets;
    std::int32_t count = 0;  // sets made so far; the next set's number
};

struct SceneSlots;
struct Show;

// The set numbered `number` if it has been made, else null.
VisibilitySet* VisibilitySetAt(VisibilitySets& sets, std::int32_t number);

// The names of a list file's bytes, in file order.
std::vector<std::string> SplitObjectList(std::span<const std::uint8_t> bytes);
// The names of the list file `fileName` read through the data library; none
// when it cannot be read (the data library logs why).
std::vector<std::string> ReadObjectList(std::string_view fileName);

// A new set of every mesh object of scene slot `scene`, in object order.
// Returns its number; -1 when the slot is not loaded, and (with a log line)
// when every set is made.
std::int32_t CreateFullSet(Show& show, std::int32_t scene);
// A new set of the objects of a list's names, in list order, logging each
// search; names matching no object are skipped. Numbered as CreateFullSet.
std::int32_t LoadSet(Show& show, std::int32_t scene, std::span<const std::string> names);
// Removes, for each name, the first entry of that object.
void RemoveListed(SceneSlots& scenes, VisibilitySet& set, std::span<const std::string> names);
// Appends, in list order, each named object the set does not hold yet.
void AddListed(SceneSlots& scenes, VisibilitySet& set, std::span<const std::string> names);

// Script procedures.
void* ProcVisibleCreate(ProcContext& ctx, ParamBlock* params);    // (scene) -> new int cell: the set number or -1
void* ProcVisibleLoad(ProcContext& ctx, ParamBlock* params);      // (scene, list file) -> new int cell: the set number or -1
void* ProcInvisible(ProcContext& ctx, ParamBlock* params);        // (set, list file)
void* ProcVisible(ProcContext& ctx, ParamBlock* params);          // (set, list file)
// (camera, set) logs the first object of the visible set of the camera of
// that number in the set's scene; changes nothing.
void* ProcTest(ProcContext& ctx, ParamBlock* params);
// (camera, set) the camera of that number in the set's scene gets the set
// as its visible, shadow or mirror set.
void* ProcCameraVis(ProcContext& ctx, ParamBlock* params);
void* ProcCameraShad(ProcContext& ctx, ParamBlock* params);
void* ProcCameraMirrorVis(ProcContext& ctx, ParamBlock* params);
