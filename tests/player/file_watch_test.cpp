// Watching a show's files (preview --watch) on the real inotify: which
// changes count, and the debounce that turns a burst of them into one
// reload after the last.
#include "player/file_watch.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class FileWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        show.Write("script.txt", "old");
        show.Write("pictures/sky.tga", "old");
        show.Write("notes.txt", "old");
        std::string error;
        ASSERT_TRUE(StartFileWatch(watch, error)) << error;
        WatchFile(watch, "script.txt");  // relative to the show folder, as the data library names it
        WatchFile(watch, show.Path() / "pictures" / "sky.tga");
    }
    void TearDown() override { StopFileWatch(watch); }

    // Whether the watch reports a change once the debounce has passed (it
    // never does before).
    bool DueAfterDebounce()
    {
        // The kernel queues the events before the write returns.
        Clock::time_point now = Clock::now();
        EXPECT_FALSE(FileWatchDue(watch, now));
        return FileWatchDue(watch, now + kWatchDebounce);
    }

    TempDir show{true};
    FileWatch watch;
};

TEST_F(FileWatchTest, EveryWayOfChangingAWatchedFileCountsAndOthersDoNot)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        bool due;
    };
    const fs::path sky = show.Path() / "pictures" / "sky.tga";
    const Case cases[] = {
        {"written in place", [&] { show.Write("script.txt", "new"); }, true},
        {"a file in a subfolder", [&] { show.Write("pictures/sky.tga", "new"); }, true},
        {"saved by renaming a new file over it",
         [&] {
             show.Write("script.txt.swp", "new");
             fs::rename(show.Path() / "script.txt.swp", show.Path() / "script.txt");
         },
         true},
        {"removed", [&] { fs::remove(sky); }, true},
        {"made again", [&] { show.Write("pictures/sky.tga", "again"); }, true},
        {"another file of the folder", [&] { show.Write("notes.txt", "new"); }, false},
        {"a new file", [&] { show.Write("pictures/cloud.tga", "new"); }, false},
        {"read only", [&] { (void)ReadFileText(show.Path() / "script.txt"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(DueAfterDebounce(), c.due);
        // Reported once.
        EXPECT_FALSE(FileWatchDue(watch, Clock::now() + 2 * kWatchDebounce));
    }
}

TEST_F(FileWatchTest, ABurstOfChangesIsOneReportAfterTheLast)
{
    Clock::time_point start = Clock::now();
    show.Write("script.txt", "one");
    EXPECT_FALSE(FileWatchDue(watch, start));
    // A second save before the first is due starts the wait again.
    show.Write("pictures/sky.tga", "two");
    Clock::time_point later = start + kWatchDebounce / 2;
    EXPECT_FALSE(FileWatchDue(watch, later));
    EXPECT_FALSE(FileWatchDue(watch, start + kWatchDebounce));
    EXPECT_TRUE(FileWatchDue(watch, later + kWatchDebounce));
    EXPECT_FALSE(FileWatchDue(watch, later + 3 * kWatchDebounce));
}

TEST_F(FileWatchTest, ForgottenFilesAndAStoppedWatchReportNothing)
{
    ForgetWatchedFiles(watch);
    show.Write("script.txt", "new");
    EXPECT_FALSE(DueAfterDebounce());
    // Watched again, as after a reload.
    WatchFile(watch, "script.txt");
    show.Write("script.txt", "newer");
    EXPECT_TRUE(DueAfterDebounce());

    StopFileWatch(watch);
    show.Write("script.txt", "newest");
    EXPECT_FALSE(FileWatchDue(watch, Clock::now() + kWatchDebounce));
    WatchFile(watch, "script.txt");  // does nothing when not started
    EXPECT_TRUE(watch.files.empty());
}

}  // namespace
