// Many look-ups of one archive, as a show's loading makes them: every entry
// in any order gives its bytes exactly, solid or not, with a small or a full
// store of kept bytes; a damaged entry and a wrong password give what a walk
// from the archive's start gives; an archive rewritten on disk is read afresh.
#include "common/warnings.h"
#include "datalib/archive.h"
#include "datalib/datalib.h"
#include "rar_test_archive.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "0x12345678";

// Small entries of every kind the packer writes (text, incompressible bytes
// it stores, audio, empty ones) with one of 1.2 MiB in the middle, so that
// the stream's window wraps between two look-ups.
std::vector<NamedData> ManyEntries()
{
    std::vector<NamedData> entries;
    for (unsigned i = 0; i < 60; ++i) {
        std::string name = "data\\entry" + std::to_string(i) + ".bin";
        switch (i % 5) {
        case 0: entries.push_back({name, TextData(200 + 97 * i, i)}); break;
        case 1: entries.push_back({name, RandomData(50 + 13 * i, i)}); break;
        case 2: entries.push_back({name, WavData(1 + i % 2, 8 * (1 + i % 2), 500 + 10 * i, i)}); break;
        case 3: entries.push_back({name, i % 2 ? Bytes{} : TextData(30, i)}); break;
        default: entries.push_back({name, TextData(3000, 1)}); break;  // the same bytes again
        }
        if (i == 30) entries.push_back({"big.txt", TextData(1200 * 1024, 99)});
    }
    return entries;
}

// Each name twice, in an order of its own.
std::vector<std::size_t> ScrambledTwice(std::size_t count, unsigned seed)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < 2 * count; ++i) order.push_back(i % count);
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    return order;
}

// Where each entry's data area lies in the archive.
std::vector<RarEntry> Blocks(const fs::path& archive)
{
    std::vector<RarEntry> blocks;
    std::FILE* file = std::fopen(archive.c_str(), "rb");
    RarReaderState reader;
    EXPECT_TRUE(file && RarOpenArchive(reader, file, "", false));
    RarEntry entry;
    while (RarNextBlock(reader, entry) == RarBlock::File) blocks.push_back(entry);
    RarCloseArchive(reader);
    if (file) std::fclose(file);
    return blocks;
}

TEST(ArchiveLookUps, EveryEntryInAnyOrderWithAnyStoreOfKeptBytes)
{
    TempDir dir;
    const std::vector<NamedData> entries = ManyEntries();
    std::uint64_t total = 0;
    for (const NamedData& e : entries) total += e.data.size();
    struct Mode {
        const char* what;
        bool solid;
        const char* password;
    } modes[] = {{"solid, encrypted", true, kPassword}, {"solid", true, ""}, {"non-solid, encrypted", false, kPassword}};
    for (const Mode& m : modes) {
        RarWriterOptions options;
        options.solid = m.solid;
        options.password = m.password;
        const fs::path path = dir.Path() / "miraveld.dat";
        WriteFileBytes(path, Pack(entries, options));
        // All kept; a few entries' worth (later look-ups behind the stream
        // start it again); none.
        for (std::uint64_t limit : {kRarKeptBytesLimit, std::uint64_t{20000}, std::uint64_t{0}}) {
            SCOPED_TRACE(std::string(m.what) + ", kept at most " + std::to_string(limit));
            RarArchive archive;
            archive.keptLimit = limit;
            // The key schedule kept from one look-up to the next, as while a
            // show loads, and (keeping no bytes) made for each.
            archive.keepKey = limit != 0;
            for (std::size_t i : ScrambledTwice(entries.size(), static_cast<unsigned>(limit))) {
                Bytes data;
                // Asked for as a show names it: another case, '/' for '\'.
                std::string name = entries[i].name;
                std::replace(name.begin(), name.end(), '\\', '/');
                std::transform(name.begin(), name.end(), name.begin(), ::toupper);
                ArchiveMiss miss = ArchiveMiss::Damaged;
                ASSERT_EQ(RarArchiveExtract(archive, name, path.string(), m.password, data, &miss), 1) << name;
                EXPECT_EQ(miss, ArchiveMiss::None);
                ASSERT_EQ(data, entries[i].data) << name;
            }
            EXPECT_LE(archive.keptBytes, std::min(limit, total));
            Bytes data;
            EXPECT_EQ(RarArchiveExtract(archive, "missing.bin", path.string(), m.password, data), 0);
        }
    }
}

class ArchiveLookUpsThroughTheLibrary : public ::testing::Test {
protected:
    TempDir show{true};

    void SetUp() override
    {
        ResetDataLib();
        ResetDataWarnings();
    }
    void TearDown() override
    {
        ResetDataLib();
        ResetDataWarnings();
    }

