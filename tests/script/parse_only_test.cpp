// The compiler's parse-only pass (CheckScript), which a preview runs before
// it replaces its show: nothing of the script runs, and the show compiled
// before is left as it was, whether the new script compiles or not.
#include "script_fixture.h"

#include <vector>

namespace {

// Counts every run of Count in any show; SetUp resets it to 0, and after each case the test sets
// it back to 1, the count left by the first compile.
int gCounted = 0;

// Returns a new integer cell holding 7, so the variable assigned from Count in the init section
// holds 7.
void* CountCall(ProcContext& ctx, ParamBlock*)
{
    ++gCounted;
    return NewIntCell(ctx.show.script, 7);
}

class ParseOnlyTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Registered after the base SetUp, on the fresh show, so that every compile and check in
        // these tests knows Count.
        RegisterProcedure(show->script, "Count", CountCall);
        gCounted = 0;
    }
};

TEST_F(ParseOnlyTest, RunsNothingAndLeavesTheCompiledShowAsItWas)
{
    // Compiling runs the init calls once: Count takes gCounted to 1, and Wind(250) sets the music
    // start that is later checked as 2.5 seconds.
    ASSERT_TRUE(Compile(".init\nfirst = Count()\nWind(250)\n.code\n0;100;Count()\n100;300;nothing() [2]\n.end\n"));
    ASSERT_EQ(BuildTimeline(*show), 1);
    ASSERT_EQ(gCounted, 1);
    // Pointers to the compiled calls, parts and variable storage, kept so that each check can be
    // shown to leave the very same objects in place.
    const std::vector<ProcCall*> calls = {show->script.calls[0].get(), show->script.calls[1].get()};
    const std::vector<Part*> parts = {show->timeline.parts[0].get(), show->timeline.parts[1].get()};
    void* first = show->script.variables[0]->storage;
    const int lineNumber = show->compiler.lineNumber;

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
        // Read per case: the check must add no cell to the show's storage.
        const std::size_t cells = show->script.cells.size();
        dir.Write("script.txt", c.script);
        std::string error;
        EXPECT_EQ(CheckScript(*show, "script.txt", error), c.compiles);
        EXPECT_EQ(error, c.error);
        // No procedure ran: not the test's, not Wind or Music.
        EXPECT_EQ(gCounted, 1);
        // Still the 2.5 seconds from Wind(250), not the value Wind(900) would give.
        EXPECT_EQ(show->music->startSeconds, 2.5);
        EXPECT_FALSE(show->music->enabled);
        // The show compiled before is untouched.
        ASSERT_EQ(show->script.calls.size(), 2u);
        EXPECT_EQ(show->script.calls[0].get(), calls[0]);
        EXPECT_EQ(show->script.calls[1].get(), calls[1]);
        ASSERT_EQ(show->script.variables.size(), 1u);
        EXPECT_EQ(show->script.variables[0]->name, "first");
        EXPECT_EQ(show->script.variables[0]->storage, first);
        EXPECT_EQ(*static_cast<std::int32_t*>(first), 7);
        EXPECT_EQ(show->script.cells.size(), cells);
        EXPECT_EQ(show->compiler.lineNumber, lineNumber);
        // The parse-only flag is cleared again after the check, whether it passed or failed.
        EXPECT_FALSE(show->compiler.parseOnly);
        ASSERT_EQ(show->timeline.parts.size(), 2u);
        EXPECT_EQ(show->timeline.parts[0].get(), parts[0]);
        EXPECT_EQ(show->timeline.parts[1].get(), parts[1]);
        // And it still runs as it did.
        EXPECT_EQ(RunTimeline(*show, 50.0), 1);
        EXPECT_EQ(gCounted, 2);
        gCounted = 1;
    }
}

TEST_F(ParseOnlyTest, WarningsAreLeftToTheRealCompile)
{
    // Clear takes no parameters, so the two given here would be warned about by a real compile.
    const char* script = ".code\n0;100;Clear(1, 2)\n.end\n";
    dir.Write("script.txt", script);
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(CheckScript(*show, "script.txt", error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(show->compiler.warnings.empty());

    testing::internal::CaptureStderr();
    // The same file compiled for real prints the warning that the check kept quiet.
    EXPECT_TRUE(CompileScript(*show, "script.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "script.txt:2: warning: 'Clear' takes 0 parameters, 2 given (the rest are ignored)\n");
}

}  // namespace
