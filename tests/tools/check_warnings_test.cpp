// The script's warnings through the real binary: `check` prints them and
// still succeeds unless --werror is given; the player prints them and plays.
#include "support/log_capture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::string kSuspectScript =
    ".init\n"
    "Dialog()\n"
    "CreateWin(\"warned\")\n"
    ".code\n"
    "0;100;Clear(1,2,3)\n"
    "0;100;nothing() [first]\n"
    "100;50;Clear()\n";

const std::string kSuspectWarnings =
    "script.txt:5: warning: 'Clear' takes 0 parameters, 3 given (the rest are ignored)\n"
    "script.txt:6: warning: 'nothing' order '[first]' is not a number (the call runs with order 32767)\n"
    "script.txt:7: warning: 'Clear' at 100;50 ends before it starts (it never runs)\n";

// The reversed call bounds a part but is in none.
const std::string kSuspectTimeline =
    "calls 3 parts 2\n"
    "part 0 0 50: Clear:5[32767] nothing:6[32767]\n"
    "part 1 50 100: Clear:5[32767] nothing:6[32767]\n";

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

TEST(CheckWarnings, AreListedAndFailOnlyWithWerror)
{
    TempDir show;
    show.Write("script.txt", kSuspectScript);
    RunResult r = RunMiraveld("check " + Quoted(show.Path()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, kSuspectWarnings);
    EXPECT_EQ(r.out, kSuspectTimeline);

    // Before or after the show folder, with other options around it.
    for (const std::string& args : {"check --werror " + Quoted(show.Path()),
                                    "check --no-dialog " + Quoted(show.Path()) + " --werror"}) {
        SCOPED_TRACE(args);
        r = RunMiraveld(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, kSuspectWarnings + "miraveld check: 3 warnings, which --werror makes errors\n");
        EXPECT_EQ(r.out, kSuspectTimeline);
    }

    show.Write("script.txt", ".code\n0;100;Clear(1)\n");
    r = RunMiraveld("check --werror " + Quoted(show.Path()));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("miraveld check: 1 warning, which --werror makes errors\n"), std::string::npos) << r.err;

    show.Write("script.txt", ".code\n0;100;Clear()\n");
    r = RunMiraveld("check --werror " + Quoted(show.Path()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // --werror belongs to check alone.
    r = RunMiraveld("--werror " + Quoted(show.Path()));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("unknown option --werror"), std::string::npos) << r.err;
}

// The player compiles the same script, warns the same way on standard error
// and draws: the warned Clear still clears the whole window. The log has the
// engine's texts only.
TEST(CheckWarnings, ThePlayerWarnsAndPlays)
{
    TempDir show, out;
    show.Write("script.txt", kSuspectScript);
    std::string log = (out.Path() / "log.txt").string();
    RunResult r = RunMiraveld("--headless --frames 0-0 --png-dir " + Quoted(out.Path()) + " --log '" + log + "' " +
                              Quoted(show.Path()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(kSuspectWarnings), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(out.Path() / "frame-00000.png"));
    std::string logText = ReadFileText(log);
    EXPECT_NE(logText.find("compilation DONE!\n"), std::string::npos);
    EXPECT_EQ(logText.find("warning"), std::string::npos) << logText;
}

}  // namespace