    // Loads every name in `order` through the data library; returns what
    // each load gave: its bytes, or its warning on standard error.
    static std::map<std::string, std::string> LoadAll(const std::vector<NamedData>& entries,
                                                      const std::vector<std::size_t>& order)
    {
        std::map<std::string, std::string> results;
        for (std::size_t i : order) {
            Bytes data;
            testing::internal::CaptureStderr();
            int loaded = LibLoadFile(entries[i].name, data);
            std::string said = testing::internal::GetCapturedStderr();
            std::string result = loaded ? "loaded " + std::to_string(data.size()) : said;
            if (loaded) {
                EXPECT_EQ(data, entries[i].data) << entries[i].name;
            }
            // A name is warned about once: a second failure says nothing more.
            if (!results.count(entries[i].name) || !said.empty() || loaded) results[entries[i].name] = result;
        }
        return results;
    }
};

// A damaged entry in the middle of a solid stream: each name gets what a
// walk from the start gives it, whatever the order of the look-ups.
TEST_F(ArchiveLookUpsThroughTheLibrary, DamagedEntryInASolidStreamFailsAsAWalkFromTheStart)
{
    std::vector<NamedData> entries;
    for (unsigned i = 0; i < 12; ++i) entries.push_back({"pic" + std::to_string(i) + ".tga", TextData(4000 + 50 * i, i)});
    for (const char* password : {kPassword, ""}) {
        SCOPED_TRACE(std::string("password '") + password + "'");
        RarWriterOptions options;
        options.solid = true;
        options.password = password;
        const fs::path path = show.Path() / "miraveld.dat";
        Bytes archive = Pack(entries, options);
        WriteFileBytes(path, archive);
        const RarEntry damaged = Blocks(path)[5];
        archive[damaged.dataStart + damaged.dataSize / 2] ^= 0x01;
        WriteFileBytes(path, archive);

        // What a fresh walk gives each name.
        std::map<std::string, ArchiveMiss> walk;
        for (const NamedData& e : entries) {
            Bytes data;
            ArchiveMiss miss = ArchiveMiss::None;
            const bool found = RarExtractFile(e.name, path.string(), password, data, &miss);
            EXPECT_EQ(found, miss == ArchiveMiss::None) << e.name;
            walk[e.name] = miss;
        }
        for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(walk[entries[i].name], ArchiveMiss::None) << i;
        const ArchiveMiss fails = *password ? ArchiveMiss::WrongPassword : ArchiveMiss::Damaged;
        EXPECT_EQ(walk["pic5.tga"], fails);

        for (unsigned seed : {1u, 2u}) {
            ResetDataWarnings();
            LibOpen("miraveld.dat", password);
            std::map<std::string, std::string> results = LoadAll(entries, ScrambledTwice(entries.size(), seed));
            for (const NamedData& e : entries) {
                SCOPED_TRACE(e.name);
                if (walk[e.name] == ArchiveMiss::None) {
                    EXPECT_EQ(results[e.name], "loaded " + std::to_string(e.data.size()));
                } else if (walk[e.name] == ArchiveMiss::WrongPassword) {
                    EXPECT_EQ(results[e.name], "WARNING: " + e.name +
                                                   ": wrong password for miraveld.dat: the encrypted entry fails its "
                                                   "check (passwords are compared as text: 0x5EC0DE42 and 0x5ec0de42 "
                                                   "differ)\n");
                } else {
                    ASSERT_EQ(walk[e.name], ArchiveMiss::Damaged);
                    EXPECT_EQ(results[e.name], "WARNING: " + e.name + ": its entry in miraveld.dat is damaged\n");
                }
            }
        }
    }
}

// A wrong password fails every entry, in any order and again; the right one
// given to LibOpen afterwards reads them all.
TEST_F(ArchiveLookUpsThroughTheLibrary, WrongPasswordFailsEveryEntryUntilTheRightOneIsGiven)
{
    std::vector<NamedData> entries;
    for (unsigned i = 0; i < 8; ++i) entries.push_back({"scene" + std::to_string(i) + ".3ds", TextData(2000, i)});
    RarWriterOptions options;
    options.solid = true;
    options.password = kPassword;
    WriteFileBytes(show.Path() / "miraveld.dat", Pack(entries, options));

    const LibLoading loading;  // as while a show loads: the key kept between look-ups
    LibOpen("miraveld.dat", "0x12345679");
    std::map<std::string, std::string> results = LoadAll(entries, ScrambledTwice(entries.size(), 3));
    for (const NamedData& e : entries)
        EXPECT_EQ(results[e.name], "WARNING: " + e.name +
                                       ": wrong password for miraveld.dat: the encrypted entry fails its check "
                                       "(passwords are compared as text: 0x5EC0DE42 and 0x5ec0de42 differ)\n");
    ResetDataWarnings();
    LibOpen("miraveld.dat", "");
    results = LoadAll(entries, {3});
    EXPECT_EQ(results["scene3.3ds"], "WARNING: scene3.3ds: its entry in miraveld.dat is encrypted and no password "
                                     "is set (--password-file or MIRAVELD_PASSWORD)\n");
    LibOpen("miraveld.dat", kPassword);
    results = LoadAll(entries, ScrambledTwice(entries.size(), 4));
    for (const NamedData& e : entries) EXPECT_EQ(results[e.name], "loaded 2000") << e.name;
}

