// The TGA and JPEG readers, through the texture table, on files the tests
// write, on real JPEGs made by other tools, and on broken files.
#include "media/image_files.h"

#include "datalib/datalib.h"
#include "media/textures.h"
#include "player/new_show.h"
#include "player/run.h"
#include "script/show.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Before each test SetUp resets the run state. Each test starts with a show from NewShow, writes
// files with folder.Write and loads them by bare name.
class ImageReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRun(); }

    // The broken-file tests show AcquireTexture returning an entry even when reading fails, with
    // no pixels.
    const TextureEntry& Load(const std::string& name)
    {
        int index = AcquireTexture(*show->textures, name);
        EXPECT_GE(index, 0);
        return *show->textures->items[index];
    }

    std::unique_ptr<Show> show = NewShow();  // a case that reads a name again takes a new one
    TempDir folder{true};
};

// Pixels of `entry` as RGB(A) records in their stored order.
std::vector<Rgba> StoredPixels(const TextureEntry& entry)
{
    std::vector<Rgba> out;
    // kTextureRgba entries store four bytes per pixel and the others three. Three-byte pixels get
    // alpha 255, so every record has the same shape.
    const int step = entry.format == kTextureRgba ? 4 : 3;
    // i + step <= size stops at the last whole pixel, so a trailing partial pixel is dropped, not
    // read past the end.
    for (std::size_t i = 0; i + step <= entry.pixels.size(); i += step)
        out.push_back({entry.pixels[i], entry.pixels[i + 1], entry.pixels[i + 2],
                       static_cast<std::uint8_t>(step == 4 ? entry.pixels[i + 3] : 255)});
    return out;
}

// A TGA file to write, with the label SCOPED_TRACE shows when it fails.
struct TgaCase {
    const char* what;
    TgaFile file;
};

TEST_F(ImageReaderTest, TgaTrueColourFilesKeepFileOrderAndChannels)
{
    // Six pixels fill a 3 x 2 image, so a 24-bit row is 9 bytes, not a multiple of four.
    const std::vector<Rgba> six = {{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255},
                                   {100, 110, 120, 255}, {130, 140, 150, 255}, {160, 170, 180, 255}};
    // The last pixel has alpha 0, so a reader that forced alpha to opaque would fail on it.
    const std::vector<Rgba> fourAlpha = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 0}};
    // Fields in TgaFile order: width, height, depth, type, identification field, colour map
    // length, pixels. Type 2 is TGA's uncompressed true colour.
    const TgaCase cases[] = {
        {"24-bit, odd size", {3, 2, 24, 2, "", 0, six}},
        {"32-bit", {2, 2, 32, 2, "", 0, fourAlpha}},
        {"identification field", {3, 2, 24, 2, "made by a test", 0, six}},
        {"colour map present", {2, 2, 32, 2, "", 5, fourAlpha}},
        {"both", {3, 2, 24, 2, "id", 3, six}},
    };
    for (const TgaCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes the same name, pic.tga, so each needs a show of its own.
        show = NewShow();
        folder.Write("pic.tga", EncodeTga(c.file));
        const TextureEntry& entry = Load("pic.tga");
        ASSERT_FALSE(entry.pixels.empty());
        EXPECT_EQ(entry.width, c.file.width);
        EXPECT_EQ(entry.height, c.file.height);
        // 24 and 32 bits must give 3 and 4 bytes per pixel.
        EXPECT_EQ(entry.bytesPerPixel, c.file.depth / 8);
        EXPECT_EQ(entry.format, c.file.depth == 32 ? kTextureRgba : kTextureRgb);
        // Loading must leave glName at -1; the entry holds pixels only.
        EXPECT_EQ(entry.glName, -1);
        auto pixels = StoredPixels(entry);
        ASSERT_EQ(pixels.size(), c.file.pixels.size());
        // Pixels must come out in file order, unflipped. EncodeTga leaves the descriptor byte
        // zero, so TGA's bottom-first row order already matches what the JPEG tests below get by
        // flipping.
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            EXPECT_EQ(pixels[i].r, c.file.pixels[i].r) << i;
            EXPECT_EQ(pixels[i].g, c.file.pixels[i].g) << i;
            EXPECT_EQ(pixels[i].b, c.file.pixels[i].b) << i;
            // Alpha is compared only for 32-bit files; for 24-bit ones StoredPixels sets 255
            // itself.
            if (c.file.depth == 32) {
                EXPECT_EQ(pixels[i].a, c.file.pixels[i].a) << i;
            }
        }
    }
}

// A broken file, and a piece of text its load must log.
struct BrokenCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* logged;
};

