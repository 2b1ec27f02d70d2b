// The packer's archives read back by the engine's reader in every mode:
// stored and compressed, solid, encrypted (with an odd-length password too),
// audio with one and four channels, and an entry over 1 MiB so that the
// window wraps.
#include "rar_test_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

const std::vector<NamedData>& DataSet()
{
    static const std::vector<NamedData> set = [] {
        Bytes runs;
        for (int i = 0; i < 3000; ++i) runs.push_back(static_cast<std::uint8_t>("abc"[i % 3]));
        runs.resize(runs.size() + 5000, 0);
        return std::vector<NamedData>{
            {"script.txt", TextData(2000, 7)},
            {"data\\big.txt", TextData(1200 * 1024 + 17, 8)},  // over 1 MiB: the window wraps
            {"data\\runs.bin", runs},                          // matches shorter than their distance
            {"empty.txt", {}},
            {"noise.bin", RandomData(40000)},
            {"sound\\mono8.wav", WavData(1, 8, 40000)},
            {"sound\\stereo16.wav", WavData(2, 16, 20000)},
            {"script2.txt", TextData(3000, 7)},  // much like the first: a solid stream reuses it
        };
    }();
    return set;
}

TEST(RarRoundTrip, EveryModeGivesBackTheBytes)
{
    for (bool store : {false, true})
        for (bool solid : {false, true})
            for (const char* password : {"", "0x0badc0de", "abc"}) {
                if (store && *password == 'a') continue;
                RarWriterOptions options;
                options.store = store;
                options.solid = solid;
                options.password = password;
                std::string mode = std::string(store ? "stored" : "compressed") + (solid ? " solid" : "") +
                                   " password '" + password + "'";
                std::vector<RarWrittenEntry> written;
                Bytes archive = Pack(DataSet(), options, &written);
                for (std::size_t i = 0; i < DataSet().size(); ++i) {
                    const NamedData& e = DataSet()[i];
                    Bytes out;
                    ASSERT_TRUE(ExtractFromBytes(archive, e.name, password, out)) << mode << ": " << e.name;
                    EXPECT_EQ(out, e.data) << mode << ": " << e.name;
                    if (*password && !e.data.empty()) {
                        EXPECT_FALSE(ExtractFromBytes(archive, e.name, "0x0badc0df", out)) << mode << ": " << e.name;
                        EXPECT_FALSE(ExtractFromBytes(archive, e.name, "", out)) << mode << ": " << e.name;
                    }
                    // Stored: everything with --store; outside a solid stream,
                    // empty and incompressible entries.
                    bool stored = store || (!solid && (e.data.empty() || e.name == "noise.bin"));
                    EXPECT_EQ(written[i].method, stored ? 0x30 : 0x33) << mode << ": " << e.name;
                }
                // Asking twice gives the same bytes: every look-up starts afresh.
                Bytes first, second;
                ASSERT_TRUE(ExtractFromBytes(archive, "script2.txt", password, first));
                ASSERT_TRUE(ExtractFromBytes(archive, "script2.txt", password, second));
                EXPECT_EQ(first, second);
            }
}

TEST(RarRoundTrip, SolidEntriesBuildOnEachOther)
{
    RarWriterOptions plain, solid;
    solid.solid = true;
    std::vector<NamedData> three = {{"a.txt", TextData(30000, 5)}, {"b.txt", TextData(30000, 5)}, {"c.txt", TextData(30000, 5)}};
    std::vector<RarWrittenEntry> separate, together;
    Pack(three, plain, &separate);
    Bytes archive = Pack(three, solid, &together);
    // The later entries repeat the first: in a solid stream they cost almost nothing.
    EXPECT_LT(together[2].packedSize * 20, separate[2].packedSize);
    EXPECT_FALSE(together[0].solid);
    EXPECT_TRUE(together[1].solid && together[2].solid);
    Bytes out;
    ASSERT_TRUE(ExtractFromBytes(archive, "c.txt", "", out));
    EXPECT_EQ(out, three[2].data);
}

