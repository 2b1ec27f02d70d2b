// Cancel in a dialog, and a start-up dialog that cannot be shown, end the
// run through a quit request instead of ending the process: the compilation
// stops at Dialog() (nothing after it runs or is logged), the player's
// clean-up runs (the window, the recording, the profile) and the run ends
// with the request's exit code. The dialogs are the scripted platform's.
#include "datalib/datalib.h"
#include "platform/platform.h"
#include "player/engine_procedures.h"
#include "player/player.h"
#include "player/run.h"
#include "support/log_capture.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class QuitRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRun();
        platform.screen = true;
    }
    void TearDown() override
    {
        fs::current_path(folder);
        ResetRun();
    }

    // Starts the show of `script` with a profile; the exit code when the
    // start-up ended the run, -1 when the show started.
    int Start(const std::string& script)
    {
        show.Write("script.txt", script);
        PlayOptions options;
        options.showDir = show.Path().string();
        options.logFile = (work.Path() / "log.txt").string();
        options.profileFile = (work.Path() / "profile.csv").string();
        int code = -2;
        testing::internal::CaptureStderr();
        bool started = PlayerStart(options, code);
        err = testing::internal::GetCapturedStderr();
        if (!started) return code;
        testing::internal::CaptureStderr();
        PlayerEnd();
        err += testing::internal::GetCapturedStderr();
        return -1;
    }

    // Every file the run left in the show folder and beside the log.
    std::vector<std::string> FilesLeft() const
    {
        std::vector<std::string> names;
        for (const fs::path& dir : {show.Path(), work.Path()})
            for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Log() const { return ReadFileText(work.Path() / "log.txt"); }

    const fs::path folder = fs::current_path();
    TempDir work, show;
    ScriptedPlatform platform;
    std::string err;
};

TEST_F(QuitRequestTest, CancelInTheStartupDialogStopsAtDialogAndEndsWithZero)
{
    platform.startupOk = false;
    // The window made before Dialog() is released by the player's clean-up.
    EXPECT_EQ(Start(".init\nCreateWin(\"cancel\")\nDialog()\nlevel = int(1)\nInitScr(800, 600, 32, 0)\n.code\n"
                    "0;100;Clear()\n.end\n"),
              0);
    EXPECT_EQ(platform.startupShown, 1);
    EXPECT_FALSE(gPlatform->hasWindow());
    std::string log = Log();
    EXPECT_TRUE(log.ends_with("Dialog()\n")) << log;  // the last line logged
    EXPECT_EQ(log.find("level"), std::string::npos) << log;
    EXPECT_EQ(log.find("compilation DONE!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Returning from Demoinit"), std::string::npos) << log;
    EXPECT_EQ(gDisplay.displayWidth, 640);  // InitScr never ran
    EXPECT_EQ(err, "");
    // No profile of a show that never ran, and no temporary file left.
    EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"log.txt", "script.txt"}));
}

TEST_F(QuitRequestTest, ADialogThatCannotBeShownEndsWithOne)
{
    platform.dialogsAvailable = false;
    EXPECT_EQ(Start(".init\nDialog()\nCreateWin(\"never\")\n.code\n0;100;Clear()\n.end\n"), 1);
    EXPECT_EQ(err, "miraveld: cannot show the start-up dialog: no display (--no-dialog or --headless play without "
                   "it)\n");
    EXPECT_EQ(platform.startupShown, 0);
    EXPECT_EQ(Log().find("CreateWin"), std::string::npos);
    EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"log.txt", "script.txt"}));
}

TEST_F(QuitRequestTest, CancelInTheCompressorDialogLeavesNoVideoAndEndsWithZero)
{
    platform.startup.createAvi = true;
    platform.startup.fullScreen = false;
    platform.compressor = "";
    EXPECT_EQ(Start(".init\nDialog()\nCreateWin(\"never\")\n.code\n0;100;Clear()\n.end\n"), 0);
    EXPECT_EQ(platform.startupShown, 1);
    EXPECT_EQ(platform.compressorShown, 1);
    EXPECT_TRUE(gRun.player.plan.video);
    EXPECT_EQ(Log().find("CreateWin"), std::string::npos);
    EXPECT_EQ(err, "");
    // Neither techdemo.avi nor its temporary file.
    EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"log.txt", "script.txt"}));
}

TEST_F(QuitRequestTest, OkInBothDialogsRecordsWithTheChosenEncoder)
{
    platform.startup.createAvi = true;
    platform.startup.fullScreen = false;
    platform.compressor = "ffv1";
    EXPECT_EQ(Start(".init\nDialog()\nCreateWin(\"recorded\")\n.code\n0;100;Clear()\n.end\n"), -1);
    EXPECT_EQ(platform.compressorShown, 1);
    EXPECT_TRUE(gRun.player.plan.fixedStep);
    EXPECT_FALSE(gRun.player.quit.requested);
    // Ended before its first frame: nothing kept, and no file made.
    EXPECT_NE(err.find("no recording kept; techdemo.avi was not created"), std::string::npos) << err;
}

}  // namespace