// While a show loads, the reader keeps the password copy and key schedule
// from one look-up to the next; the end of the loading wipes them, and a
// look-up after it leaves none behind. A kept key never serves another
// password.
TEST_F(ArchiveLookUpsThroughTheLibrary, KeyKeptWhileLoadingIsWipedAtItsEnd)
{
    std::vector<NamedData> entries;
    for (unsigned i = 0; i < 6; ++i) entries.push_back({"scene" + std::to_string(i) + ".3ds", TextData(3000, i)});
    const fs::path path = show.Path() / "miraveld.dat";
    for (bool solid : {true, false}) {
        SCOPED_TRACE(solid ? "solid" : "non-solid");
        RarWriterOptions options;
        options.solid = solid;
        options.password = kPassword;
        WriteFileBytes(path, Pack(entries, options));
        LibOpen("miraveld.dat", kPassword);
        const RarReaderState& reader = gDataLib.archive->reader;
        {
            const LibLoading loading;
            std::map<std::string, std::string> results = LoadAll(entries, ScrambledTwice(entries.size(), 5));
            for (const NamedData& e : entries) EXPECT_EQ(results[e.name], "loaded 3000") << e.name;
            EXPECT_EQ(reader.password, kPassword);
            EXPECT_TRUE(reader.keyedReady);
        }
        EXPECT_TRUE(reader.password.empty());
        EXPECT_FALSE(reader.keyedReady);
        EXPECT_EQ(LoadAll(entries, {4})["scene4.3ds"], "loaded 3000");
        EXPECT_TRUE(reader.password.empty());
        EXPECT_FALSE(reader.keyedReady);
    }
    // Each look-up of a non-solid archive stands alone: the kept key of the
    // right password does not open an entry for a wrong one, nor the other way.
    RarArchive archive;
    archive.keepKey = true;
    Bytes data;
    ArchiveMiss miss = ArchiveMiss::None;
    EXPECT_EQ(RarArchiveExtract(archive, "scene1.3ds", path.string(), kPassword, data), 1);
    EXPECT_EQ(RarArchiveExtract(archive, "scene2.3ds", path.string(), "0x12345679", data, &miss), 0);
    EXPECT_EQ(miss, ArchiveMiss::WrongPassword);
    EXPECT_EQ(RarArchiveExtract(archive, "scene3.3ds", path.string(), kPassword, data), 1);
    EXPECT_EQ(data, entries[3].data);
    RarArchiveForgetKey(archive);
    EXPECT_TRUE(archive.reader.password.empty());
}

// The preview reloads a show whose archive was packed again: the next
// look-up reads the new archive, whether its size changed, only its time,
// or it was replaced by another file.
TEST_F(ArchiveLookUpsThroughTheLibrary, ArchiveRewrittenOnDiskIsReadAfresh)
{
    const fs::path path = show.Path() / "miraveld.dat";
    auto pack = [&](const char* text, const fs::path& to) {
        RarWriterOptions options;
        options.solid = true;
        options.password = kPassword;
        WriteFileBytes(to, Pack({{"first.txt", ToBytes("first")}, {"a.txt", ToBytes(text)}}, options));
    };
    auto load = [](const char* name) {
        Bytes data;
        return LibLoadFile(name, data) ? std::string(data.begin(), data.end()) : std::string("(failed)");
    };
    pack("one", path);
    LibOpen("miraveld.dat", kPassword);
    EXPECT_EQ(load("a.txt"), "one");
    pack("three", path);
    EXPECT_EQ(load("a.txt"), "three");
    // The same size, in the same file: only its time tells.
    const auto time = fs::last_write_time(path);
    pack("tree3", path);
    fs::last_write_time(path, time + std::chrono::seconds(1));
    EXPECT_EQ(load("a.txt"), "tree3");
    // Another file moved in its place, with the same size and time.
    pack("thr3e", show.Path() / "next.dat");
    fs::last_write_time(show.Path() / "next.dat", time + std::chrono::seconds(1));
    fs::rename(show.Path() / "next.dat", path);
    EXPECT_EQ(load("a.txt"), "thr3e");
    // Gone, then back.
    fs::remove(path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(load("a.txt"), "(failed)");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: a.txt: no such file in the show folder\n");
    pack("four", path);
    EXPECT_EQ(load("a.txt"), "four");
    EXPECT_EQ(load("first.txt"), "first");
}

}  // namespace
