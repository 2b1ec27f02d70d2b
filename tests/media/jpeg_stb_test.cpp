// The browser build's JPEG decoder (stb_image, media/jpeg_stb.h) against the
// native build's (libjpeg, LoadJpegTexture) on the same files: pictures
// encoded here in the forms that decode differently (greyscale, 4:4:4, 4:2:0,
// progressive), the examples' and the bundled show's JPEGs, and real JPEGs
// of other tools (the shared fixtures). Both give the same size; the pixels
// may differ by a few levels, and each case prints by how much. Broken files
// are refused, with libjpeg's reader's warning where its text is not
// libjpeg's own, and never crash; a table names the files only libjpeg reads.
#include "media/image_files.h"

#include "common/warnings.h"
#include "media/image_readers.h"
#include "media/jpeg_common.h"
#include "media/jpeg_stb.h"
#include "media/textures.h"
#include "player/run.h"
#include "support/run_binary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture with smooth gradients, hard edges and fine detail, y = 0 at the
// top.
Rgba Busy(int x, int y)
{
    const bool square = ((x / 12) + (y / 12)) % 2 == 0;
    return Rgba{static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(square ? 200 - y : 40 + y),
                static_cast<std::uint8_t>((x * 7 + y * 13) % 256), 255};
}

// How far the stb_image decoding of a file lies from libjpeg's.
struct Difference {
    int largest = 0;       // the largest difference of one channel, in levels
    double share = 0;      // the share of pixels with any channel different, in percent
};

Difference Compare(const TextureEntry& native, const TextureEntry& stb)
{
    Difference d;
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 3 <= native.pixels.size() && i + 3 <= stb.pixels.size(); i += 3) {
        int pixel = 0;
        for (std::size_t c = 0; c < 3; ++c) pixel = std::max(pixel, std::abs(native.pixels[i + c] - stb.pixels[i + c]));
        d.largest = std::max(d.largest, pixel);
        if (pixel) ++differing;
    }
    const std::size_t pixels = native.pixels.size() / 3;
    if (pixels) d.share = 100.0 * static_cast<double>(differing) / static_cast<double>(pixels);
    return d;
}

class JpegStbTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRun(); }

    // The file decoded by libjpeg's reader, as the engine reads it, and by
    // DecodeJpegStb: both must take it at the same size, as RGB; then the
    // difference is printed and checked against the bound measured for it.
    void ExpectClose(const std::string& what, const std::vector<std::uint8_t>& file, int largest, double share)
    {
        SCOPED_TRACE(what);
        folder.Write("picture.jpg", file);
        TextureEntry native;
        ASSERT_TRUE(LoadJpegTexture(native, "picture.jpg"));
        TextureEntry stb;
        JpegStbReport report;
        ASSERT_TRUE(DecodeJpegStb(file, stb, report)) << report.reason;
        EXPECT_EQ(report.warning, "");
        EXPECT_EQ(stb.width, native.width);
        EXPECT_EQ(stb.height, native.height);
        EXPECT_EQ(stb.format, kTextureRgb);
        ASSERT_EQ(stb.pixels.size(), native.pixels.size());
        Difference d = Compare(native, stb);
        std::printf("[ stb_image vs libjpeg ] %-36s %5d x %-5d largest difference %d, %.2f%% of pixels differ\n",
                    what.c_str(), native.width, native.height, d.largest, d.share);
        EXPECT_LE(d.largest, largest);
        EXPECT_LE(d.share, share);
    }

    TempDir folder{true};
};

// Bounds a little above what Debian 12's libjpeg-turbo and stb_image 2.27
// give (the figures are printed; README, "Limits"). stb_image gives the same
// bytes natively (with or without SSE2) and in WebAssembly.
TEST_F(JpegStbTest, EncodedFormsDecodeAlikeWithinAFewLevels)
{
    struct Case {
        const char* what;
        J_COLOR_SPACE space;
        JpegEncoding encoding;
        int largest;
        double share;
    };
    const Case cases[] = {
        {"colour 4:4:4, quality 100", JCS_RGB, {}, 2, 5},
        {"colour 4:4:4, quality 75", JCS_RGB, {75}, 2, 5},
        {"colour 4:2:0, quality 90", JCS_RGB, {90, true}, 2, 12},
        {"colour 4:2:0, progressive", JCS_RGB, {90, true, true}, 2, 12},
        {"colour 4:4:4, progressive", JCS_RGB, {90, false, true}, 2, 5.5},
        {"greyscale, quality 90", JCS_GRAYSCALE, {90}, 0, 0},
        {"greyscale, quality 50", JCS_GRAYSCALE, {50}, 0, 0},
        {"greyscale, progressive", JCS_GRAYSCALE, {90, false, true}, 0, 0},
    };
    for (const Case& c : cases) ExpectClose(c.what, EncodeJpeg(128, 96, c.space, Busy, c.encoding), c.largest, c.share);
}

