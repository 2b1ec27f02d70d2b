// The texture table's rules (names, readers, failed files, capacity) and the
// uploads into a real GL context.
#include "gl/gl.h"
#include "media/image_files.h"

#include "media/textures.h"
#include "player/new_show.h"
#include "player/run.h"
#include "script/show.h"
#include "support/gl_context.h"
#include "support/param_block.h"

#include <gtest/gtest.h>

namespace {

// Members are initialized in declaration order. show must come before textures and ctx, which both
// refer to it.
class TextureTableTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRun(); }

    std::unique_ptr<Show> show = NewShow();
    TextureTable& textures = *show->textures;
    ProcContext ctx{*show};
    TempDir folder{true};
};

// The search resumes one character after each match, so overlapping matches count: "aa" appears
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Builds a width x height TGA image in which every pixel is one colour. The default is a 2x2,
// 24-bit image.
std::vector<std::uint8_t> SmallTga(Rgba colour, int depth = 24, int width = 2, int height = 2)
{
    return EncodeTga({width, height, depth, 2, "", 0, std::vector<Rgba>(std::size_t(width) * height, colour)});
}

// Each read of a file logs "BIN=" and the name. The count of 1 shows that the second acquire
// reused entry 0 without reading again.
TEST_F(TextureTableTest, SameNameGivesSameIndexAndOneRead)
{
    folder.Write("a.tga", SmallTga({1, 2, 3, 255}));
    LogCapture log;
    int first = AcquireTexture(textures, "a.tga");
    int second = AcquireTexture(textures, "a.tga");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(textures.count, 1);
    EXPECT_EQ(FindTexture(textures, "a.tga"), 0);
    EXPECT_EQ(Count(log.Text(), "BIN=a.tga"), 1u);
}

// Both entries end up with pixels, so each name reached the one file on disk. The table still gave
// the two names separate indices, and a third spelling finds nothing.
TEST_F(TextureTableTest, NamesDifferingInCaseAreTwoEntries)
{
    // One file on disk answers both names, but the table compares exactly.
    folder.Write("wall.tga", SmallTga({1, 2, 3, 255}));
    LogCapture log;
    EXPECT_EQ(AcquireTexture(textures, "Wall.tga"), 0);
    EXPECT_EQ(AcquireTexture(textures, "wall.tga"), 1);
    EXPECT_EQ(FindTexture(textures, "WALL.tga"), -1);
    EXPECT_FALSE(textures.items[0]->pixels.empty());
    EXPECT_FALSE(textures.items[1]->pixels.empty());
    std::string text = log.Text();
    EXPECT_EQ(Count(text, "BIN=Wall.tga"), 1u);
    EXPECT_EQ(Count(text, "BIN=wall.tga"), 1u);
}

