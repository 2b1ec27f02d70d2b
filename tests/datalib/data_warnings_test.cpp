// What the data library tells the author when a name does not load: one
// "WARNING: NAME: REASON" line on standard error with the real reason (the
// show folder's, or the archive's: wrong password, none, cut short, not
// found, ...), once per name, while the log keeps its own texts.
#include "common/log.h"
#include "common/warnings.h"
#include "datalib/datalib.h"
#include "rar_test_archive.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr const char* kPassword = "0x12345678";

class DataWarningsTest : public ::testing::Test {
protected:
    TempDir show{true};

    void SetUp() override
    {
        ResetDataLib();
        ResetDataWarnings();
    }
    void TearDown() override { ResetDataWarnings(); }

    // Loads `name`, which must fail; returns what standard error got.
    static std::string FailingLoad(const std::string& name)
    {
        std::vector<std::uint8_t> data;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LibLoadFile(name, data), 0) << name;
        return testing::internal::GetCapturedStderr();
    }
};

// Two encrypted entries, as pack writes them with a password.
Bytes EncryptedArchive(const char* password = kPassword)
{
    RarWriterOptions options;
    options.password = password;
    return Pack({{"wall.tga", TextData(3000)}, {"sky.tga", TextData(2000, 4)}}, options);
}

TEST_F(DataWarningsTest, TheArchiveSaysWhyAnEntryDoesNotLoad)
{
    const Bytes encrypted = EncryptedArchive();
    // The first entry's data starts after the marker, the main header, its
    // 32-byte header and its name: cut inside it.
    const Bytes cut(encrypted.begin(), encrypted.begin() + 7 + 13 + 32 + 8 + 10);
    TestEntry damaged{"wall.tga", ToBytes("the picture")};
    damaged.data = ToBytes("the pictur!");  // fails its CRC
    const Bytes plainDamaged = TestArchive().Add(damaged).out.bytes;
    struct Case {
        const char* what;
        std::optional<Bytes> archive;  // nullopt: no miraveld.dat at all
        const char* password;
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"wrong password", encrypted, "0x87654321", "wall.tga",
         "wrong password for miraveld.dat: the encrypted entry fails its check (passwords are compared as text: "
         "0x5EC0DE42 and 0x5ec0de42 differ)"},
        {"the password's hexadecimal digits in the other case", EncryptedArchive("0x5EC0DE42"), "0x5ec0de42",
         "wall.tga",
         "wrong password for miraveld.dat: the encrypted entry fails its check (passwords are compared as text: "
         "0x5EC0DE42 and 0x5ec0de42 differ)"},
        {"no password", encrypted, "", "sky.tga",
         "its entry in miraveld.dat is encrypted and no password is set (--password-file or MIRAVELD_PASSWORD)"},
        {"cut in the entry", cut, kPassword, "wall.tga",
         "not in the show folder, and the archive miraveld.dat is cut short"},
        {"cut before the entry", cut, kPassword, "sky.tga",
         "not in the show folder, and the archive miraveld.dat is cut short"},
        {"empty archive", Bytes{}, kPassword, "wall.tga",
         "not in the show folder, and the archive miraveld.dat is cut short"},
        {"not found", encrypted, kPassword, "door.tga", "no such file in the show folder or the archive miraveld.dat"},
        {"damaged entry", plainDamaged, "", "wall.tga", "its entry in miraveld.dat is damaged"},
        {"not an archive", ToBytes("PK\3\4 a zip file"), "", "wall.tga",
         "no such file in the show folder; miraveld.dat is not a data archive"},
        {"no archive", std::nullopt, "", "wall.tga", "no such file in the show folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDataWarnings();
        std::filesystem::remove(show.Path() / "miraveld.dat");
        if (c.archive) WriteFileBytes(show.Path() / "miraveld.dat", *c.archive);
        LibOpen("miraveld.dat", c.password);
        LogCapture log;
        EXPECT_EQ(FailingLoad(c.name), std::string("WARNING: ") + c.name + ": " + c.reason + "\n");
        ASSERT_EQ(DataWarnings().size(), 1u);
        EXPECT_EQ(DataWarnings()[0].name, c.name);
        EXPECT_EQ(DataWarnings()[0].reason, c.reason);
        // The log keeps its own text, nothing more.
        EXPECT_EQ(log.Text().find("WARNING"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find(std::string("ERROR : Lib doesn't contain file ") + c.name + "\n"), std::string::npos);
    }

    // With the right password both entries load, and nothing is said.
    WriteFileBytes(show.Path() / "miraveld.dat", encrypted);
    LibOpen("miraveld.dat", kPassword);
    ResetDataWarnings();
    std::vector<std::uint8_t> data;
    testing::internal::CaptureStderr();
    EXPECT_EQ(LibLoadFile("wall.tga", data), 1);
    EXPECT_EQ(LibLoadFile("SKY.TGA", data), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(DataWarnings().empty());
}

TEST_F(DataWarningsTest, LooseNamesSayWhyAndEachNameIsWarnedAboutOnce)
{
    show.Write("twins/a.tga", "lower");
    show.Write("twins/A.tga", "upper");
    std::filesystem::create_directories(show.Path() / "folder.tga");
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"../outside.tga", "refused: the name leads outside the show folder"},
        {"twins\\a.TGA", "several files of the show folder match the name without regard to case"},
        {"folder.tga", "not a regular file"},
        {"nothing.tga", "no such file in the show folder"},
    };
    std::string expected;
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        std::vector<std::uint8_t> data;
        EXPECT_EQ(LibLoadFile(c.name, data), 0) << c.name;
        EXPECT_EQ(LibLoadFile(c.name, data), 0) << c.name;  // said once
        expected += std::string("WARNING: ") + c.name + ": " + c.reason + "\n";
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    ASSERT_EQ(DataWarnings().size(), std::size(cases));
    ResetDataWarnings();
    EXPECT_EQ(FailingLoad("nothing.tga"), "WARNING: nothing.tga: no such file in the show folder\n");
}

}  // namespace