// examples/pictures/sunset.jpg, and the JPEGs the bundled show's generator
// writes (libjpeg's defaults at quality 90: 4:2:0).
TEST_F(JpegStbTest, TheRepositorysPicturesDecodeAlike)
{
    ExpectClose("examples/pictures/sunset.jpg",
                ReadWhole(fs::path(MIRAVELD_SOURCE_DIR) / "examples" / "pictures" / "sunset.jpg"), 1, 5.5);

    TempDir show;
    RunResult run = RunCommand(std::string("'") + MIRAVELD_SHOW_TEXTURES + "' '" + show.Path().string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    struct Case {
        const char* name;
        int largest;
        double share;
    };
    for (Case c : {Case{"marble.jpg", 3, 6.5}, Case{"tiles.jpg", 3, 11.5}, Case{"hell.jpg", 3, 11},
                   Case{"title.jpg", 3, 6.5}})
        ExpectClose(std::string("show: ") + c.name, ReadWhole(show.Path() / c.name), c.largest, c.share);
}

// CWALL02.jpg: 4:4:4 with Exif data and restart markers; IMAGE1.jpg:
// 4:2:0; jeep1.jpg: progressive, 4:4:4.
TEST_F(JpegStbTest, RealJpegsFromOtherToolsDecodeAlike)
{
    REQUIRE_FIXTURES();
    struct Case {
        const char* file;
        int largest;
        double share;
    };
    for (Case c : {Case{"CWALL02.jpg", 2, 2}, Case{"IMAGE1.jpg", 3, 5.5}, Case{"jeep1.jpg", 3, 1}})
        ExpectClose(c.file, ReadWhole(FixturesDir() / "3ds" / c.file), c.largest, c.share);
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size)
{
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

// A copy of `file` whose frame header claims width x height.
std::vector<std::uint8_t> Claiming(std::vector<std::uint8_t> file, int width, int height)
{
    for (std::size_t i = 0; i + 8 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {  // start of frame: length, precision, height, width
            file[i + 5] = static_cast<std::uint8_t>(height >> 8), file[i + 6] = static_cast<std::uint8_t>(height);
            file[i + 7] = static_cast<std::uint8_t>(width >> 8), file[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return file;
}

// A copy of `file` whose first Huffman table claims 255 codes of 15 bits
// and 255 of 16: stb_image 2.27 would write past its tables.
std::vector<std::uint8_t> TooManyCodes(std::vector<std::uint8_t> file)
{
    for (std::size_t i = 0; i + 21 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC4) {  // length, class and number, 16 counts
            file[i + 19] = 255, file[i + 20] = 255;
            break;
        }
    }
    return file;
}

// A copy of `file` whose first scan names a component number no component
// of the frame has.
std::vector<std::uint8_t> ScanOfMissingComponent(std::vector<std::uint8_t> file)
{
    for (std::size_t i = 0; i + 5 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xDA) {  // length, count, first component's number
            file[i + 5] = 0x77;
            break;
        }
    }
    return file;
}

// The warning the native reader gives a file, or empty.
std::string LibjpegWarning(TempDir& folder, const std::vector<std::uint8_t>& file, bool& decoded)
{
    ResetDataWarnings();
    folder.Write("bad.jpg", file);
    TextureEntry entry;
    decoded = LoadJpegTexture(entry, "bad.jpg");
    return DataWarnings().empty() ? std::string() : DataWarnings().front().reason;
}

TEST_F(JpegStbTest, BrokenFilesAreRefusedWithAReasonAsLibjpegRefusesThem)
{
    const auto good = EncodeJpeg(16, 16, JCS_RGB, Busy);
    const auto rgb = [](int, int) { return Rgba{10, 20, 30, 255}; };
    const std::vector<std::uint8_t> png = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n',
                                           0,    0,    0,   13,  'I',  'H',  'D',  'R'};
    // Cut a few bytes into its pixels: the header is whole.
    std::vector<std::uint8_t> headerOnly = Claiming(good, 60000, 60000);
    for (std::size_t i = 0; i + 1 < headerOnly.size(); ++i) {
        if (headerOnly[i] == 0xFF && headerOnly[i + 1] == 0xDA) {  // start of scan
            headerOnly.resize(i + 20);
            break;
        }
    }
    // What libjpeg's reader does with the same file.
    enum class Native { kSameWarning, kOtherWarning, kDecodes };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* reason;  // DecodeJpegStb's, or its start
        Native native;
    };
    const char* const kStb = "corrupt or unsupported JPEG (stb_image: ";
    const Case cases[] = {
        {"empty file", {}, "Empty input file", Native::kSameWarning},
        {"one byte", {'n'}, "Not a JPEG file: starts with 0x6e 0xff", Native::kSameWarning},
        {"garbage", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}, "Not a JPEG file: starts with 0x6e 0x6f",
         Native::kSameWarning},
        {"a PNG", png, "Not a JPEG file: starts with 0x89 0x50", Native::kSameWarning},
        {"only the start-of-image marker", {0xFF, 0xD8}, "JPEG datastream contains no image", Native::kSameWarning},
        {"cut inside the header", Cut(good, 100), "JPEG datastream contains no image", Native::kSameWarning},
        {"garbage after the start-of-image marker", {0xFF, 0xD8, 'g', 'a', 'r', 'b', 'a', 'g', 'e', 0xFF, 0x00},
         "JPEG datastream contains no image", Native::kSameWarning},
        {"a Huffman table of 510 codes", TooManyCodes(good), "Bogus Huffman table definition", Native::kSameWarning},
        {"a scan of a component the frame lacks", ScanOfMissingComponent(good), kStb, Native::kOtherWarning},
        {"claims 60000 x 60000", Claiming(good, 60000, 60000), "picture of 60000 x 60000 is too large",
         Native::kSameWarning},
        {"claims 60000 x 60000, cut short", headerOnly, "picture of 60000 x 60000 is too large", Native::kSameWarning},
        {"claims 16 x 16385", Claiming(good, 16, 16385), "picture of 16 x 16385 is too large", Native::kSameWarning},
        {"16385 pixels wide", EncodeJpeg(16385, 8, JCS_RGB, rgb, {50}), "picture of 16385 x 8 is too large",
         Native::kSameWarning},
        {"claims 0 x 16", Claiming(good, 0, 16), "corrupt or unsupported JPEG (stb_image: 0 width)",
         Native::kOtherWarning},
        {"CMYK", EncodeJpeg(8, 8, JCS_CMYK, [](int, int) { return Rgba{0, 0, 0, 0}; }),
         "Unsupported color conversion request", Native::kSameWarning},
        // stb_image knows only Huffman coding; libjpeg-turbo reads these too.
        {"arithmetic coding", EncodeJpeg(16, 16, JCS_RGB, Busy, {.arithmetic = true}), kStb, Native::kDecodes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureEntry entry;
        entry.pixels.assign(12, 7);  // to be left without an image
        entry.width = entry.height = 2;
        JpegStbReport report;
        EXPECT_FALSE(DecodeJpegStb(c.file, entry, report));
        EXPECT_EQ(report.reason.rfind(c.reason, 0), 0u) << report.reason;
        EXPECT_TRUE(entry.pixels.empty());
        EXPECT_EQ(entry.width, 0);
        EXPECT_EQ(entry.height, 0);

        bool decoded = false;
        const std::string native = LibjpegWarning(folder, c.file, decoded);
        const std::string& first = report.warning.empty() ? report.reason : report.warning;
        std::printf("[ refused ] %-40s stb_image: %s%s%s | libjpeg: %s\n", c.what, report.warning.c_str(),
                    report.warning.empty() ? "" : "; ", report.reason.c_str(), decoded ? "decoded" : native.c_str());
        EXPECT_EQ(decoded, c.native == Native::kDecodes);
        if (c.native == Native::kSameWarning) {
            EXPECT_EQ(first, native);
        } else if (c.native == Native::kOtherWarning) {
            EXPECT_NE(first, native);
        }
    }
}

TEST_F(JpegStbTest, SidesOfExactly16384AreTaken)
{
    const auto file = EncodeJpeg(kMaxJpegSide, 8, JCS_RGB, [](int x, int) {
        return Rgba{static_cast<std::uint8_t>(x), 0, 0, 255};
    }, {50});
    TextureEntry entry;
    JpegStbReport report;
    ASSERT_TRUE(DecodeJpegStb(file, entry, report)) << report.reason;
    EXPECT_EQ(entry.width, kMaxJpegSide);
    EXPECT_EQ(entry.height, 8);
    EXPECT_EQ(entry.pixels.size(), std::size_t{kMaxJpegSide} * 8 * 3);
}

// As with libjpeg (and any JPEG viewer), the rows that are there are kept and
// the rest filled in, with the same warning. The filling differs: libjpeg
// leaves the blocks it lacks flat grey, stb_image decodes them from zero
// bits. A file that lacks only its end-of-image marker decodes whole.
TEST_F(JpegStbTest, FileCutShortDecodesWithLibjpegsWarning)
{
    const auto file = EncodeJpeg(64, 64, JCS_RGB, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4),
                    static_cast<std::uint8_t>(x ^ y), 255};
    });
    const auto withRestarts = EncodeJpeg(64, 64, JCS_RGB, Busy, {.restartRows = 1});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        bool whole;  // only the end-of-image marker is missing
    };
    const Case cases[] = {
        {"cut inside its pixels", Cut(file, file.size() * 2 / 3), false},
        {"progressive, cut inside its scans", Cut(EncodeJpeg(64, 64, JCS_RGB, Busy, {90, true, true}), 1500), false},
        {"with restart markers, cut inside its pixels", Cut(withRestarts, withRestarts.size() / 2), false},
        {"without its end-of-image marker", Cut(file, file.size() - 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureEntry entry;
        JpegStbReport report;
        ASSERT_TRUE(DecodeJpegStb(c.file, entry, report)) << report.reason;
        EXPECT_EQ(report.warning, "Premature end of JPEG file");
        EXPECT_EQ(entry.width, 64);
        EXPECT_EQ(entry.height, 64);
        EXPECT_EQ(entry.pixels.size(), std::size_t{64 * 64 * 3});
        bool decoded = false;
        EXPECT_EQ(LibjpegWarning(folder, c.file, decoded), report.warning);
        EXPECT_TRUE(decoded);
        if (c.whole) {
            TextureEntry native;
            ASSERT_TRUE(LoadJpegTexture(native, "bad.jpg"));
            EXPECT_LE(Compare(native, entry).largest, 2);
        }
    }
}

// stb_image leaves the rows after a restart interval with no restart marker
// unwritten; they must not show what the memory held before.
TEST_F(JpegStbTest, FileCutAfterARestartIntervalDecodesTheSameEveryTime)
{
    auto file = EncodeJpeg(64, 64, JCS_RGB, Busy, {.restartRows = 1});
    file = Cut(file, file.size() / 2);
    TextureEntry first, other, again;
    JpegStbReport report;
    ASSERT_TRUE(DecodeJpegStb(file, first, report));
    ASSERT_TRUE(DecodeJpegStb(EncodeJpeg(64, 64, JCS_RGB, [](int x, int y) {
                                  return Rgba{static_cast<std::uint8_t>(x * y), 200, static_cast<std::uint8_t>(y), 255};
                              }),
                              other, report));
    ASSERT_TRUE(DecodeJpegStb(file, again, report));
    EXPECT_EQ(again.pixels, first.pixels);
    // The top row was decoded, the bottom one not: it is what stb_image
    // makes of zero samples.
    const std::uint8_t* bottom = first.pixels.data();
    EXPECT_EQ(std::vector<std::uint8_t>(bottom, bottom + 3), (std::vector<std::uint8_t>{0, 135, 0}));
}

TEST_F(JpegStbTest, RowsComeBottomFirstAndGreyBecomesRgb)
{
    constexpr int kWidth = 8, kHeight = 5;
    auto colour = [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(y * 50), static_cast<std::uint8_t>(x * 30), 128, 255};
    };
    TextureEntry entry;
    JpegStbReport report;
    ASSERT_TRUE(DecodeJpegStb(EncodeJpeg(kWidth, kHeight, JCS_RGB, colour), entry, report));
    ASSERT_EQ(entry.pixels.size(), std::size_t{kWidth * kHeight * 3});
    for (int row = 0; row < kHeight; ++row) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &entry.pixels[(row * kWidth + x) * 3];
            Rgba want = colour(x, kHeight - 1 - row);
            EXPECT_NEAR(p[0], want.r, 8) << "row " << row << " x " << x;
            EXPECT_NEAR(p[1], want.g, 8) << "row " << row << " x " << x;
            EXPECT_NEAR(p[2], want.b, 8) << "row " << row << " x " << x;
        }
    }

    ASSERT_TRUE(DecodeJpegStb(EncodeJpeg(8, 4, JCS_GRAYSCALE, [](int, int y) {
                                  return Rgba{static_cast<std::uint8_t>(40 + y * 60), 0, 0, 0};
                              }),
                              entry, report));
    ASSERT_EQ(entry.pixels.size(), std::size_t{8 * 4 * 3});
    EXPECT_EQ(entry.format, kTextureRgb);
    for (int row = 0; row < 4; ++row) {
        const std::uint8_t* p = &entry.pixels[row * 8 * 3];
        EXPECT_NEAR(p[0], 40 + (3 - row) * 60, 4) << row;
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
    }
}

}  // namespace