// The farthest matches read the window just ahead of where they write: the
// bytes of almost a whole window ago. A short match right before one must
// leave those bytes alone (a copy that wrote past its end would not).
TEST(RarRoundTrip, FarMatchRightAfterAShortOne)
{
    Bytes data = RandomData(kRarWindowSize + 4096, 9);
    const std::size_t far = kRarWindowSize + 1000;  // where the far match starts
    // A 12-byte match from 500 bytes back ends there...
    std::copy_n(data.begin() + (far - 12 - 500), 12, data.begin() + (far - 12));
    // ...and 300 bytes from a window less 2 bytes back follow it.
    std::copy_n(data.begin() + (far - (kRarWindowSize - 2)), 300, data.begin() + far);
    RarWriterOptions solid;
    solid.solid = true;  // noise is compressed, not stored, in a solid stream
    std::vector<RarWrittenEntry> written;
    Bytes archive = Pack({{"far.bin", data}}, solid, &written);
    ASSERT_EQ(written[0].method, 0x33);
    Bytes out;
    ASSERT_TRUE(ExtractFromBytes(archive, "far.bin", "", out));
    EXPECT_EQ(out, data);
}

TEST(RarRoundTrip, AudioModeIsChosenForPcm)
{
    struct Case {
        Bytes data;
        int channels;
        bool audio;
    } cases[] = {
        {WavData(1, 8, 30000), 1, true},
        {WavData(2, 16, 15000), 4, true},
        {WavData(2, 8, 15000), 2, true},
        {TextData(30000), 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pack20AudioChannels(c.data), c.channels);
        Pack20Stream stream;
        Pack20Begin(stream);
        Pack20Options options;
        options.audioChannels = c.channels;
        Pack20Result audio = Pack20Compress(stream, c.data, options);
        EXPECT_EQ(audio.audio, c.audio) << c.channels;
        Pack20Begin(stream);
        Pack20Result lz = Pack20Compress(stream, c.data, {});
        EXPECT_FALSE(lz.audio);
        if (c.audio) {
            EXPECT_LT(audio.bytes.size(), lz.bytes.size()) << c.channels;
        }
    }
    // Text is not coded as audio even when asked to try.
    Pack20Stream stream;
    Pack20Begin(stream);
    Pack20Options options;
    options.audioChannels = 1;
    EXPECT_FALSE(Pack20Compress(stream, TextData(30000), options).audio);
}

// A chunk that claims more bytes than the file holds ends the search, also
// when its size is the largest odd one (its padding byte must not wrap the
// skip to nothing and let the chunk's contents be read as further chunks).
TEST(RarRoundTrip, AudioDetectionStopsAtAnOverlongChunk)
{
    Bytes wav = WavData(1, 8, 100);
    for (std::uint8_t low : {0xFF, 0xFE}) {
        Bytes damaged(wav.begin(), wav.begin() + 12);
        for (std::uint8_t b : {'J', 'U', 'N', 'K'}) damaged.push_back(b);
        for (std::uint8_t b : {low, std::uint8_t{0xFF}, std::uint8_t{0xFF}, std::uint8_t{0xFF}}) damaged.push_back(b);
        damaged.insert(damaged.end(), wav.begin() + 12, wav.end());
        EXPECT_EQ(Pack20AudioChannels(damaged), 0) << int(low);
    }
}

// New tables where the statistics change, and table blocks coded against
// the lengths before them (bit 14) after the first one that forgets them.
TEST(RarRoundTrip, TablesChangeWithTheData)
{
    Bytes mixed = TextData(200000, 11);
    Bytes noise = RandomData(150000, 12);
    Bytes wav = WavData(1, 8, 100000);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    Bytes more = TextData(200000, 13);
    mixed.insert(mixed.end(), more.begin(), more.end());
    Pack20Stream stream;
    Pack20Begin(stream);
    Pack20Result r = Pack20Compress(stream, mixed, {});
    EXPECT_GE(r.tableBlocks, 3);
    EXPECT_GE(r.keptTableBlocks, 1);

    // An empty entry after the audio one repeats the audio tables.
    std::vector<NamedData> entries = {
        {"mixed.bin", mixed}, {"tone.wav", wav}, {"nothing.txt", {}}, {"after.txt", TextData(20000, 14)}};
    RarWriterOptions solid;
    solid.solid = true;
    std::vector<RarWrittenEntry> written;
    Bytes archive = Pack(entries, solid, &written);
    EXPECT_TRUE(written[1].audio);
    for (const NamedData& e : entries) {
        Bytes out;
        ASSERT_TRUE(ExtractFromBytes(archive, e.name, "", out)) << e.name;
        EXPECT_EQ(out, e.data) << e.name;
    }
}

}  // namespace
