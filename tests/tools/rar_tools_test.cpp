// `miraveld pack` and `miraveld unpack` as a user runs them, Debian's `unar`
// as an independent reader of what pack writes, and a show played from an
// encrypted solid archive.
#include "datalib/rar_reader.h"
#include "datalib/rar_test_archive.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace fs = std::filesystem;

namespace {

// `command -v` exits with 0 only when the shell can resolve the name, so the test is skipped
// rather than failed on machines without unar.
bool HaveUnar() { return RunCommand("command -v unar").exitCode == 0; }

// Single quotes make the shell take a path with spaces as one word; every command in these tests
// is built as one shell string.
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Every regular file below `root`, by relative path.
std::map<std::string, Bytes> FilesBelow(const fs::path& root)
{
    // Keys are paths relative to root, so two trees compare equal when the same names hold the
    // same bytes, wherever the roots lie; the map's order makes the comparison independent of
    // traversal order.
    std::map<std::string, Bytes> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadFileBytes(e.path());
    return files;
}

// A show folder's worth of files: text, nested folders, audio with one and
// four byte channels, an incompressible file, empty ones (before and inside
// a solid stream), and one over 1 MiB so that the window wraps.
void WriteDataSet(const fs::path& root)
{
    fs::create_directories(root / "sound");
    fs::create_directories(root / "scenes" / "level1");
    WriteFileBytes(root / "script.txt", TextData(3000, 1));
    // 1100 × 1024 = 1,126,400 bytes, more than the 1,048,576 bytes of one MiB.
    WriteFileBytes(root / "scenes" / "level1" / "big.txt", TextData(1100 * 1024, 2));
    WriteFileBytes(root / "scenes" / "noise.bin", RandomData(20000));
    WriteFileBytes(root / "sound" / "mono8.wav", WavData(1, 8, 30000));
    WriteFileBytes(root / "sound" / "stereo16.wav", WavData(2, 16, 15000));
    WriteFileBytes(root / "empty.txt", {});
    WriteFileBytes(root / "scenes" / "level1" / "nothing.txt", {});
}

// Each mode is packed twice: once with the RAR marker and checked by unar, and once in the
// engine's own form and checked by RarExtractFile; both must give back every file of the data set.
TEST(RarTools, UnarReadsWhatPackWritesInEveryMode)
{
    if (!HaveUnar()) GTEST_SKIP() << "unar is not installed";
    TempDir dir;
    fs::path in = dir.Path() / "in";
    WriteDataSet(in);
    const auto expected = FilesBelow(in);
    // An empty password means no encryption: unar gets no -p and MIRAVELD_PASSWORD is set empty.
    struct Mode {
        const char* flags;
        const char* password;
    } modes[] = {
        {"", ""}, {"--solid", ""}, {"--store", ""}, {"", "0x0badc0de"}, {"--solid", "0x0badc0de"},
        {"--store", "0x0badc0de"}, {"--solid", "abc"},  // an odd-length password
    };
    for (const Mode& m : modes) {
        std::string what = std::string("[") + m.flags + "] password '" + m.password + "'";
        // The same archive paths serve every mode, and each pack writes over the previous mode's
        // archive.
        fs::path rar = dir.Path() / "show.rar";
        fs::path own = dir.Path() / "miraveld.dat";
        std::string env = std::string("MIRAVELD_PASSWORD='") + m.password + "' ";
        // MIRAVELD_BINARY is a string literal joined to its neighbours at compile time, then
        // single-quoted like the other paths.
        RunResult packed = RunCommand(env + "'" MIRAVELD_BINARY "' pack --rar-marker " + m.flags + " -o " + Quote(rar) + " " + Quote(in));
        ASSERT_EQ(packed.exitCode, 0) << what << packed.err;
        fs::path out = dir.Path() / "unar";
        // Cleared for each mode, so files left by the previous mode cannot make the comparison
        // pass.
        fs::remove_all(out);
        std::string password = *m.password ? std::string(" -p '") + m.password + "'" : "";
        // -f lets unar overwrite and -D stops it from wrapping the files in a folder of its own,
        // so paths below out line up with those below in.
        RunResult unar = RunCommand("unar -q -f -D -o " + Quote(out) + password + " " + Quote(rar));
        ASSERT_EQ(unar.exitCode, 0) << what << unar.out << unar.err;
        EXPECT_EQ(FilesBelow(out), expected) << what;

        // The engine's form of the same archive, read by the engine's reader.
        packed = RunCommand(env + "'" MIRAVELD_BINARY "' pack " + m.flags + " -o " + Quote(own) + " " + Quote(in));
        ASSERT_EQ(packed.exitCode, 0) << what << packed.err;
        // Stored names use backslashes, so each relative path from the data set is turned into
        // that form before the lookup.
        for (const auto& [name, bytes] : expected) {
            std::string stored = name;
            std::replace(stored.begin(), stored.end(), '/', '\\');
            Bytes data;
            // RarExtractFile returns 1 when the entry was found and decoded; the ASSERT stops this
            // mode at the first entry that fails.
            ASSERT_EQ(RarExtractFile(stored, own.string(), m.password, data), 1) << what << " " << stored;
            EXPECT_EQ(data, bytes) << what << " " << stored;
        }
    }
}

TEST(RarTools, PackNamesEntriesLikeMsDosArchivers)
{
    TempDir dir;
    dir.Write("show/b.txt", "b");
    dir.Write("show/a/z.txt", "z");
    dir.Write("show/a/y/x.txt", "x");
    dir.Write("show/C.txt", "c");
    dir.Write("loose.txt", "loose");
    fs::path archive = dir.Path() / "out.dat";
    // loose.txt is given before the folder, and the folder's own name does not become part of its
    // entries' names.
    RunResult r = RunMiraveld("pack -o " + Quote(archive) + " " + Quote(dir.Path() / "loose.txt") + " " + Quote(dir.Path() / "show"));
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::FILE* file = std::fopen(archive.c_str(), "rb");
    ASSERT_TRUE(file);
    RarReaderState reader;
    // An empty password opens the archive without decryption.
    ASSERT_TRUE(RarOpenArchive(reader, file, "", false));
    // Sorting goes by the bytes of the whole relative path: "C.txt" precedes "a\\…" because 'C'
    // (0x43) is below 'a' (0x61), and "a\\y\\x.txt" precedes "a\\z.txt" because 'y' precedes 'z'.
    std::vector<std::string> names;
    RarEntry entry;
    // Reading stops at the first block that is not a file entry.
    while (RarNextBlock(reader, entry) == RarBlock::File) {
        names.push_back(entry.name);
        EXPECT_EQ(entry.hostOs, 0);
        EXPECT_EQ(entry.unpackVersion, 20);
    }
    // The reader is closed before the FILE it was given.
    RarCloseArchive(reader);
    std::fclose(file);
    // In the order given; a folder's files sorted by name, relative to it.
    EXPECT_EQ(names, (std::vector<std::string>{"loose.txt", "C.txt", "a\\y\\x.txt", "a\\z.txt", "b.txt"}));
}

// A hex-form password passes silently; any other form is accepted with a warning, and neither run
// may print the password.
TEST(RarTools, PasswordIsNeverShownAndOddFormsAreWarnedAbout)
{
    TempDir dir;
    dir.Write("in/a.txt", "a");
    dir.Write("pw-show", "0x0123abCD\n");
    dir.Write("pw-odd", "my secret words\n");
    std::string pack = "pack -o " + Quote(dir.Path() / "a.dat") + " " + Quote(dir.Path() / "in");
    RunResult good = RunMiraveld(pack + " --password-file " + Quote(dir.Path() / "pw-show"));
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.err, "");
    RunResult odd = RunMiraveld(pack + " --password-file " + Quote(dir.Path() / "pw-odd"));
    EXPECT_EQ(odd.exitCode, 0) << odd.err;
    EXPECT_NE(odd.err.find("warning"), std::string::npos);
    // Both streams are searched for one word of the password to show it was echoed nowhere.
    EXPECT_EQ((odd.out + odd.err).find("secret"), std::string::npos);
    // The line end of the file is not part of the password.
    Bytes data;
    // The second pack wrote over a.dat, so this decodes the archive made with the odd password.
    EXPECT_EQ(RarExtractFile("a.txt", (dir.Path() / "a.dat").string(), "my secret words", data), 1);
    RunResult missing = RunMiraveld(pack + " --password-file " + Quote(dir.Path() / "nothing"));
    // A password file that does not exist is a runtime failure (1), not a usage error (2).
    EXPECT_EQ(missing.exitCode, 1);
}