// Only TGA and JPG endings, in any case, produce pixels. BMP names get no image whether or not the
// file exists. Any other ending, including a name shorter than three letters or an empty one, logs
// the "Nemozem najst texturu" line. A failed read of a known type logs no such line.
TEST_F(TextureTableTest, ReaderIsChosenByTheLastThreeLetters)
{
    folder.Write("PIC.TGA", SmallTga({9, 9, 9, 255}));
    folder.Write("photo.JpG", EncodeJpeg(8, 8, JCS_RGB, [](int, int) { return Rgba{200, 100, 50, 255}; }));
    folder.Write("there.bmp", "BM not read");
    folder.Write("picture.png", "not read");
    // A JPEG under a TGA name goes to the TGA reader, which refuses it.
    folder.Write("liar.tga", EncodeJpeg(8, 8, JCS_RGB, [](int, int) { return Rgba{0, 0, 0, 255}; }));
    struct Case {
        const char* name;
        bool image;
        bool unknownLogged;
    };
    const Case cases[] = {
        {"PIC.TGA", true, false},    {"photo.JpG", true, false},  {"there.bmp", false, false},
        {"missing.BMP", false, false}, {"picture.png", false, true}, {"ga", false, true},
        {"", false, true},           {"liar.tga", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        int index = AcquireTexture(textures, c.name);
        // Every name gets an entry and an index, even when no image is read.
        ASSERT_GE(index, 0);
        EXPECT_EQ(!textures.items[index]->pixels.empty(), c.image);
        EXPECT_EQ(textures.items[index]->name, c.name);
        std::string expected = std::string("Nemozem najst texturu ") + c.name + "\n";
        EXPECT_EQ(log.Text().find(expected) != std::string::npos, c.unknownLogged);
    }
    // All eight names got their own entries.
    EXPECT_EQ(textures.count, 8);
}

// A name whose file is missing still takes entry 0. When the file appears later, the name is found
// in the table and never read again, so its pixels stay empty.
TEST_F(TextureTableTest, FailedNameKeepsItsEntryAndIsNotRetried)
{
    LogCapture log;
    EXPECT_EQ(AcquireTexture(textures, "late.tga"), 0);
    EXPECT_TRUE(textures.items[0]->pixels.empty());
    folder.Write("late.tga", SmallTga({1, 2, 3, 255}));
    EXPECT_EQ(AcquireTexture(textures, "late.tga"), 0);
    EXPECT_TRUE(textures.items[0]->pixels.empty());
    EXPECT_EQ(textures.count, 1);
    EXPECT_EQ(Count(log.Text(), "BIN=late.tga"), 1u);
}

TEST_F(TextureTableTest, TableHoldsAtMost1001Entries)
{
    // The .png names have no reader, so no files are needed to fill the table. Indices run from 0
    // to kMaxTextures - 1, which is 1000.
    for (int i = 0; i < kMaxTextures; ++i) ASSERT_EQ(AcquireTexture(textures, "t" + std::to_string(i) + ".png"), i);
    LogCapture log;
    EXPECT_EQ(AcquireTexture(textures, "one-more.png"), -1);
    EXPECT_EQ(textures.count, kMaxTextures);
    EXPECT_NE(log.Text().find("Texture table full"), std::string::npos);
    // Names already there are still found.
    EXPECT_EQ(AcquireTexture(textures, "t1000.png"), 1000);
    // TextureAt returns null for an index past the end and for a negative one.
    EXPECT_EQ(TextureAt(textures, kMaxTextures), nullptr);
    EXPECT_EQ(TextureAt(textures, -1), nullptr);
}

// a.png takes index 0 first, so b.tga lands at 1. ProcTextureLoad returns a cell holding that
// index and logs the read and then the index.
TEST_F(TextureTableTest, TextureLoadReturnsTheIndexInANewCell)
{
    folder.Write("b.tga", SmallTga({1, 2, 3, 255}));
    AcquireTexture(textures, "a.png");
    TestParams params{"b.tga"};
    LogCapture log;
    auto* cell = static_cast<std::int32_t*>(ProcTextureLoad(ctx, &params.block));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(*cell, 1);
    EXPECT_EQ(log.Text(), "BIN=b.tga\n1\n");
}

// The level-0 image of the bound texture, as RGBA bytes.
std::vector<std::uint8_t> TextureLevel0(int& width, int& height)
{
    gl::GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl::GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<std::uint8_t> image(std::size_t(width) * height * 4);
    // When no image is defined, the width and height read as 0, the vector is empty, and
    // GetTexImage is skipped.
    if (!image.empty()) gl::GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    return image;
}

TEST_F(TextureTableTest, PendingUploadDefinesImagesAndReleasesPixels)
{
    TestGLContext gl;
    REQUIRE_GL(gl);
    // The colours carry alpha 0, but the 24-bit image has no alpha. The uploaded texels therefore
    // read back with alpha 255, as wantRgb expects.
    folder.Write("rgb.tga", EncodeTga({2, 2, 24, 2, "", 0, {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {9, 9, 9, 0}}}));
    folder.Write("rgba.tga", SmallTga({10, 20, 30, 40}, 32));
    ASSERT_EQ(AcquireTexture(textures, "rgb.tga"), 0);
    ASSERT_EQ(AcquireTexture(textures, "rgba.tga"), 1);
    ASSERT_EQ(AcquireTexture(textures, "none.png"), 2);

    // One pass gives every entry a GL name and frees the pixels, including the entry whose image
    // failed to load.
    UploadPendingTextures(textures);
    ASSERT_EQ(gl::GetError(), GLenum(GL_NO_ERROR));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TextureEntry& entry = *textures.items[i];
        EXPECT_NE(entry.glName, -1);
        EXPECT_TRUE(entry.pixels.empty());
        EXPECT_TRUE(gl::IsTexture(static_cast<GLuint>(entry.glName)));
    }
    EXPECT_NE(textures.items[0]->glName, textures.items[1]->glName);

    int width = 0, height = 0;
    BindTextureIndex(textures, 0);
    auto rgb = TextureLevel0(width, height);
    ASSERT_EQ(width, 2);
    ASSERT_EQ(height, 2);
    const std::vector<std::uint8_t> wantRgb = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
    EXPECT_EQ(rgb, wantRgb);
    GLint minFilter = 0, magFilter = 0;
    gl::GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    gl::GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    // Minification uses mipmaps, so the upload must have built them.
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(magFilter, GL_LINEAR);

    BindTextureIndex(textures, 1);
    auto rgba = TextureLevel0(width, height);
    ASSERT_EQ(rgba.size(), 16u);
    EXPECT_EQ(rgba[0], 10);
    EXPECT_EQ(rgba[3], 40);

    // The entry without an image got a name but defines no image.
    BindTextureIndex(textures, 2);
    // The entry for none.png has a GL name but no image, so its width is 0.
    TextureLevel0(width, height);
    EXPECT_EQ(width, 0);

    // Nothing is left to upload: a second pass does nothing at all.
    const std::int32_t names[] = {textures.items[0]->glName, textures.items[1]->glName};
    LogCapture log;
    // Every entry already has its GL name, so this pass logs nothing and assigns no new names.
    UploadPendingTextures(textures);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(textures.items[0]->glName, names[0]);
    EXPECT_EQ(textures.items[1]->glName, names[1]);
}

