/*
 * Runs the built binary's check command on an example and on scripts written to a temporary
 * folder, and compares its exit code, timeline text and errors. It also covers the --log file,
 * rejected options, the password given through the environment and through a file, a missing show
 * folder and the top-level help.
 */
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

const std::string kExamples = std::string(MIRAVELD_SOURCE_DIR) + "/examples";

TEST(Check, PrintsTheTimelineOfAnExample)
{
    RunResult r = RunMiraveld("check '" + kExamples + "/oscillators'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "calls 3 parts 2\n"
              "part 0 0 1000: OsciFloat:11[1] OsciSin:12[2]\n"
              "part 1 1000 1250: nothing:13[32767]\n");
}

TEST(Check, TimelineLinesShowEmptyAndNegativeParts)
{
    TempDir show;
    // The first script uses x without declaring it, so check fails before printing any timeline;
    // declaring x in .init lets the same calls compile.
    show.Write("script.txt", ".code\n0-50;100;nothing()\n100;200;add(x x x)\n");
    RunResult r = RunMiraveld("check '" + show.Path().string() + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "script.txt:3: unknow variable 'x'\n");
    EXPECT_EQ(r.out, "");

    show.Write("script.txt", ".init\nx = int(0)\n.code\n0-50;100;nothing()\n200;300;add(x x x)\n");
    r = RunMiraveld("check '" + show.Path().string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The bounds -50, 0, 100, 200 and 300 cut four parts; the nothing call, spanning -50 to 100,
    // appears in both of the first two parts, and 100 to 200 holds no call.
    EXPECT_EQ(r.out,
              "calls 2 parts 4\n"
              "part 0 -50 0: nothing:4[32767]\n"
              "part 1 0 100: nothing:4[32767]\n"
              "part 2 100 200:\n"
              "part 3 200 300: add:5[32767]\n");
}

TEST(Check, KeepsTheLogAndRejectsBadInput)
{
    TempDir work;
    std::string log = (work.Path() / "log.txt").string();
    RunResult r = RunMiraveld("check --log '" + log + "' '" + kExamples + "/oscillators'");
    EXPECT_EQ(r.exitCode, 0);
    std::ifstream in(log);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "============ Initializing procedures ============ ");

    r = RunMiraveld("check --bogus");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--help"), std::string::npos);

    // The variable is set on the shell command line, so it reaches only this run; the malformed
    // value must be refused with exit code 1.
    r = RunCommand("MIRAVELD_PASSWORD=0xnothex12 '" + std::string(MIRAVELD_BINARY) + "' check '" + kExamples +
                   "/oscillators'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("0x followed by eight hexadecimal digits"), std::string::npos);
    EXPECT_EQ(r.err.find("0xnothex12"), std::string::npos);  // never shown

    work.Write("pw", "0x0123abcd\n");
    r = RunMiraveld("check --password-file '" + (work.Path() / "pw").string() + "' '" + kExamples + "/oscillators'");
    EXPECT_EQ(r.exitCode, 0) << r.err;

    r = RunMiraveld("check '" + (work.Path() / "nowhere").string() + "'");
    EXPECT_EQ(r.exitCode, 1);

    r = RunMiraveld("--help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* word : {"check", "pack", "unpack", "scene", "--headless", "--record", "--log", "--password-file"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
