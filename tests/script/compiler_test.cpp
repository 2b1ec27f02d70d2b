/*
 * Tests the script compiler's error reports, its size limits and the tables it builds. kErrors
 * lists scripts that must be refused, each with the line number and message of its report. The
 * full compile and CheckScript, the parse-only pass, share this list, and CheckScript must give
 * the same report in file:line form. Later tests compile valid scripts and inspect show->script:
 * timed calls with their order and parameters, variables and the procedure table, read through the
 * fixture's Compile, Call and IntParam helpers.
 */
#include "script_fixture.h"

#include <cstring>

namespace {

// One expected compile failure: the whole script text and the line number its report must name.
struct ErrorCase {
    const char* script;
    int line;
    const char* message;  // the report's text after "at line N"
};

// Every report of the compiler, with the line it names.
const ErrorCase kErrors[] = {
    {"nothing()\n", 1, " : Couldn't find Script part\n"},
    {".\n", 1, " : Empty part name\n"},
    {".foo\n", 1, " Unknown part 'foo'\n"},
    {".foo\n", 1, " : Couldn't find Script part\n"},
    {".END\n", 1, " Unknown part 'END'\n"},
    {".init\r\n\r\n# comment\r\n  \r\nFoo()\r\n", 5, " : Unknow procedure - Foo\n"},
    {".init\n\n\nx 5\n", 4, " : Expecting '=' or '(' but found '5'\n"},
    {".init\nx = 5\n", 2, " : Expecting function call but found ''\n"},
    {".init\nx = Foo()\n", 2, " : Unknow procedure - Foo\n"},
    {".code\n0;100,nothing()\n", 2, " : Expecting ; but found ','\n"},
    {".code\n0;100;5\n", 2, " : Not a valid procname '5'\n"},
    {".code\n0;100;Foo()\n", 2, " : Unknow procedure 'Foo'\n"},
    {".code\n0;x;nothing()\n", 2, ": Unknow variable 'x'\n"},
    {".init\nx = float(2.5)\n.code\n0;x;nothing()\n", 4, ": Wrong variable type : 1\n"},
    {".code\n0;100 + ;nothing()\n", 2, " : Expecting Variable or Integer value but found ';nothing()'\n"},
    {".code\n-5;100;nothing()\n", 2, " : Expecting Variable or Integer value but found '-5;100;nothing()'\n"},
    {".code\n0;100;nothing\n", 2, " : Expecting ( but found ''\n"},
    {".code\n0;100;nothing [1]\n", 2, " : Expecting ( but found '['\n"},
    {".init\nnothing(y)\n", 2, " : unknow variable 'y'\n"},
    {".init\nnothing(\"abc)\n", 2, " : Unexpected end of line \n"},
    {".init\nnothing(\"a#b\")\n", 2, " : Unexpected end of line \n"},
    {".init\nnothing(1, )\n", 2, " : Missing parameter \n"},
    {".init\nnothing(1,)\n", 2, " : Missing parameter \n"},
    {".init\nnothing(5., 1)\n", 2, " : Syntax error '5., 1)'\n"},
    {".init\nnothing(-x)\n", 2, " : Syntax error '-x)'\n"},
    {".init\nnothing(1\n", 2, " : Unexpected end of line \n"},
    {".init\nx = int()\n", 2, " : Procedure 'int' needs 1 parameters but got 0\n"},
    {".code\n0;10;OsciLine(1, 2, 3, 4)\n", 2, " : Procedure 'OsciLine' needs 5 parameters but got 4\n"},
    {".init\nv = nothing()\nx = int(v)\n", 3, " : Parameter 1 of 'int' is a variable without a value\n"},
};

TEST_F(ScriptTest, EveryErrorReportsItsLineAndMessage)
{
    // SetUp runs before each case so no variables or calls survive from an earlier script; a
    // refused script must never log the completion message.
    for (const ErrorCase& c : kErrors) {
        SCOPED_TRACE(c.script);
        SetUp();
        EXPECT_FALSE(Compile(c.script));
        // The report is searched for inside the log, so one script can yield several reports;
        // ".foo" appears twice in the table and must log both an unknown part and no script part
        // found.
        std::string expected = " at line " + std::to_string(c.line) + c.message;
        EXPECT_NE(LogText().find(expected), std::string::npos) << LogText();
        EXPECT_EQ(LogText().find("compilation DONE!"), std::string::npos);
    }
}

// The parse-only pass refuses every script the compiler refuses, with the
// same report at the same line, though it runs none of the `.init`
// procedures whose results the later lines use.
TEST_F(ScriptTest, ParseOnlyPassFindsEveryErrorAtItsLine)
{
    for (const ErrorCase& c : kErrors) {
        SCOPED_TRACE(c.script);
        SetUp();
        ASSERT_FALSE(Compile(c.script));
        // The compiler's last report, prefixed with the file name and line, is what CheckScript
        // must put in `error`.
        const std::string report =
            "script.txt:" + std::to_string(show->compiler.lastErrorLine) + ": " + show->compiler.lastError;
        EXPECT_EQ(show->compiler.lastErrorLine, c.line);
        // A second SetUp lets the parse-only pass start from a fresh show with nothing left by the
        // compile.
        SetUp();
        std::string error;
        EXPECT_FALSE(CheckScript(*show, "script.txt", error));
        EXPECT_EQ(error, report);
    }
}

TEST_F(ScriptTest, AnUnknownProcedureNamesTheNearestOneOnTheNextLine)
{
    struct Case {
        const char* script;
        const char* err;  // all of standard error
    } cases[] = {
        {".init\nclear()\n", "script.txt:2: Unknow procedure - clear\nscript.txt:2: did you mean Clear?\n"},
        {".init\nx = flaot(1.0)\n", "script.txt:2: Unknow procedure - flaot\nscript.txt:2: did you mean float?\n"},
        {".code\n0;100;SceneRendr(0, 0, 0, 0)\n",
         "script.txt:2: Unknow procedure 'SceneRendr'\nscript.txt:2: did you mean SceneRender?\n"},
        {".init\nNoSuch()\n", "script.txt:2: Unknow procedure - NoSuch\n"},
        {".code\n0;100;Explode()\n", "script.txt:2: Unknow procedure 'Explode'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        SetUp();
        // Standard error gets each report in file:line form and, when the name is close to a known
        // procedure, a suggestion on the same line number; NoSuch and Explode are too far from any
        // name to get one.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Compile(c.script));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        // The log keeps the show format's report alone.
        EXPECT_NE(LogText().find("Unknow procedure"), std::string::npos) << LogText();
        EXPECT_EQ(LogText().find("did you mean"), std::string::npos) << LogText();
    }
}

TEST_F(ScriptTest, LimitsAreRejectedNotTruncated)
{
    // Twenty-five parameters separated by spaces, one more than the limit of 24.
    std::string params25 = "nothing(";
    for (int i = 0; i < 25; ++i) params25 += "1 ";
    params25 += ")";
    struct {
        std::string script;
        const char* message;
    } cases[] = {
        {".init\n   nothing(\"" + std::string(115, 'x') + "\") # a comment does not count\n", nullptr},
        {".init\n   nothing(\"" + std::string(117, 'x') + "\")\n", " : Line too long (more than 127 characters)\n"},
        {".init\n" + std::string(118, 'a') + " = int(1)\n", nullptr},
        {".init\n" + std::string(119, 'a') + " = int(1)\n", " : Line too long (more than 127 characters)\n"},
        {".init\nx = int(1, \"" + std::string(112, 's') + "\")\n", nullptr},
        {".init\n" + params25 + "\n", " : Too many parameters (at most 24)\n"},
    };
    // The a-lines pin the bound: 118 + 9 = 127 characters compile and 119 + 9 = 128 are refused.
    // The first case passes although its text with the comment is far longer, so the comment is
    // not counted. The int(1, "...") case also shows that int accepts a parameter beyond the one
    // it needs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        SetUp();
        if (!c.message) {
            EXPECT_TRUE(Compile(c.script)) << LogText();
        } else {
            EXPECT_FALSE(Compile(c.script));
            EXPECT_NE(LogText().find(std::string(" at line 2") + c.message), std::string::npos) << LogText();
        }
    }
}

TEST_F(ScriptTest, TableCapacitiesAreChecked)
{
    std::string vars = ".init\n";
    // Duplicate names are allowed and each line adds a new variable, so 1024 lines fill the table.
    for (int i = 0; i < 1024; ++i) vars += "v = int(1)\n";
    EXPECT_TRUE(Compile(vars));
    SetUp();
    EXPECT_FALSE(Compile(vars + "w = int(2)\n"));
    EXPECT_NE(LogText().find(" at line 1026 : Too many variables (at most 1024)\n"), std::string::npos);

    SetUp();
    std::string calls = ".code\n";
    for (int i = 0; i < 1023; ++i) calls += "0;1;nothing()\n";
    EXPECT_TRUE(Compile(calls));
    SetUp();
    EXPECT_FALSE(Compile(calls + "0;1;nothing()\n"));
    EXPECT_NE(LogText().find(" at line 1025 : Too many timed calls (at most 1023)\n"), std::string::npos);
}

TEST_F(ScriptTest, MissingScriptIsReportedAtLineZero)
{
    EXPECT_FALSE(CompileScript(*show, "script.txt"));
    EXPECT_NE(LogText().find(" at line 0 Cannot open input file.\n"), std::string::npos);
}

TEST_F(ScriptTest, OrderNumbersAndDefaults)
{
    // The order can be written in brackets or bare after the call. A bracket inside a comment is
    // ignored and leaves the default 32767, and negative orders are kept.
    ASSERT_TRUE(Compile(".code\n0;100;nothing() [5]\n0;100;nothing() 5\n0;100;nothing()\n"
                      "0;100;nothing() [-3]\n0;100;nothing() # [7]\n"));
    ASSERT_EQ(show->script.calls.size(), 5u);
    EXPECT_EQ(Call(0).order, 5);
    EXPECT_EQ(Call(1).order, 5);
    EXPECT_EQ(Call(2).order, 32767);
    EXPECT_EQ(Call(3).order, -3);
    EXPECT_EQ(Call(4).order, 32767);
    EXPECT_EQ(Call(2).paramCount, 0);
    // With no parameters, every slot of params stays null.
    for (void* slot : Call(2).params) EXPECT_EQ(slot, nullptr);
}

TEST_F(ScriptTest, BeginAndEndChainCalls)
{
    ASSERT_TRUE(Compile(".init\nbefore = int(BEGIN)\n.code\n"
                      "100;200;nothing(BEGIN, END)\n"
                      "END;END+500;nothing(BEGIN END-1)\n"
                      "BEGIN;BEGIN+10;nothing()\n"
                      ".init\nafter = int(END)\n"));
    // BEGIN in `.init` before any call reads as -1. In the start and end fields, BEGIN and END
    // name the previous call's times. In parameters they name the current call's times, so the
    // second call runs from 200 to 700 and gets 200 and 699. After the last call, END is 210.
    EXPECT_EQ(*static_cast<std::int32_t*>(show->script.variables[0]->storage), -1);
    EXPECT_EQ(Call(0).start, 100);
    EXPECT_EQ(Call(0).end, 200);
    EXPECT_EQ(IntParam(Call(0), 0), 100);
    EXPECT_EQ(IntParam(Call(0), 1), 200);
    EXPECT_EQ(Call(1).start, 200);
    EXPECT_EQ(Call(1).end, 700);
    EXPECT_EQ(IntParam(Call(1), 0), 200);
    EXPECT_EQ(IntParam(Call(1), 1), 699);
    EXPECT_EQ(Call(2).start, 200);
    EXPECT_EQ(Call(2).end, 210);
    EXPECT_EQ(*static_cast<std::int32_t*>(show->script.variables[1]->storage), 210);
}

TEST_F(ScriptTest, ParameterKinds)
{
    // Commas between parameters are optional. Numbers and strings are stored in their own cells, a
    // variable is passed as a pointer to its storage, and a null slot follows the last parameter.
    ASSERT_TRUE(Compile(".init\nlevel = float(0.5)\n.code\n"
                      "0;1;nothing(1 2, -7 -1.25 \"a b\" level)\n"));
    const ProcCall& call = Call(0);
    ASSERT_EQ(call.paramCount, 6);
    EXPECT_EQ(IntParam(call, 0), 1);
    EXPECT_EQ(IntParam(call, 1), 2);
    EXPECT_EQ(IntParam(call, 2), -7);
    EXPECT_EQ(*static_cast<float*>(call.params[3]), -1.25f);
    EXPECT_STREQ(static_cast<char*>(call.params[4]), "a b");
    EXPECT_EQ(call.params[5], show->script.variables[0]->storage);
    EXPECT_EQ(call.params[6], nullptr);
}

TEST_F(ScriptTest, VariablesAndParts)
{
    // Headers in any order, statements after a header name, duplicate names,
    // a variable declared with a procedure that returns nothing.
    ASSERT_TRUE(Compile(".init a = int(1)\n.code\n0;a;nothing()\n.init\na = int(2)\nv = Clear()\n"
                      ".code\n0;a+a;nothing()\n.end\nthis line is never read (\n"));
    // Both "a" lines make variables, so there are three. FindVariable returns the first a, so a+a
    // is 1 + 1 = 2. v = Clear() has no storage. ".end" stops reading, so the unbalanced last line
    // is never parsed.
    ASSERT_EQ(show->script.variables.size(), 3u);
    EXPECT_EQ(FindVariable(show->script, "a"), 0);
    EXPECT_EQ(*static_cast<std::int32_t*>(show->script.variables[1]->storage), 2);
    EXPECT_EQ(show->script.variables[2]->kind, 13);
    EXPECT_EQ(show->script.variables[2]->storage, nullptr);
    EXPECT_EQ(Call(0).end, 1);
    EXPECT_EQ(Call(1).end, 2);
    EXPECT_NE(LogText().find("compilation DONE!\n"), std::string::npos);
}

TEST_F(ScriptTest, ProcedureTable)
{
    // 68 procedures are registered, and lookup is case-sensitive, with indices in table order from
    // int at 0 to Test at 67.
    EXPECT_EQ(show->script.procedures.size(), 68u);
    EXPECT_NE(LogText().find("procedures initialized : 68\n"), std::string::npos);
    EXPECT_EQ(FindProcedure(show->script, "int"), 0);
    EXPECT_EQ(FindProcedure(show->script, "Int"), -1);
    EXPECT_EQ(FindProcedure(show->script, "Clear"), 13);
    EXPECT_EQ(FindProcedure(show->script, "Test"), 67);
}

}  // namespace

namespace {

// A procedure that reads a string where the script passed a number or a
// variable stays inside the cell and finds a terminator.
TEST_F(ScriptTest, EveryCellReadsAsATerminatedString)
{
    // The same number is passed both through a variable and as a literal. Read as a C string, each
    // of the four slots must end within kCellSize bytes, and the variable's cell must read as the
    // expected four-letter text.
    ASSERT_TRUE(Compile(".init\nv = int(1094795585)\n.code\n0;1;nothing(v, 1094795585, 2.5, \"ab\")\n"));
    for (int slot = 0; slot < 4; ++slot) {
        const char* text = static_cast<const char*>(Call(0).params[slot]);
        EXPECT_LT(strnlen(text, kCellSize), kCellSize) << slot;
    }
    EXPECT_STREQ(static_cast<const char*>(Call(0).params[0]), "AAAA");
}

}  // namespace
