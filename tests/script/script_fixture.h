// Compiles scripts written by a test in a temporary show folder, with the log
// kept so that its exact texts can be checked.
#pragma once

#include "datalib/datalib.h"
#include "common/log.h"
#include "player/runtime_state.h"
#include "media/music_settings.h"
#include "player/engine_procedures.h"
#include "script/builtins.h"
#include "script/compiler.h"
#include "script/procedures.h"
#include "script/timeline.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

class ScriptTest : public ::testing::Test {
protected:
    TempDir dir{true};

    void SetUp() override
    {
        ResetScriptTables();
        ResetCompiler();
        ResetTimeline();
        ResetDataLib();
        ResetRuntimeState();
        ResetMusicSettings();
        Log().KeepIn((dir.Path() / "log.txt").string());
        RegisterEngineProcedures();
    }
    void TearDown() override { Log().Discard(); }

    int Compile(const std::string& script)
    {
        dir.Write("script.txt", script);
        return CompileScript("script.txt");
    }

    std::string LogText() const { return ReadFileText(dir.Path() / "log.txt"); }

    ProcCall& Call(std::size_t i) { return *gScript.calls.at(i); }
    static std::int32_t IntParam(const ProcCall& call, int slot) { return *static_cast<std::int32_t*>(call.params[slot]); }
};
