// The compiler's parse-only pass (CheckScript), which a preview runs before
// it replaces its show: nothing of the script runs, and the show compiled
// before is left as it was, whether the new script compiles or not.
#include "script_fixture.h"

#include <vector>

namespace {

int gCounted = 0;

void* CountCall(ParamBlock*)
{
    ++gCounted;
    return NewIntCell(7);
}

class ParseOnlyTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        RegisterProcedure("Count", CountCall);
        gCounted = 0;
    }
};

TEST_F(ParseOnlyTest, RunsNothingAndLeavesTheCompiledShowAsItWas)
{
    ASSERT_EQ(Compile(".init\nfirst = Count()\nWind(250)\n.code\n0;100;Count()\n100;300;nothing() [2]\n.end\n"), 0);
    ASSERT_EQ(BuildTimeline(), 1);
    ASSERT_EQ(gCounted, 1);
    const std::vector<ProcCall*> calls = {gScript.calls[0].get(), gScript.calls[1].get()};
    const std::vector<Part*> parts = {gTimeline.parts[0].get(), gTimeline.parts[1].get()};
    void* first = gScript.variables[0]->storage;
    const int lineNumber = gCompiler.lineNumber;

    struct Case {
        const char* script;
        bool compiles;
        const char* error;
    };
    for (Case c : {Case{".init\nWind(900)\nx = Count()\nCount(x)\nMusic(\"tune.wav\")\n.code\n0;50;Count(x)\n"
                        "END;END+50;Count() [1]\n.end\n",
                        true, ""},
                   Case{".init\nWind(900)\nx = Count()\nMusic(\"tune.wav\")\nBroken(x)\n.end\n", false,
                        "script.txt:5: Unknow procedure - Broken"}}) {
        SCOPED_TRACE(c.script);
        const std::size_t cells = gScript.cells.size();
        dir.Write("script.txt", c.script);
        std::string error;
        EXPECT_EQ(CheckScript("script.txt", error), c.compiles);
        EXPECT_EQ(error, c.error);
        // No procedure ran: not the test's, not Wind or Music.
        EXPECT_EQ(gCounted, 1);
        EXPECT_EQ(gMusicSettings.startSeconds, 2.5);
        EXPECT_FALSE(gMusicSettings.enabled);
        // The show compiled before is untouched.
        ASSERT_EQ(gScript.calls.size(), 2u);
        EXPECT_EQ(gScript.calls[0].get(), calls[0]);
        EXPECT_EQ(gScript.calls[1].get(), calls[1]);
        ASSERT_EQ(gScript.variables.size(), 1u);
        EXPECT_EQ(gScript.variables[0]->name, "first");
        EXPECT_EQ(gScript.variables[0]->storage, first);
        EXPECT_EQ(*static_cast<std::int32_t*>(first), 7);
        EXPECT_EQ(gScript.cells.size(), cells);
        EXPECT_EQ(gCompiler.lineNumber, lineNumber);
        EXPECT_FALSE(gCompiler.parseOnly);
        ASSERT_EQ(gTimeline.parts.size(), 2u);
        EXPECT_EQ(gTimeline.parts[0].get(), parts[0]);
        EXPECT_EQ(gTimeline.parts[1].get(), parts[1]);
        // And it still runs as it did.
        EXPECT_EQ(RunTimeline(50.0), 1);
        EXPECT_EQ(gCounted, 2);
        gCounted = 1;
    }
}

TEST_F(ParseOnlyTest, WarningsAreLeftToTheRealCompile)
{
    const char* script = ".code\n0;100;Clear(1, 2)\n.end\n";
    dir.Write("script.txt", script);
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(CheckScript("script.txt", error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(gCompiler.warnings.empty());

    testing::internal::CaptureStderr();
    EXPECT_EQ(CompileScript("script.txt"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "script.txt:2: warning: 'Clear' takes 0 parameters, 2 given (the rest are ignored)\n");
}

}  // namespace