// A 3-pixel RGB row is 9 bytes. Under GL's default unpack alignment of 4, GL would expect 12-byte
// rows, and the second row would shift. Each row must still be red on the left and blue on the
// right, and the alignment must read 4 again afterwards.
TEST_F(TextureTableTest, RgbRowsWhoseWidthIsNotAMultipleOfFourUploadUnskewed)
{
    TestGLContext gl;
    REQUIRE_GL(gl);
    // Columns red, green, blue in both rows (9 bytes a row).
    const std::vector<Rgba> rows = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0},
                                    {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
    folder.Write("odd.tga", EncodeTga({3, 2, 24, 2, "", 0, rows}));
    ASSERT_EQ(AcquireTexture(textures, "odd.tga"), 0);
    UploadPendingTextures(textures);
    BindTextureIndex(textures, 0);
    int width = 0, height = 0;
    auto image = TextureLevel0(width, height);
    ASSERT_GT(width, 1);
    ASSERT_EQ(height, 2);
    for (int row = 0; row < 2; ++row) {
        const std::uint8_t* left = &image[std::size_t(row) * width * 4];
        const std::uint8_t* right = left + (width - 1) * 4;
        // These checks compare channels instead of exact values, because scaling to a power-of-two
        // width can blend neighbouring columns.
        EXPECT_GT(left[0], left[1]) << "row " << row;
        EXPECT_GT(left[0], left[2]) << "row " << row;
        EXPECT_GT(right[2], right[0]) << "row " << row;
        EXPECT_GT(right[2], right[1]) << "row " << row;
    }
    GLint alignment = 0;
    gl::GetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
}

// Each image is filled with one colour and must upload at power-of-two sides, with every texel
// within 1 of that colour. A row or column the scaler dropped or read past would break this.
TEST_F(TextureTableTest, SidesThatAreNotPowersOfTwoScaleWithoutLosingRows)
{
    TestGLContext gl;
    REQUIRE_GL(gl);
    // One side kept and the other scaled is where a careless scaler drops
    // the last row or column.
    const int sizes[][2] = {{3, 2}, {6, 4}, {4, 6}, {5, 3}, {12, 8}, {1, 3}, {7, 1}};
    const Rgba colour{200, 120, 40, 255};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        TextureTable sized;  // one table a size: each reads the same name afresh
        folder.Write("flat.tga", SmallTga(colour, 24, w, h));
        ASSERT_EQ(AcquireTexture(sized, "flat.tga"), 0);
        UploadPendingTextures(sized);
        BindTextureIndex(sized, 0);
        int width = 0, height = 0;
        auto image = TextureLevel0(width, height);
        ASSERT_FALSE(image.empty());
        // A power of two has one bit set, so width & (width - 1) is 0. For example, 8 & 7 = 0, but
        // 6 & 5 = 4.
        EXPECT_EQ(width & (width - 1), 0);
        EXPECT_EQ(height & (height - 1), 0);
        for (std::size_t i = 0; i < image.size(); i += 4) {
            ASSERT_NEAR(image[i], colour.r, 1) << "texel " << i / 4;
            ASSERT_NEAR(image[i + 1], colour.g, 1) << "texel " << i / 4;
            ASSERT_NEAR(image[i + 2], colour.b, 1) << "texel " << i / 4;
        }
    }
}

