// Compiles scripts written by a test in a temporary show folder into a show
// of the fixture's, with the log kept so that its exact texts can be checked.
#pragma once

#include "common/log.h"
#include "player/run.h"
#include "media/music_settings.h"
#include "player/engine_procedures.h"
#include "player/new_show.h"
#include "script/builtins.h"
#include "script/compiler.h"
#include "script/procedures.h"
#include "script/show.h"
#include "script/timeline.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ScriptTest : public ::testing::Test {
protected:
    TempDir dir{true};
    std::unique_ptr<Show> show;

    // A fresh run and a fresh show with the engine's procedures; a case that
    // starts over calls it again.
    void SetUp() override
    {
        ResetRun();
        show = NewShow();
        Log().KeepIn((dir.Path() / "log.txt").string());
        RegisterEngineProcedures(show->script);
    }
    void TearDown() override { Log().Discard(); }

    bool Compile(const std::string& script)
    {
        dir.Write("script.txt", script);
        return CompileScript(*show, "script.txt");
    }

    std::string LogText() const { return ReadFileText(dir.Path() / "log.txt"); }

    ProcCall& Call(std::size_t i) { return *show->script.calls.at(i); }
    static std::int32_t IntParam(const ProcCall& call, int slot) { return *static_cast<std::int32_t*>(call.params[slot]); }
};
