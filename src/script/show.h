// The show: everything a script builds and a reload throws away, in one
// record. A run holds one Show; a reload, `check` and the preview's
// parse-only pass each build a fresh one and release the old one whole.
//
// The script's own parts (its tables, the compiler's state, the timeline)
// are held here by value. The parts of the layers above the script (the
// textures and music settings, the scenes and visibility sets, the render
// and effect state) are held as owned parts that NewShow (player) makes:
// each layer reads its own part through the show, and a parse-only pass,
// which runs no procedure, builds a show without them.
//
// Who changes what: the compiler fills the script's tables and the
// timeline; procedures change their own layer's part, through the context
// the timeline hands them; nothing else writes to a show. GL objects named
// in a show belong to the GL context the show was built in, which a reload
// replaces together with the show.
#pragma once

#include "script/compiler.h"
#include "script/procedures.h"
#include "script/timeline.h"

#include <memory>

struct TextureTable;
struct MusicSettings;
struct SceneSlots;
struct VisibilitySets;
struct RenderState;
struct ScreenCopy;
struct ParticleState;
struct GoToHellMesh;

// A part owned by the show whose type the script layer only names: its
// deleter comes from where the part is made (MakeShowPart).
template <class Part>
using ShowPart = std::unique_ptr<Part, void (*)(Part*)>;

template <class Part>
ShowPart<Part> MakeShowPart()
{
    return ShowPart<Part>(new Part{}, [](Part* part) { delete part; });
}

struct Show {
    ScriptTables script;
    CompilerState compiler;
    TimelineState timeline;

    ShowPart<TextureTable> textures{nullptr, nullptr};
    ShowPart<MusicSettings> music{nullptr, nullptr};
    ShowPart<SceneSlots> scenes{nullptr, nullptr};
    ShowPart<VisibilitySets> visibility{nullptr, nullptr};
    ShowPart<RenderState> render{nullptr, nullptr};
    ShowPart<ScreenCopy> screenCopy{nullptr, nullptr};
    ShowPart<ParticleState> particles{nullptr, nullptr};
    ShowPart<GoToHellMesh> goToHell{nullptr, nullptr};
};

// What a procedure works on: the show it belongs to and the show time of
// the frame (hundredths of a second; 0 while `.init` runs).
struct ProcContext {
    Show& show;
    double time = 0.0;
};