// Without a context, both the pending upload and ProcTextureUpload log "no GL context yet" and
// change nothing: the entry keeps its pixels and has no GL name. Once a context exists,
// ProcTexturesUpload uploads it.
TEST_F(TextureTableTest, UploadsWaitForAGLContext)
{
    // A script may ask for uploads before it opens its window.
    folder.Write("a.tga", SmallTga({200, 100, 50, 255}));
    AcquireTexture(textures, "a.tga");
    TestParams params{0};
    {
        LogCapture log;
        UploadPendingTextures(textures);
        ProcTextureUpload(ctx, &params.block);
        std::string text = log.Text();
        EXPECT_EQ(Count(text, "no GL context yet"), 2u) << text;
        EXPECT_EQ(text.find("DONE"), std::string::npos);
    }
    EXPECT_EQ(textures.items[0]->glName, -1);
    EXPECT_FALSE(textures.items[0]->pixels.empty());

    TestGLContext gl;
    REQUIRE_GL(gl);
    ProcTexturesUpload(ctx, &params.block);
    EXPECT_NE(textures.items[0]->glName, -1);
    EXPECT_TRUE(textures.items[0]->pixels.empty());
}

// Both texts are compared exactly, including the GL names. ProcTexturesUpload uploads only entry
// 0, which is still pending, and leaves entry 1, already uploaded, with its name.
TEST_F(TextureTableTest, UploadLogs)
{
    TestGLContext gl;
    REQUIRE_GL(gl);
    folder.Write("a.tga", SmallTga({1, 2, 3, 255}));
    folder.Write("b.tga", SmallTga({1, 2, 3, 255}));
    AcquireTexture(textures, "a.tga");
    AcquireTexture(textures, "b.tga");

    TestParams params{1};
    std::string uploadOne;
    {
        LogCapture log;
        ProcTextureUpload(ctx, &params.block);
        uploadOne = log.Text();
    }
    const std::string name1 = std::to_string(textures.items[1]->glName);
    EXPECT_EQ(uploadOne, "Pred\n11\nGenTexIndex...Uploading " + name1 +
                             "...Binding...Setting pars...Mipmapbild...DONE\nPo\n");

    LogCapture log;
    ProcTexturesUpload(ctx, &params.block);
    const std::string name0 = std::to_string(textures.items[0]->glName);
    EXPECT_EQ(log.Text(), "a.tga\n\n0Index Tetury " + name0 + "\nBinding...Setting pars...Mipmapbild...");
    EXPECT_EQ(textures.items[1]->name, "b.tga");
    EXPECT_EQ(std::to_string(textures.items[1]->glName), name1);
}

// An index that is already uploaded, or one outside the table, makes ProcTextureUpload return null
// after logging the reason. No GL name is generated, and the uploaded picture stays intact.
TEST_F(TextureTableTest, TextureUploadRefusesUnknownAndUploadedIndices)
{
    TestGLContext gl;
    REQUIRE_GL(gl);
    folder.Write("a.tga", SmallTga({200, 100, 50, 255}));
    AcquireTexture(textures, "a.tga");
    UploadPendingTextures(textures);
    const std::int32_t name = textures.items[0]->glName;

    struct Case {
        std::int32_t index;
        const char* logged;
    };
    for (Case c : {Case{0, "already uploaded"}, Case{1, "no texture 1"}, Case{-1, "no texture -1"}}) {
        SCOPED_TRACE(c.index);
        TestParams params{c.index};
        LogCapture log;
        EXPECT_EQ(ProcTextureUpload(ctx, &params.block), nullptr);
        std::string text = log.Text();
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        EXPECT_EQ(text.find("GenTexIndex"), std::string::npos);
    }
    EXPECT_EQ(textures.items[0]->glName, name);
    EXPECT_EQ(textures.count, 1);
    // The picture is still there.
    BindTextureIndex(textures, 0);
    int width = 0, height = 0;
    auto image = TextureLevel0(width, height);
    ASSERT_EQ(width, 2);
    EXPECT_EQ(image[0], 200);
}

}  // namespace
