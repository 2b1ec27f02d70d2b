// The "select compressor" dialog on an X server (Xvfb), driven with
// xdotool; skipped where either is not installed.
#include "support/run_binary.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingDialog, CreateAviAsksForTheCompressorAndCancelEndsTheProgram)
{
    std::string source = MIRAVELD_SOURCE_DIR;
    RunResult r = RunCommand("bash '" + source + "/tests/e2e/compressor_under_xvfb.sh' '" + MIRAVELD_BINARY + "' '" +
                             source + "/examples/clear'");
    if (r.exitCode == 77) GTEST_SKIP() << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

}  // namespace
