// Suspect lines compile as before and are warned about on standard error
// only: the log keeps the engine's own texts.
#include "script_fixture.h"

#include <string>
#include <vector>

namespace {

struct WarningCase {
    const char* script;
    int line;
    const char* message;  // after "script.txt:LINE: warning: "
};

// Declarations every case may use: an integer, a float, a handle and a
// variable without a value. The handle's picture exists (see WritePicture),
// so that loading it prints nothing.
const std::string kDeclarations =
    ".init\n"
    "n = int(5)\n"
    "level = float(0.5)\n"
    "picture = TextureLoad(\"a.tga\")\n"
    "empty = nothing()\n";

const WarningCase kWarnings[] = {
    {".code\n0;100;Clear(1,2,3)\n", 7, "'Clear' takes 0 parameters, 3 given (the rest are ignored)"},
    {".code\n0;100;PSystemRender(0, 1)\n", 7, "'PSystemRender' takes 1 parameter, 2 given (the rest are ignored)"},
    {"Wind(100, 0, 7)\n", 6, "'Wind' takes 2 parameters, 3 given (the rest are ignored)"},
    {"x = int(1, 2)\n", 6, "'int' takes 1 parameter, 2 given (the rest are ignored)"},
    // A string where a number is read, and the reverse.
    {".code\n0;100;TextureUpload(\"a.tga\")\n", 7,
     "'TextureUpload' parameter 1 (texture) takes an integer, \"a.tga\" is given"},
    {".code\n0;100;SceneLoad(5)\n", 7, "'SceneLoad' parameter 1 (file) takes a string, 5 is given"},
    {".code\n0;100;CreateWin(n)\n", 7,
     "'CreateWin' parameter 1 (title) takes a string, n is given (an integer variable)"},
    {".code\n0;100;SceneLightAmbient(0, 0, \"red\", 0.0, 0.0, 1.0)\n", 7,
     "'SceneLightAmbient' parameter 3 (r) takes a float, \"red\" is given"},
    {".code\n0;100;OsciFloat(level, 0.0, 1.0, \"now\", END)\n", 7,
     "'OsciFloat' parameter 4 (start) takes an integer, \"now\" is given"},
    // Integers and floats are different bits in the same cell.
    {".code\n0;100;TexPlaneShow(picture, 1.0, 100, 50)\n", 7,
     "'TexPlaneShow' parameter 2 (halfWidth) takes an integer, 1.0 is given"},
    {".code\n0;100;TexPlaneFade(picture, 100, 1.0, 0.5, level)\n", 7,
     "'TexPlaneFade' parameter 2 (halfWidth) takes a float, 100 is given"},
    {".code\n0;100;TexPlaneShow(picture, 100, 100, level)\n", 7,
     "'TexPlaneShow' parameter 4 (depth) takes an integer, level is given (a float variable)"},
    {"x = float(1)\n", 6, "'float' parameter 1 (value) takes a float, 1 is given"},
    {"Music(\"tune.wav\", empty)\n", 6,
     "'Music' parameter 2 (volume) takes an integer, empty is given (a variable without a value)"},
    // A target that is not a variable of the written type.
    {".code\n0;100;OsciLine(5, 0, 100, BEGIN, END)\n", 7,
     "'OsciLine' parameter 1 (target) takes an integer variable to write to, 5 is given (what it writes is lost)"},
    {".code\n0;100;add(level, 1, 2)\n", 7,
     "'add' parameter 1 (target) takes an integer variable to write to, level is given (a float variable)"},
    {".code\n0;100;OsciFloat(0.5, 0.0, 1.0, BEGIN, END)\n", 7,
     "'OsciFloat' parameter 1 (target) takes a float variable to write to, 0.5 is given (what it writes is lost)"},
    // Intervals that never run.
    {".code\n200;100;nothing()\n", 7, "'nothing' at 200;100 ends before it starts (it never runs)"},
    {".code\n100;100;nothing()\n", 7, "'nothing' at 100;100 ends where it starts (it never runs)"},
    {".code\n100;200;nothing()\nEND;BEGIN-100;nothing()\n", 8, "'nothing' at 200;100 ends before it starts (it never runs)"},
    // Orders that are not one integer.
    {".code\n0;100;nothing() [first]\n", 7, "'nothing' order '[first]' is not a number (the call runs with order 32767)"},
    {".code\n0;100;nothing() [-]\n", 7, "'nothing' order '[-]' is not a number (the call runs with order 0)"},
    {".code\n0;100;nothing() [1.5]\n", 7, "'nothing' order '[1.5]' is not a number (the call runs with order 1)"},
    {".code\n0;100;nothing() [2] [3]\n", 7, "'nothing' order '[2] [3]' is not a number (the call runs with order 2)"},
    {".code\n0;100;nothing() [4\n", 7, "'nothing' order '[4' is not a number (the call runs with order 4)"},
    // Names that nothing binds yet are held against the list all the same.
    {".code\n0;100;Test(1, \"cam\")\n", 7, "'Test' parameter 2 (set) takes an integer, \"cam\" is given"},
};

// A 1 x 1 uncompressed 24-bit TGA.
void WritePicture(const TempDir& dir)
{
    std::vector<std::uint8_t> tga(18 + 3, 0);
    tga[2] = 2;
    tga[12] = 1;
    tga[14] = 1;
    tga[16] = 24;
    dir.Write("a.tga", tga);
}

TEST_F(ScriptTest, SuspectLinesCompileWithOneWarningOnStandardError)
{
    WritePicture(dir);
    for (const WarningCase& c : kWarnings) {
        SCOPED_TRACE(c.script);
        SetUp();
        testing::internal::CaptureStderr();
        bool compiled = Compile(kDeclarations + c.script);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(compiled) << err;
        ASSERT_EQ(show->compiler.warnings.size(), 1u) << err;
        EXPECT_EQ(show->compiler.warnings[0].line, c.line);
        EXPECT_EQ(show->compiler.warnings[0].message, c.message);
        EXPECT_EQ(err, "script.txt:" + std::to_string(c.line) + ": warning: " + c.message + "\n");
        EXPECT_NE(LogText().find("compilation DONE!\n"), std::string::npos);
        EXPECT_EQ(LogText().find("warning"), std::string::npos) << LogText();
    }
}

// What a warned line does is unchanged: the call is kept with all its
// parameters and order, and runs.
TEST_F(ScriptTest, WarnedCallsRunAsBefore)
{
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Compile(".init\nx = int(0)\n.code\n"
                      "0;100;add(x, 2, 3, 4) [first]\n"
                      "0;100;OsciLine(7, 0, 100, BEGIN, END) [-]\n"
                      "300;200;add(x, 9, 9)\n"));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(show->compiler.warnings.size(), 5u);
    ASSERT_EQ(show->script.calls.size(), 3u);
    EXPECT_EQ(Call(0).paramCount, 4);
    EXPECT_EQ(Call(0).order, 32767);
    EXPECT_EQ(Call(1).order, 0);
    ASSERT_EQ(BuildTimeline(*show), 1);
    const auto& x = *static_cast<std::int32_t*>(show->script.variables[0]->storage);
    EXPECT_EQ(RunTimeline(*show, 50.0), 1);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(IntParam(Call(1), 0), 50);  // the literal's own cell took the write
    // 300;200 still bounds the timeline, but no part holds the call.
    EXPECT_EQ(RunTimeline(*show, 250.0), 1);
    EXPECT_EQ(x, 5);
}

