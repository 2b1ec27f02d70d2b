// The archive reader on archives written by the original RAR 2.x archiver,
// on hand-built archives with the unusual and damaged blocks the packer
// never writes, and through the data library's look-up and log.
#include "datalib/datalib.h"
#include "datalib/rar_reader.h"
#include "rar_test_archive.h"
#include "common/log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

namespace {

Bytes Fixture(const std::string& name, bool ownMarker = true)
{
    Bytes b = ReadFileBytes(FixturesDir() / "rar" / name);
    if (ownMarker && b.size() >= 7) std::copy_n("MIRAVEL", 7, b.begin());
    return b;
}

std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(RarFixtures, RealArchivesExtractOrFailCleanly)
{
    REQUIRE_FIXTURES();
    struct Case {
        const char* archive;
        const char* name;
        const char* password;
        const char* expected;  // fixture file, or null for a clean failure
    } cases[] = {
        // Stored entries behind a main header that carries the archive comment.
        {"rar202-comment-nopsw.rar", "FILE1.TXT", "", "expected-FILE1.TXT"},
        {"rar202-comment-nopsw.rar", "file2.txt", "", "expected-FILE2.TXT"},
        // Compressed and encrypted with the RAR 2.0 cipher.
        {"rar202-comment-psw.rar", "FILE1.TXT", "password", "expected-FILE1.TXT"},
        {"rar202-comment-psw.rar", "FILE2.TXT", "password", "expected-FILE2.TXT"},
        {"rar202-comment-psw.rar", "FILE1.TXT", "passwore", nullptr},
        {"rar202-comment-psw.rar", "FILE1.TXT", "", nullptr},
        // Compressed, written on Unix, followed by a sub-block and more.
        {"rar2-unix-owner.rar", "file.txt", "", "expected-file.txt"},
        // The RAR 1.5 method is not this reader's: a CRC mismatch. The
        // archive's second entry is stored, which needs no method.
        {"rar15-comment.rar", "FILE1.TXT", "", nullptr},
        {"rar202-comment-nopsw.rar", "FILE3.TXT", "", nullptr},
    };
    for (const Case& c : cases) {
        Bytes out;
        bool ok = ExtractFromBytes(Fixture(c.archive), c.name, c.password, out);
        if (c.expected) {
            EXPECT_TRUE(ok) << c.archive << " " << c.name;
            EXPECT_EQ(out, ReadFileBytes(FixturesDir() / "rar" / c.expected)) << c.archive << " " << c.name;
        } else {
            EXPECT_FALSE(ok) << c.archive << " " << c.name << " " << c.password;
            EXPECT_TRUE(out.empty());
        }
        // The usual RAR marker is not this reader's marker.
        EXPECT_FALSE(ExtractFromBytes(Fixture(c.archive, false), c.name, c.password, out)) << c.archive;
    }
    Bytes out;
    ASSERT_TRUE(ExtractFromBytes(Fixture("rar15-comment.rar"), "FILE2.TXT", "", out));
    EXPECT_EQ(AsText(out), "baaaar\r\n");
}

TEST(RarNames, SlashesAndCaseDoNotMatter)
{
    struct Case {
        const char* a;
        const char* b;
        bool match;
    } cases[] = {
        {"Textures/Wall.tga", "TEXTURES\\WALL.TGA", true},
        {"Textures/Wall.tga", "textures_wall.tga", true},
        {"a/b", "a\\b", true},
        {"wall.tga", "wall.tg", false},
        {"wall.tga", "wall.tga ", false},
        {"\xe9t\xe9.txt", "\xc9T\xc9.TXT", false},  // only ASCII letters fold
    };
    for (const Case& c : cases) EXPECT_EQ(RarNamesMatch(c.a, c.b), c.match) << c.a << " / " << c.b;

    // Two entries that differ only in case and separator: the first wins,
    // whichever spelling is asked for; the same entry twice likewise.
    Bytes archive = TestArchive()
                        .Add({"Textures/Wall.tga", ToBytes("first")})
                        .Add({"TEXTURES\\WALL.TGA", ToBytes("second")})
                        .Add({"twice.txt", ToBytes("one")})
                        .Add({"twice.txt", ToBytes("two")})
                        .out.bytes;
    for (const char* name : {"textures\\wall.tga", "TEXTURES/WALL.TGA", "textures_wall.tga"}) {
        Bytes out;
        ASSERT_TRUE(ExtractFromBytes(archive, name, "", out)) << name;
        EXPECT_EQ(AsText(out), "first");
    }
    Bytes out;
    ASSERT_TRUE(ExtractFromBytes(archive, "twice.txt", "", out));
    EXPECT_EQ(AsText(out), "one");
}

TEST(RarNames, LongNamesCompareOnTheirFirst259Bytes)
{
    std::string longName(300, 'x');
    longName += "-tail";
    std::string otherTail = longName.substr(0, 259) + "-different";
    Bytes archive = TestArchive().Add({longName, ToBytes("long")}).Add({"after.txt", ToBytes("after")}).out.bytes;
    Bytes out;
    ASSERT_TRUE(ExtractFromBytes(archive, longName, "", out));
    EXPECT_EQ(AsText(out), "long");
    ASSERT_TRUE(ExtractFromBytes(archive, otherTail, "", out));
    EXPECT_EQ(AsText(out), "long");
    // The walk moves on by the header size, not by the name it kept.
    ASSERT_TRUE(ExtractFromBytes(archive, "after.txt", "", out));
    EXPECT_EQ(AsText(out), "after");
}

TEST(RarContainer, UnusualButValidLayouts)
{
    Bytes out;
    // A main header larger than 13 bytes: the rest is skipped.
    ASSERT_TRUE(ExtractFromBytes(TestArchive(false, 40).Add({"a.txt", ToBytes("A")}).out.bytes, "a.txt", "", out));
    EXPECT_EQ(AsText(out), "A");
    // Blocks of other types between entries, with and without a data area.
    Bytes mixed = TestArchive()
                      .Add({"a.txt", ToBytes("A")})
                      .AddBlock(0x75, 20)
                      .AddBlock(0x78, 16, 100)
                      .AddBlock(0x7B)
                      .Add({"b.txt", ToBytes("B")})
                      .out.bytes;
    ASSERT_TRUE(ExtractFromBytes(mixed, "b.txt", "", out));
    EXPECT_EQ(AsText(out), "B");
    // A sub-block ends the look-up, but only when the walk reaches it.
    Bytes sub = TestArchive().Add({"a.txt", ToBytes("A")}).AddBlock(0x77, 26, 8).Add({"b.txt", ToBytes("B")}).out.bytes;
    EXPECT_TRUE(ExtractFromBytes(sub, "a.txt", "", out));
    EXPECT_FALSE(ExtractFromBytes(sub, "b.txt", "", out));
    // A non-solid archive skips an entry it cannot process without reading it.
    TestEntry future{"future.bin", ToBytes("?")};
    future.version = 29;
    Bytes skipped = TestArchive().Add(future).Add({"b.txt", ToBytes("B")}).out.bytes;
    EXPECT_TRUE(ExtractFromBytes(skipped, "b.txt", "", out));
    EXPECT_FALSE(ExtractFromBytes(skipped, "future.bin", "", out));
    // An empty entry.
    ASSERT_TRUE(ExtractFromBytes(TestArchive().Add({"empty", {}}).out.bytes, "empty", "", out));
    EXPECT_TRUE(out.empty());
}

TEST(RarContainer, DamagedHeadersFailCleanly)
{
    auto withEntry = [](TestEntry e) { return TestArchive().Add(e).out.bytes; };
    TestEntry bigStored{"a", ToBytes("AAAA")};
    bigStored.unpackedSize = 1000;  // more than the data area holds
    TestEntry hugeCompressed{"a", ToBytes("AAAA")};
    hugeCompressed.method = 0x33;
    hugeCompressed.unpackedSize = 0xFFFFFFF0;  // more than 4 bytes could ever give
    TestEntry nameOutside{"a", ToBytes("A")};
    nameOutside.nameSize = 200;  // the name runs past its header
    TestEntry shortHeader{"a", ToBytes("A")};
    shortHeader.headerSize = 5;
    TestEntry oldVersion{"a", ToBytes("A")};
    oldVersion.version = 12;
    TestEntry noDataFlag{"a", ToBytes("A")};
    noDataFlag.flags = 0;  // the data area is not counted: nothing to read

    struct Case {
        const char* what;
        Bytes archive;
    } cases[] = {
        {"empty file", {}},
        {"marker only", ToBytes("MIRAVEL")},
        {"short main header", ToBytes(std::string_view("MIRAVEL\0\0\x73\0\0\x0d", 12))},
        {"main header size below 13", TestArchive(false, 7).Add({"a", ToBytes("A")}).out.bytes},
        {"stored size above the data area", withEntry(bigStored)},
        {"compressed size beyond the data", withEntry(hugeCompressed)},
        {"name past the header", withEntry(nameOutside)},
        {"header size below 7", withEntry(shortHeader)},
        {"unpack version 12", withEntry(oldVersion)},
        {"data area not flagged", withEntry(noDataFlag)},
        {"data area past the end", [] {
             Bytes b = TestArchive().Add({"a", ToBytes("AAAAAAAA")}).out.bytes;
             b.resize(b.size() - 1);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        Bytes out = ToBytes("stale");
        EXPECT_FALSE(ExtractFromBytes(c.archive, "a", "", out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

// Every prefix of an archive: entries that lie wholly inside the prefix
// still extract, the cut one and those after it fail.
TEST(RarContainer, TruncationAnywhereFailsCleanly)
{
    TestArchive builder(false, 20);
    builder.Add({"first.txt", ToBytes("the first entry")});
    std::size_t firstEnd = builder.out.bytes.size();
    builder.AddCompressed("second.txt", TextData(3000));
    builder.AddBlock(0x75, 12);
    builder.Add({"third.txt", ToBytes("third")});
    const Bytes full = builder.out.bytes;
    for (std::size_t length = 0; length < full.size(); ++length) {
        Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        Bytes out;
        EXPECT_FALSE(ExtractFromBytes(cut, "third.txt", "", out)) << length;
        EXPECT_FALSE(ExtractFromBytes(cut, "second.txt", "", out) && out != TextData(3000)) << length;
        EXPECT_EQ(ExtractFromBytes(cut, "first.txt", "", out), length >= firstEnd) << length;
    }
}

TEST(RarContainer, OneFlippedByteInTheDataFailsTheCrc)
{
    Bytes text = TextData(5000);
    for (bool compressed : {false, true}) {
        TestArchive builder;
        builder.Add({"pad.txt", ToBytes("before")});
        std::size_t dataStart = builder.out.bytes.size() + 32 + 8;
        if (compressed)
            builder.AddCompressed("text.txt", text);
        else
            builder.Add({"text.txt", text});
        Bytes archive = builder.out.bytes;
        std::size_t dataSize = archive.size() - dataStart;
        Bytes out;
        ASSERT_TRUE(ExtractFromBytes(archive, "text.txt", "", out));
        // Bytes spread over the data area, clear of the stream's zero padding.
        for (std::size_t at = dataStart; at < dataStart + dataSize - 4; at += dataSize / 37 + 1) {
            Bytes damaged = archive;
            damaged[at] ^= 0x10;
            EXPECT_FALSE(ExtractFromBytes(damaged, "text.txt", "", out)) << (compressed ? "compressed " : "stored ") << at;
        }
    }
}

// Compressed streams that no packer writes: the decompressor stops or
// produces wrong bytes, and the CRC check turns that into a failure.
TEST(RarDecompressor, InvalidStreamsFailCleanly)
{
    auto bits = [](std::initializer_list<std::pair<std::uint32_t, int>> fields) {
        Bytes out;
        std::uint64_t acc = 0;
        int count = 0;
        for (auto [value, n] : fields) {
            acc = (acc << n) | value;
            count += n;
            while (count >= 8) {
                count -= 8;
                out.push_back(static_cast<std::uint8_t>(acc >> count));
            }
        }
        if (count) out.push_back(static_cast<std::uint8_t>(acc << (8 - count)));
        return out;
    };
    // Length codes: only 0 and 16 have codes (one bit each); 16 comes first.
    Bytes repeatFirst = bits({{0, 2}, {1, 4}, {0, 30}, {0, 30}, {1, 4}, {0, 8}, {1, 1}, {0, 2}});
    // All nineteen length codes one bit long: an oversubscribed code.
    Bytes oversubscribed = bits({{0, 2}, {0x1111111, 28}, {0x1111111, 28}, {0x11111, 20}, {0xFFFFFFFF, 32}});
    // Valid tables for a single literal, then nothing: input runs out.
    Pack20Stream stream;
    Pack20Begin(stream);
    Bytes truncated = Pack20Compress(stream, TextData(20000), {}).bytes;
    truncated.resize(truncated.size() / 2);

    for (const Bytes& data : {repeatFirst, oversubscribed, truncated, RandomData(3000), Bytes(64, 0xFF)}) {
        TestEntry e{"x", TextData(20000)};
        e.data = data;
        e.method = 0x33;
        Bytes out;
        EXPECT_FALSE(ExtractFromBytes(TestArchive().Add(e).out.bytes, "x", "", out));
        EXPECT_TRUE(out.empty());
    }
}

// A reader's decompression window is allocated once and kept; every archive
// it reads starts with the window zeroed, whatever the one before left in it
// (a small entry, or one that wrapped the window).
TEST(RarDecompressor, WindowIsKeptAndEveryArchiveStartsItZeroed)
{
    RarReaderState reader;
    for (std::size_t size : {std::size_t{5000}, std::size_t{1200 * 1024}}) {
        const Bytes text = TextData(size, 5);
        Bytes first = TestArchive().AddCompressed("a.txt", text).out.bytes;
        std::FILE* file = fmemopen(first.data(), first.size(), "rb");
        ASSERT_TRUE(RarOpenArchive(reader, file, "", false));
        RarEntry entry;
        ASSERT_EQ(RarNextBlock(reader, entry), RarBlock::File);
        Bytes out;
        ASSERT_TRUE(RarProcessEntry(reader, entry, &out));
        ASSERT_EQ(out, text);
        RarCloseArchive(reader);
        std::fclose(file);
        const std::uint8_t* window = reader.unpack.window.data();

        Bytes next = TestArchive().Add({"b.txt", ToBytes("b")}).out.bytes;
        file = fmemopen(next.data(), next.size(), "rb");
        ASSERT_TRUE(RarOpenArchive(reader, file, "", false));
        EXPECT_EQ(reader.unpack.window.data(), window) << size;
        const auto& w = reader.unpack.window;
        EXPECT_EQ(std::count(w.begin(), w.end(), 0), std::ptrdiff_t{kRarWindowSize}) << size;
        RarCloseArchive(reader);
        std::fclose(file);
    }
}

// Two readers read two archives at once, block by block in turn: each keeps
// its own place, cipher and decompressor.
TEST(RarDecompressor, TwoArchivesAreReadAtOnce)
{
    const Bytes a1 = TextData(300 * 1024, 1), a2 = TextData(70 * 1024, 2);
    const Bytes b1 = TextData(200 * 1024, 3), b2 = TextData(90 * 1024, 4);
    Bytes first = TestArchive().AddCompressed("a1", a1).AddCompressed("a2", a2).out.bytes;
    Bytes second = TestArchive().AddCompressed("b1", b1).AddCompressed("b2", b2).out.bytes;
    std::FILE* fileA = fmemopen(first.data(), first.size(), "rb");
    std::FILE* fileB = fmemopen(second.data(), second.size(), "rb");
    RarReaderState readerA, readerB;
    ASSERT_TRUE(RarOpenArchive(readerA, fileA, "", false));
    ASSERT_TRUE(RarOpenArchive(readerB, fileB, "", false));
    for (const auto& [reader, name, bytes] : {std::tuple{&readerA, "a1", &a1}, std::tuple{&readerB, "b1", &b1},
                                              std::tuple{&readerA, "a2", &a2}, std::tuple{&readerB, "b2", &b2}}) {
        SCOPED_TRACE(name);
        RarEntry entry;
        ASSERT_EQ(RarNextBlock(*reader, entry), RarBlock::File);
        EXPECT_EQ(entry.name, name);
        Bytes out;
        EXPECT_TRUE(RarProcessEntry(*reader, entry, &out));
        EXPECT_EQ(out, *bytes);
    }
    RarCloseArchive(readerA);
    RarCloseArchive(readerB);
    std::fclose(fileA);
    std::fclose(fileB);
}

// Through the data library: the log says why an encrypted entry is missing.
TEST(RarLibrary, EncryptedEntryWithoutPasswordIsLogged)
{
    TempDir show(true);
    TempDir logDir;
    ResetDataLib();
    Log().KeepIn((logDir.Path() / "log.txt").string());
    Bytes archive = TestArchive().Add({"open.txt", ToBytes("open")}).out.bytes;
    TestEntry secret{"secret.txt", ToBytes("0123456789abcdef")};
    secret.flags |= 0x0004;
    secret.data = secret.content;
    RarCipher cipher;
    CipherSetup(cipher, "0x12345678");
    CipherEncryptBlock(cipher, secret.data.data());
    TestArchive withSecret;
    withSecret.out.bytes = archive;
    withSecret.Add(secret);
    WriteFileBytes(show.Path() / "miraveld.dat", withSecret.out.bytes);

    LibOpen("miraveld.dat", "");
    Bytes data;
    EXPECT_EQ(LibLoadFile("open.txt", data), 1);
    EXPECT_EQ(LibLoadFile("secret.txt", data), 0);
    Log().Discard();
    std::ifstream in(logDir.Path() / "log.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "BIN=open.txt\n"
              "BIN=secret.txt\n"
              "encrypted entry, no password set\n"
              "ERROR : Lib doesn't contain file secret.txt\n");
    ResetDataLib();
}

// The key schedule reads the zero after an odd-length password (so "abc" and
// "abc\0" give one cipher); a longer password enciphers several blocks of itself.
TEST(RarCipher, SetupIsRepeatableAndPasswordsDiffer)
{
    auto encrypt = [](std::string_view password) {
        RarCipher c;
        CipherSetup(c, password);
        Bytes block(32, 0x5A);
        CipherEncryptBlock(c, block.data());
        CipherEncryptBlock(c, block.data() + 16);
        return block;
    };
    EXPECT_EQ(encrypt("abc"), encrypt("abc"));
    EXPECT_EQ(encrypt("abc"), encrypt(std::string_view("abc\0", 4)));
    EXPECT_NE(encrypt("0x12345678"), encrypt("0x12345679"));
    for (std::string_view password : {"a", "abc", "0x0badc0de", "a password longer than sixteen bytes"}) {
        RarCipher enc, dec;
        CipherSetup(enc, password);
        CipherSetup(dec, password);
        Bytes data = TextData(64), copy = data;
        for (std::size_t i = 0; i < data.size(); i += 16) CipherEncryptBlock(enc, data.data() + i);
        EXPECT_NE(data, copy);
        for (std::size_t i = 0; i < data.size(); i += 16) CipherDecryptBlock(dec, data.data() + i);
        EXPECT_EQ(data, copy) << password;
    }
}

// Deciphering runs several blocks side by side: whatever pieces the data
// comes in, it gives what enciphering took in, and leaves a partial block at
// the end as it is.
TEST(RarCipher, DecipheringInPiecesOfAnySizeGivesThePlaintext)
{
    const Bytes plain = TextData(16 * 11);
    RarCipher enc;
    CipherSetup(enc, "0x5EC0DE42");
    Bytes cipherText = plain;
    for (std::size_t i = 0; i < cipherText.size(); i += 16) CipherEncryptBlock(enc, cipherText.data() + i);
    const Bytes tail = {1, 2, 3, 4, 5};
    cipherText.insert(cipherText.end(), tail.begin(), tail.end());
    for (std::size_t piece : {16, 32, 48, 64, 80, 112, 176, 181}) {
        RarCipher dec;
        CipherSetup(dec, "0x5EC0DE42");
        Bytes data = cipherText;
        for (std::size_t at = 0; at < data.size(); at += piece)
            CipherDecrypt(dec, data.data() + at, std::min(piece, data.size() - at));
        EXPECT_EQ(Bytes(data.begin(), data.begin() + plain.size()), plain) << "pieces of " << piece;
        EXPECT_EQ(Bytes(data.begin() + plain.size(), data.end()), tail) << "pieces of " << piece;
    }
}

}  // namespace