// Keeps at most size bytes; a larger size leaves the copy whole.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size)
{
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

TEST_F(ImageReaderTest, BrokenTgaFilesGiveAnEntryWithoutImage)
{
    const std::vector<Rgba> four(4, Rgba{1, 2, 3, 4});
    // Overwrites the header's little-endian width (bytes 12 and 13) and height (bytes 14 and 15),
    // where EncodeTga puts them.
    auto headerSays = [](int width, int height, std::vector<std::uint8_t> bytes) {
        bytes[12] = width & 0xFF, bytes[13] = width >> 8, bytes[14] = height & 0xFF, bytes[15] = height >> 8;
        return bytes;
    };
    // An 18-byte header and four 3-byte pixels: 30 bytes.
    const auto good = EncodeTga({2, 2, 24, 2, "", 0, four});
    auto longId = good;
    // An identification field of 255 bytes that the file does not have, so the pixels cannot all
    // follow.
    longId[0] = 255;
    auto longMap = EncodeTga({2, 2, 24, 2, "", 1, four});
    // 0x7FFF colour map entries of 3 bytes each is 98301 bytes, far past the end of the file.
    longMap[5] = 0xFF, longMap[6] = 0x7F;
    // A huge size of 65535 x 65535 at 3 bytes would need about 12.9 billion bytes. It must be
    // logged as too few pixels, the same as a file one byte short.
    const BrokenCase cases[] = {
        {"empty file", {}, "shorter than its header"},
        {"half a header", Cut(good, 10), "shorter than its header"},
        {"run-length encoded", EncodeTga({2, 2, 24, 10, "", 0, four}), "image type 10"},
        {"greyscale", EncodeTga({2, 2, 24, 3, "", 0, four}), "image type 3"},
        {"colour-mapped", EncodeTga({2, 2, 24, 1, "", 0, four}), "image type 1"},
        {"16-bit", EncodeTga({2, 2, 16, 2, "", 0, {}}), "pixel depth 16"},
        {"zero width", headerSays(0, 2, good), "empty image"},
        {"zero height", headerSays(2, 0, good), "empty image"},
        {"pixels cut short", Cut(good, good.size() - 1), "fewer pixels"},
        {"huge size", headerSays(65535, 65535, good), "fewer pixels"},
        {"identification field past the end", longId, "fewer pixels"},
        {"colour map past the end", longMap, "fewer pixels"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh show so that bad.tga is read again in each case.
        show = NewShow();
        folder.Write("bad.tga", c.bytes);
        LogCapture log;
        const TextureEntry& entry = Load("bad.tga");
        EXPECT_TRUE(entry.pixels.empty());
        // A broken file still adds exactly one entry, without pixels, instead of the lookup
        // failing.
        EXPECT_EQ(show->textures->count, 1);
        EXPECT_NE(log.Text().find(c.logged), std::string::npos);
    }
}

TEST_F(ImageReaderTest, JpegIsFlippedBottomRowFirstAndNotMirrored)
{
    // Odd height: the middle row stays in place. Red grows downwards, green
    // to the right.
    constexpr int kWidth = 8, kHeight = 5;
    // Red is 50 × y and green 30 × x. A flip or a mirror would move a value by at least 30 levels,
    // far past the tolerance of 8.
    auto colour = [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(y * 50), static_cast<std::uint8_t>(x * 30), 128, 255};
    };
    folder.Write("pic.jpg", EncodeJpeg(kWidth, kHeight, JCS_RGB, colour));
    const TextureEntry& entry = Load("pic.jpg");
    ASSERT_FALSE(entry.pixels.empty());
    EXPECT_EQ(entry.width, kWidth);
    EXPECT_EQ(entry.height, kHeight);
    EXPECT_EQ(entry.format, kTextureRgb);
    // 8 × 5 × 3 = 120 bytes: rows are packed with no padding.
    ASSERT_EQ(entry.pixels.size(), std::size_t{kWidth * kHeight * 3});
    for (int row = 0; row < kHeight; ++row) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &entry.pixels[(row * kWidth + x) * 3];
            // Stored row 0 is the picture's bottom row, y = 4.
            Rgba want = colour(x, kHeight - 1 - row);
            EXPECT_NEAR(p[0], want.r, 8) << "row " << row << " x " << x;
            EXPECT_NEAR(p[1], want.g, 8) << "row " << row << " x " << x;
            EXPECT_NEAR(p[2], want.b, 8) << "row " << row << " x " << x;
        }
    }
}

TEST_F(ImageReaderTest, GreyscaleJpegBecomesRgb)
{
    // Grey comes from the red channel: 40, 100, 160 and 220 from the top row down. The name's
    // uppercase .JPG must still be read as a JPEG.
    folder.Write("grey.JPG", EncodeJpeg(8, 4, JCS_GRAYSCALE, [](int, int y) {
                   return Rgba{static_cast<std::uint8_t>(40 + y * 60), 0, 0, 0};
               }));
    const TextureEntry& entry = Load("grey.JPG");
    ASSERT_EQ(entry.pixels.size(), std::size_t{8 * 4 * 3});
    EXPECT_EQ(entry.format, kTextureRgb);
    for (int row = 0; row < 4; ++row) {
        const std::uint8_t* p = &entry.pixels[row * 8 * 3];
        // Stored row 0 is the bottom, y = 3, so it must hold 220.
        const int want = 40 + (3 - row) * 60;
        EXPECT_NEAR(p[0], want, 4) << row;
        // The one grey value must appear in all three channels.
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
    }
}

