// Named-data warnings: one line on standard error per name, kept in a list;
// readers' defects: the first one noted is the one taken.
#include "common/log.h"
#include "common/warnings.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

TEST(Warnings, OneLinePerNameOnStandardErrorAndNoneInTheLog)
{
    // Clears what earlier tests left, since a name already warned about would print nothing here.
    ResetDataWarnings();
    LogCapture log;
    testing::internal::CaptureStderr();
    WarnData("wall.tga", "no such file in the show folder");
    WarnData("city.3ds", "cut short: the file holds 10 of the 200 bytes its first chunk claims");
    // A second reason for wall.tga prints nothing and adds no entry, so the list holds 2 entries,
    // not 3.
    WarnData("wall.tga", "another reason");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: wall.tga: no such file in the show folder\n"
              "WARNING: city.3ds: cut short: the file holds 10 of the 200 bytes its first chunk claims\n");
    ASSERT_EQ(DataWarnings().size(), 2u);
    EXPECT_EQ(DataWarnings()[1].name, "city.3ds");
    EXPECT_EQ(DataWarnings()[0].reason, "no such file in the show folder");
    EXPECT_EQ(log.Text(), "");

    // A reset clears the remembered names with the list, so wall.tga prints again below.
    ResetDataWarnings();
    EXPECT_TRUE(DataWarnings().empty());
    testing::internal::CaptureStderr();
    WarnData("wall.tga", "again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: wall.tga: again\n");
    // Left cleared so later tests start with no remembered names.
    ResetDataWarnings();
}

TEST(Warnings, TheFirstDefectNotedIsTakenOnce)
{
    ResetDataWarnings();
    EXPECT_EQ(TakeDataDefect(), "");
    NoteDataDefect("cut short: first");
    // Only the first noted defect is kept; this one is dropped, not queued.
    NoteDataDefect("damaged: second");
    EXPECT_EQ(TakeDataDefect(), "cut short: first");
    // Taking empties it, so a second take gives "".
    EXPECT_EQ(TakeDataDefect(), "");
    NoteDataDefect("damaged: forgotten");
    // The reset also drops a defect noted but never taken.
    ResetDataWarnings();
    EXPECT_EQ(TakeDataDefect(), "");
}

}  // namespace
