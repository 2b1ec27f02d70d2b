// Replacing a file through a temporary file beside it: the old file stays
// whole until the new one is complete, keeps its permissions, and nothing is
// left behind by a replacement given up.
#include "common/file_replacement.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void Append(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

TEST(FileReplacement, TheOldFileStaysUntilTheNewOneIsCommitted)
{
    TempDir dir;
    fs::path target = dir.Path() / "show.avi";
    dir.Write("show.avi", "old");
    chmod(target.c_str(), 0640);
    std::string error;
    {
        FileReplacement replacement;
        ASSERT_TRUE(replacement.Begin(target, error)) << error;
        // Hidden, beside the target, empty.
        fs::path temporary = replacement.TemporaryPath();
        EXPECT_EQ(temporary.parent_path(), dir.Path());
        EXPECT_TRUE(temporary.filename().string().starts_with(".show.avi."));
        EXPECT_EQ(fs::file_size(temporary), 0u);
        Append(temporary, "new");
        EXPECT_EQ(ReadFileText(target), "old");
        ASSERT_TRUE(replacement.Commit(error)) << error;
    }
    EXPECT_EQ(ReadFileText(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"show.avi"});

    // Given up, by Abandon or by going out of scope: the old file as it was,
    // no temporary file left.
    for (bool abandon : {true, false}) {
        FileReplacement replacement;
        ASSERT_TRUE(replacement.Begin(target, error)) << error;
        Append(replacement.TemporaryPath(), "newer");
        if (abandon) replacement.Abandon();
    }
    EXPECT_EQ(ReadFileText(target), "new");
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"show.avi"});
}

TEST(FileReplacement, ANewFileGetsTheUsualPermissionsAndALinkIsFollowed)
{
    TempDir dir;
    mode_t mask = umask(022);
    std::string error;
    FileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(dir.Path() / "new.dat", error)) << error;
    ASSERT_TRUE(replacement.Commit(error)) << error;
    umask(mask);
    EXPECT_EQ(fs::status(dir.Path() / "new.dat").permissions(), fs::perms(0644));

    // The file a link points to is replaced; the link stays a link.
    dir.Write("real/data.dat", "old");
    fs::create_symlink(dir.Path() / "real" / "data.dat", dir.Path() / "link.dat");
    ASSERT_TRUE(replacement.Begin(dir.Path() / "link.dat", error)) << error;
    EXPECT_EQ(replacement.TemporaryPath().parent_path(), dir.Path() / "real");
    Append(replacement.TemporaryPath(), "new");
    ASSERT_TRUE(replacement.Commit(error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.dat"));
    EXPECT_EQ(ReadFileText(dir.Path() / "real" / "data.dat"), "new");
}

TEST(FileReplacement, WhatCannotBeReplacedIsRefusedWithTheRealReason)
{
    TempDir dir;
    fs::create_directories(dir.Path() / "folder");
    struct Case {
        fs::path target;
        std::string error;
    } cases[] = {
        {dir.Path() / "missing" / "out.avi",
         "cannot create " + (dir.Path() / "missing" / "out.avi").string() + ": No such file or directory"},
        {dir.Path() / "folder", "cannot create " + (dir.Path() / "folder").string() + ": it is a folder"},
        {"/dev/null", "cannot create /dev/null: it is not a regular file"},
    };
    for (const Case& c : cases) {
        FileReplacement replacement;
        std::string error;
        EXPECT_FALSE(replacement.Begin(c.target, error)) << c.target;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(replacement.TemporaryPath().empty());
    }
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"folder"});
}

TEST(FileReplacement, WriteFileReplacingMakesTheFoldersAndKeepsTheOldFileOnFailure)
{
    TempDir dir;
    const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(dir.Path() / "a" / "b" / "out.tga", bytes, error)) << error;
    EXPECT_EQ(ReadFileText(dir.Path() / "a" / "b" / "out.tga"), "new");

    // A file where a folder should be: nothing written, the reason given.
    dir.Write("file", "old");
    EXPECT_FALSE(WriteFileReplacing(dir.Path() / "file" / "out.tga", bytes, error));
    EXPECT_TRUE(error.starts_with("cannot create the folder " + (dir.Path() / "file").string() + ": ")) << error;
    // A target that is a folder stays a folder.
    EXPECT_FALSE(WriteFileReplacing(dir.Path() / "a", bytes, error));
    EXPECT_EQ(error, "cannot create " + (dir.Path() / "a").string() + ": it is a folder");
    EXPECT_EQ(ReadFileText(dir.Path() / "file"), "old");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"a", "file"}));
}

}  // namespace