// Forms that suit their procedures give no warning.
TEST_F(ScriptTest, SuitableParametersGiveNoWarning)
{
    WritePicture(dir);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Compile(kDeclarations +
                      "InitScr(640, 480, 32, 0)\n"
                      "Music(\"tune.wav\")\n"
                      "Wind(n, 0)\n"
                      "copy = int(BEGIN)\n"
                      "scene = SceneLoad(\"city.3ds\")\n"
                      "cam = FindCam(scene, \"Camera01\")\n"
                      ".code\n"
                      "0;100;Clear()\n"
                      "0;100;nothing() [5]\n"
                      "0;100;nothing() 6\n"
                      "0;100;nothing() [ -7 ]   \n"
                      "0;100;nothing() # [x] in a comment\n"
                      "0;100;OsciLine(n, 0, 100, BEGIN, END+0)\n"
                      "0;100;OsciFloat(level, 0.0, 1.0, BEGIN, END) [1]\n"
                      "0;100;TexPlaneFade(picture, 1.0, 1.0, 0.5, level)\n"
                      "0;100;TexPlaneShow(picture, 100, 100, n)\n"
                      "0;100;SetCamView(scene, cam)\n"
                      "END;END+n;PlaneFade(BEGIN, END, 0, 100)\n"
                      "0;100;mul(n, n, n)\n"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("script.txt:"), std::string::npos) << err;
    EXPECT_TRUE(show->compiler.warnings.empty());
}

// A script with several warnings and then an error: the warnings of the lines
// before it are kept in line order, the failing line adds none.
TEST_F(ScriptTest, WarningsAreKeptInLineOrderUntilAnError)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Compile(".code\n0;1;Clear(1)\n5;1;nothing()\n0;1;Clear(2) [x]\n0;1;Clear(3, y)\n"));
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(show->compiler.warnings.size(), 4u);
    EXPECT_EQ(show->compiler.warnings[0].line, 2);
    EXPECT_EQ(show->compiler.warnings[1].line, 3);
    EXPECT_EQ(show->compiler.warnings[2].line, 4);
    EXPECT_EQ(show->compiler.warnings[3].line, 4);
    EXPECT_NE(err.find("script.txt:5: unknow variable 'y'\n"), std::string::npos) << err;
    // A new show starts without them.
    SetUp();
    EXPECT_TRUE(show->compiler.warnings.empty());
}

}  // namespace