TEST(RarTools, UnpackListsAndExtracts)
{
    TempDir dir;
    WriteFileBytes(dir.Path() / "text.txt", TextData(5000));
    dir.Write("in/sub/deep/file.bin", "deep");
    dir.Write("in/top.txt", "top");
    fs::path archive = dir.Path() / "a.dat";
    // The loose file is packed first, then the folder's entries; all of them are encrypted and
    // solid.
    ASSERT_EQ(RunCommand("MIRAVELD_PASSWORD=0x00000001 '" MIRAVELD_BINARY "' pack --solid -o " + Quote(archive) + " " +
                         Quote(dir.Path() / "text.txt") + " " + Quote(dir.Path() / "in"))
                  .exitCode,
              0);

    // Listing runs without a password, so names and sizes must be readable without decryption.
    RunResult list = RunMiraveld("unpack --list " + Quote(archive));
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // The flag column differs between the first entry and those that follow it in the solid
    // stream; the exact spacing of the columns is part of the check.
    EXPECT_NE(list.out.find("0x33  E-  text.txt\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("0x33  ES  sub\\deep\\file.bin\n"), std::string::npos) << list.out;
    // The 3 matches the three bytes of top.txt.
    EXPECT_NE(list.out.find("        16          3  0x33  ES  top.txt\n"), std::string::npos) << list.out;

    fs::path out = dir.Path() / "out";
    // A file already at an entry's path is replaced, as the check of top.txt below shows.
    dir.Write("out/top.txt", "an older file");
    RunResult all = RunCommand("MIRAVELD_PASSWORD=0x00000001 '" MIRAVELD_BINARY "' unpack -o " + Quote(out) + " " + Quote(archive));
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(ReadFileBytes(out / "text.txt"), TextData(5000));
    EXPECT_EQ(ReadFileBytes(out / "sub" / "deep" / "file.bin"), ToBytes("deep"));
    EXPECT_EQ(ReadFileBytes(out / "top.txt"), ToBytes("top"));

    // Chosen names (by the archive's name rule), into the current folder.
    fs::path here = dir.Path() / "here";
    fs::create_directories(here);
    // RunCommand's second argument is the folder the command runs in; the upper-case names with
    // '/' still select "sub\\deep\\file.bin".
    RunResult some = RunCommand("MIRAVELD_PASSWORD=0x00000001 '" MIRAVELD_BINARY "' unpack " + Quote(archive) +
                                " SUB/DEEP/FILE.BIN nothing.txt", here.string());
    // One missing name makes the run fail with 1, yet the named entry that does exist is still
    // written.
    EXPECT_EQ(some.exitCode, 1);
    EXPECT_NE(some.err.find("nothing.txt: no such entry"), std::string::npos) << some.err;
    // The entry lands under its stored path and case, and nothing else is written here.
    EXPECT_EQ(FilesBelow(here), (std::map<std::string, Bytes>{{"sub/deep/file.bin", ToBytes("deep")}}));

    // Without the password nothing encrypted is written.
    fs::path none = dir.Path() / "none";
    // No MIRAVELD_PASSWORD is set, so none of the encrypted entries can be decoded.
    RunResult locked = RunMiraveld("unpack -o " + Quote(none) + " " + Quote(archive));
    EXPECT_EQ(locked.exitCode, 1);
    EXPECT_NE(locked.err.find("encrypted entry, no password set"), std::string::npos) << locked.err;
    EXPECT_FALSE(fs::exists(none / "top.txt"));
}

TEST(RarTools, UnpackRefusesEscapingNamesAndDamagedEntries)
{
    TempDir dir;
    // The entry is built from one content and then given another as its data, which unpack reports
    // as damage.
    TestEntry damaged{"damaged.txt", ToBytes("intact bytes")};
    damaged.data = ToBytes("broken bytes");
    // Four names that would leave the output folder: a parent step, a leading backslash, a drive
    // letter, and a subfolder followed by two parent steps.
    Bytes archive = TestArchive()
                        .Add({"..\\escape.txt", ToBytes("x")})
                        .Add({"\\absolute.txt", ToBytes("x")})
                        .Add({"C:\\drive.txt", ToBytes("x")})
                        .Add({"sub\\..\\..\\up.txt", ToBytes("x")})
                        .Add(damaged)
                        .Add({"good\\ok.txt", ToBytes("fine")})
                        .out.bytes;
    WriteFileBytes(dir.Path() / "a.dat", archive);
    fs::path out = dir.Path() / "deep" / "out";
    RunResult r = RunMiraveld("unpack -o " + Quote(out) + " " + Quote(dir.Path() / "a.dat"));
    EXPECT_EQ(r.exitCode, 1);
    for (const char* name : {"..\\escape.txt", "\\absolute.txt", "C:\\drive.txt", "sub\\..\\..\\up.txt"})
        EXPECT_NE(r.err.find(std::string("refused the name ") + name), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("damaged.txt: damaged entry, not written"), std::string::npos) << r.err;
    EXPECT_EQ(FilesBelow(dir.Path() / "deep"), (std::map<std::string, Bytes>{{"out/good/ok.txt", ToBytes("fine")}}));
    // b.dat and c.rar are written after this count, so only two files are expected.
    EXPECT_EQ(FilesBelow(dir.Path()).size(), 2u);  // the archive and good/ok.txt

    // The usual RAR marker is read too; anything else is not an archive.
    archive[0] = 'X';
    WriteFileBytes(dir.Path() / "b.dat", archive);
    EXPECT_EQ(RunMiraveld("unpack --list " + Quote(dir.Path() / "b.dat")).exitCode, 1);
    // Only seven bytes are copied, so the literal's trailing nul is left out and the entries after
    // the marker stay untouched.
    std::copy_n("Rar!\x1a\x07\x00", 7, archive.begin());
    WriteFileBytes(dir.Path() / "c.rar", archive);
    RunResult rar = RunMiraveld("unpack --list " + Quote(dir.Path() / "c.rar"));
    EXPECT_EQ(rar.exitCode, 0);
    EXPECT_NE(rar.out.find("good\\ok.txt"), std::string::npos);
}

// Entries are written to their file while they decode: one that turns out
// damaged halfway leaves the file it would replace as it was, and nothing
// beside it.
TEST(RarTools, UnpackKeepsTheOldFileWhenACompressedEntryIsDamaged)
{
    TempDir dir;
    std::string text;
    // Lines are added until the text reaches 300,000 bytes, so three quarters into the archive
    // falls inside compressed data.
    for (int i = 0; text.size() < 300000; ++i) text += "line " + std::to_string(i * 7919 % 1000) + " of the text\n";
    dir.Write("in/big.txt", text);
    fs::path archive = dir.Path() / "big.dat";
    ASSERT_EQ(RunMiraveld("pack -o " + Quote(archive) + " " + Quote(dir.Path() / "in" / "big.txt")).exitCode, 0);
    Bytes bytes = ReadFileBytes(archive);
    bytes[bytes.size() * 3 / 4] ^= 0x5A;  // inside the compressed data
    WriteFileBytes(archive, bytes);
    fs::path out = dir.Path() / "out";
    // A file already at the entry's path must survive the failed unpack.
    dir.Write("out/big.txt", std::string_view("old"));
    RunResult r = RunMiraveld("unpack -o " + Quote(out) + " " + Quote(archive));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("big.txt: damaged entry, not written"), std::string::npos) << r.err;
    // A map holding only big.txt with "old" shows that the file kept its content and that no
    // partly written file was left beside it.
    EXPECT_EQ(FilesBelow(out), (std::map<std::string, Bytes>{{"big.txt", ToBytes("old")}}));
}

TEST(RarTools, BadUsageExitsWithTwo)
{
    // Missing operands, a bad --audio value and unknown options are all usage errors.
    for (const char* args : {"pack", "pack -o", "pack -o x.dat", "pack --audio maybe -o x.dat y", "pack --bogus -o x y",
                             "unpack", "unpack --bogus x.dat", "unpack -o"}) {
        RunResult r = RunMiraveld(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_NE(r.err.find("usage: miraveld"), std::string::npos) << args;
    }
    TempDir dir;
    // Arguments that parse but name missing inputs fail with 1 instead of 2.
    EXPECT_EQ(RunMiraveld("pack -o " + Quote(dir.Path() / "a.dat") + " " + Quote(dir.Path() / "missing")).exitCode, 1);
    EXPECT_EQ(RunMiraveld("unpack " + Quote(dir.Path() / "missing.dat")).exitCode, 1);
}

// What an archive cannot hold is refused before anything is written: a file
// of 2 GiB or more (a sparse one here) and a password over 127 characters.
TEST(RarTools, PackRefusesWhatAnArchiveCannotHold)
{
    TempDir dir;
    dir.Write("in/a.txt", "a");
    // 127 characters is the longest password accepted and 128 the shortest refused.
    dir.Write("pw-127", std::string(127, 'p'));
    dir.Write("pw-128", std::string(128, 'p'));
    const std::string archive = Quote(dir.Path() / "a.dat");
    const std::string pack = "pack -o " + archive + " --password-file ";
    EXPECT_EQ(RunMiraveld(pack + Quote(dir.Path() / "pw-127") + " " + Quote(dir.Path() / "in")).exitCode, 0);
    RunResult longPassword = RunMiraveld(pack + Quote(dir.Path() / "pw-128") + " " + Quote(dir.Path() / "in"));
    // An over-long password exits with 2, like bad usage, while the oversized file below exits
    // with 1.
    EXPECT_EQ(longPassword.exitCode, 2);
    EXPECT_NE(longPassword.err.find("longer than 127 characters"), std::string::npos) << longPassword.err;

    const fs::path big = dir.Path() / "big.bin";
    std::ofstream(big).close();
    // 0x80000000 is 2,147,483,648 bytes, exactly 2 GiB, the smallest size that must be refused.
    fs::resize_file(big, 0x80000000u);
    RunResult tooBig = RunMiraveld("pack -o " + Quote(dir.Path() / "b.dat") + " " + Quote(big));
    EXPECT_EQ(tooBig.exitCode, 1);
    EXPECT_NE(tooBig.err.find("larger than an archive entry can be"), std::string::npos) << tooBig.err;
    EXPECT_FALSE(fs::exists(dir.Path() / "b.dat"));
}

// The engine plays a show whose files are all in an encrypted solid archive.
TEST(RarTools, ShowLoadsFromAnEncryptedSolidArchive)
{
    TempDir dir;
    fs::path show = dir.Path() / "show";
    fs::create_directories(show);
    std::string example = std::string(MIRAVELD_SOURCE_DIR) + "/examples/oscillators";
    std::string env = "MIRAVELD_PASSWORD=0x0badc0de ";
    ASSERT_EQ(RunCommand(env + "'" MIRAVELD_BINARY "' pack --solid -o " + Quote(show / "miraveld.dat") + " '" + example + "'").exitCode, 0);
    // Nothing of the example lies loose in the show folder, so check can read script.txt only from
    // the archive.
    ASSERT_FALSE(fs::exists(show / "script.txt"));

    RunResult packed = RunCommand(env + "'" MIRAVELD_BINARY "' check " + Quote(show));
    RunResult loose = RunMiraveld("check '" + example + "'");
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    // The packed show's check output must equal the loose example's, byte for byte.
    EXPECT_EQ(packed.out, loose.out);

    RunResult locked = RunMiraveld("check --log - " + Quote(show));
    EXPECT_EQ(locked.exitCode, 1);
    // The archive reader's complaint must come directly before the engine's report that script.txt
    // is missing.
    EXPECT_NE(locked.err.find("encrypted entry, no password set\nERROR : Lib doesn't contain file script.txt\n"),
              std::string::npos)
        << locked.err;
}

}  // namespace