// The rows of a JPEG decoded straight from memory, top first, by libjpeg's
// own memory source.
std::vector<std::vector<std::uint8_t>> DecodeRowsDirectly(const std::vector<std::uint8_t>& file)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    std::vector<std::vector<std::uint8_t>> rows;
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each row is width × components bytes. The comparison below takes three components, as
        // the entry stores.
        rows.emplace_back(std::size_t{cinfo.output_width} * cinfo.output_components);
        JSAMPROW row = rows.back().data();
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rows;
}

TEST_F(ImageReaderTest, RealJpegsFromOtherTools)
{
    REQUIRE_FIXTURES();
    struct Case {
        const char* file;
        int width, height;
    };
    // jeep1.jpg is progressive; CWALL02.jpg carries Exif data.
    for (Case c : {Case{"CWALL02.jpg", 800, 446}, Case{"IMAGE1.jpg", 400, 300}, Case{"jeep1.jpg", 512, 512}}) {
        SCOPED_TRACE(c.file);
        // Copied into the temporary folder so that Load finds it by bare name, like the files the
        // tests write.
        std::filesystem::copy_file(FixturesDir() / "3ds" / c.file, folder.Path() / c.file);
        std::ifstream in(folder.Path() / c.file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto rows = DecodeRowsDirectly(bytes);

        const TextureEntry& entry = Load(c.file);
        ASSERT_EQ(entry.width, c.width);
        ASSERT_EQ(entry.height, c.height);
        ASSERT_EQ(entry.pixels.size(), std::size_t(c.width) * c.height * 3);
        ASSERT_EQ(rows.size(), std::size_t(c.height));
        const std::size_t rowSize = std::size_t(c.width) * 3;
        for (int row : {0, c.height / 2, c.height - 1}) {
            std::vector<std::uint8_t> stored(entry.pixels.begin() + rowSize * row,
                                             entry.pixels.begin() + rowSize * (row + 1));
            // Only the top, middle and bottom rows are checked. They are compared exactly, with
            // stored row r equal to decoded row height - 1 - r.
            EXPECT_EQ(stored, rows[c.height - 1 - row]) << "row " << row;
        }
    }
}

TEST_F(ImageReaderTest, BrokenJpegsGiveAnEntryWithoutImage)
{
    const auto good = EncodeJpeg(16, 16, JCS_RGB, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16), 0, 255};
    });
    auto huge = good;
    for (std::size_t i = 0; i + 8 < huge.size(); ++i) {
        // After 0xFF 0xC0 come two length bytes and one precision byte, so bytes 5 to 8 are the
        // height and width, here both 0xEA60.
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {  // start of frame: height, width
            huge[i + 5] = 0xEA, huge[i + 6] = 0x60, huge[i + 7] = 0xEA, huge[i + 8] = 0x60;
            break;
        }
    }
    // The eight-byte PNG signature and the start of its IHDR chunk.
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    const BrokenCase cases[] = {
        {"empty file", {}, "Empty input file"},
        {"garbage", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}, "Not a JPEG file"},
        {"a PNG", png, "Not a JPEG file"},
        {"cut inside the header", Cut(good, 100), "JPEG datastream contains no image"},
        {"CMYK", EncodeJpeg(8, 8, JCS_CMYK, [](int, int) { return Rgba{0, 0, 0, 0}; }),
         "Unsupported color conversion"},
        {"claims 60000 x 60000", huge, "too large"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        show = NewShow();
        folder.Write("bad.jpg", c.bytes);
        LogCapture log;
        const TextureEntry& entry = Load("bad.jpg");
        EXPECT_TRUE(entry.pixels.empty());
        EXPECT_EQ(entry.width, 0);
        EXPECT_EQ(entry.height, 0);
        // A failed read must not leave the data library's cursor open.
        EXPECT_FALSE(gDataLib.cursor.open);
        EXPECT_NE(log.Text().find(c.logged), std::string::npos);
    }
}

TEST_F(ImageReaderTest, JpegCutInsideItsPixelsDecodesWithAWarning)
{
    // As with any JPEG viewer, the rows that are there are kept and the rest
    // filled in; the library warns of the premature end.
    auto file = EncodeJpeg(64, 64, JCS_RGB, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), static_cast<std::uint8_t>(x ^ y), 255};
    });
    // Two thirds of the bytes keep the whole header, so the size is known and all 64 × 64 × 3 =
    // 12288 bytes must be there.
    folder.Write("cut.jpg", Cut(file, file.size() * 2 / 3));
    LogCapture log;
    const TextureEntry& entry = Load("cut.jpg");
    EXPECT_EQ(entry.width, 64);
    EXPECT_EQ(entry.height, 64);
    EXPECT_EQ(entry.pixels.size(), std::size_t{64 * 64 * 3});
    EXPECT_NE(log.Text().find("Premature end of JPEG file"), std::string::npos);
}

}  // namespace
