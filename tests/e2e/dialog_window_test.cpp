// The real start-up dialog and show window on an X server (Xvfb), driven
// with xdotool; skipped where either is not installed.
#include "support/run_binary.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogAndWindow, EnterAcceptsTheDialogAndEscapeEndsTheShow)
{
    std::string source = MIRAVELD_SOURCE_DIR;
    RunResult r = RunCommand("bash '" + source + "/tests/e2e/dialog_under_xvfb.sh' '" + MIRAVELD_BINARY + "' '" +
                             source + "/examples/minute'");
    if (r.exitCode == 77) GTEST_SKIP() << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

}  // namespace
