/*
 * Tests how the data library loads loose files, resolves Windows-style names, refuses paths
 * outside the folder, streams through its cursor and checks the password form. Each fixture test
 * resets the library and sends its log to a file in its own temporary folder. Tests then read that
 * log back to see what the library reported. Files written to dir are found by their relative
 * names.
 */
#include "datalib/datalib.h"
#include "common/log.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>


namespace {

class DataLibTest : public ::testing::Test {
protected:
    TempDir dir{true};
    TempDir logDir;

    void SetUp() override
    {
        // Reset first, so a library opened by an earlier test cannot change where later look-ups
        // search.
        ResetDataLib();
        Log().KeepIn((logDir.Path() / "log.txt").string());
    }
    void TearDown() override
    {
        // The cursor is shared state with no handle, so a test that leaves it open would affect
        // the next one.
        LibCursorClose();
        Log().Discard();
    }
    std::string LogText() const { return ReadFileText(logDir.Path() / "log.txt"); }
    // Bytes are returned as a string so that embedded zero bytes still compare; expected is the
    // load's return code, 1 for found and 0 for not.
    static std::string Load(const std::string& name, int expected = 1)
    {
        std::vector<std::uint8_t> data;
        EXPECT_EQ(LibLoadFile(name, data), expected) << name;
        return std::string(data.begin(), data.end());
    }
};

TEST_F(DataLibTest, LooseFilesLoadWholeWithoutATerminator)
{
    dir.Write("script.txt", std::string("ab\0c", 4));
    dir.Write("empty.bin", "");
    EXPECT_EQ(Load("script.txt"), std::string("ab\0c", 4));
    EXPECT_EQ(Load("empty.bin"), "");
    // Each successful load logs one BIN= line in call order, the empty file included.
    EXPECT_EQ(LogText(), "BIN=script.txt\nBIN=empty.bin\n");
}

TEST_F(DataLibTest, MissingFileBeforeAndAfterLibOpen)
{
    Load("nothing.tga", 0);
    EXPECT_NE(LogText().find("ERROR : could not load file nothing.tga form disk\n"), std::string::npos);
    // After LibOpen, a missing name is reported against the lib and no longer against the disk.
    LibOpen("miraveld.dat", "");
    Load("nothing.tga", 0);
    EXPECT_NE(LogText().find("ERROR : Lib doesn't contain file nothing.tga\n"), std::string::npos);
}

TEST_F(DataLibTest, WindowsNamesFindLooseFiles)
{
    dir.Write("Maps/Wall.TGA", "wall");
    dir.Write("textures/Sky.jpg", "sky");
    dir.Write("twins/a.txt", "lower");
    dir.Write("twins/A.txt", "upper");
    EXPECT_EQ(Load("Maps\\Wall.TGA"), "wall");
    EXPECT_EQ(Load("maps\\wall.tga"), "wall");
    EXPECT_EQ(Load("TEXTURES/SKY.JPG"), "sky");
    // Backslashes and "." segments are normalised before the case-blind search.
    EXPECT_EQ(Load(".\\maps\\.\\wall.tga"), "wall");
    EXPECT_EQ(Load("twins/a.txt"), "lower");  // the exact name wins
    EXPECT_EQ(Load("twins/A.txt"), "upper");
    // Two files match without case and neither matches exactly, so the load fails as ambiguous.
    Load("twins/a.TXT", 0);
    EXPECT_NE(LogText().find("ERROR : ambiguous file name twins/a.TXT"), std::string::npos);
    Load("maps", 0);  // a folder is not a file
}

TEST_F(DataLibTest, NamesOutsideTheShowFolderAreRefused)
{
    TempDir outside;
    outside.Write("secret.txt", "secret");
    std::string absolute = (outside.Path() / "secret.txt").string();
    const std::string rel = "../" + outside.Path().filename().string() + "/secret.txt";
    // The absolute path and the relative one both name a real file, yet each is refused;
    // "a/../../x" climbs one level above the folder.
    for (const std::string& name : {absolute, rel, std::string("..\\x.txt"), std::string("a/../../x"),
                                    std::string("C:\\x.txt"), std::string("\\x.txt")}) {
        SCOPED_TRACE(name);
        Load(name, 0);
        EXPECT_NE(LogText().find("ERROR : refused file name " + name), std::string::npos);
    }
}

TEST_F(DataLibTest, CursorReadsInPiecesAndReopens)
{
    dir.Write("a.bin", "0123456789");
    dir.Write("b.bin", "xyz");
    char buffer[16] = {};
    EXPECT_EQ(LibCursorRead(buffer, 4), 0u);  // nothing open
    ASSERT_EQ(LibCursorOpen("a.bin"), 1);
    EXPECT_EQ(LibCursorRead(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // Asking for 100 gives only the 6 bytes left after the first 4.
    EXPECT_EQ(LibCursorRead(buffer, 100), 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(LibCursorRead(buffer, 1), 0u);
    LibCursorClose();
    ASSERT_EQ(LibCursorOpen("b.bin"), 1);
    EXPECT_EQ(LibCursorRead(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "xy");
    LibCursorClose();
    // A failed open leaves nothing open, so the read gives 0.
    EXPECT_EQ(LibCursorOpen("missing.bin"), 0);
    EXPECT_EQ(LibCursorRead(buffer, 2), 0u);
}

TEST(PasswordForm, OnlyHexOfTheShowForm)
{
    EXPECT_TRUE(IsShowPasswordForm("0x1234abCD"));
    // Only "0x" followed by exactly eight hex digits of either case passes; seven or nine digits,
    // a wrong prefix or a non-hex digit fail.
    for (const char* bad : {"", "0x1234abc", "0x1234abcde", "1x1234abcd", "0x1234abcg", "password00"})
        EXPECT_FALSE(IsShowPasswordForm(bad)) << bad;
}

}  // namespace
