// The README's "Write your first show" walk-through, run as written: its
// shell blocks in a fresh folder laid out like the repository (with the
// examples beside it and the built binary on PATH), its script saved where
// it says, its check output compared, and the PNG it makes read back.
#include "support/log_capture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Block {
    std::string info;  // the word after the opening fence ("sh", or empty)
    std::string text;  // without the fences and the list indentation
};

// The section of the README under `heading`, up to the next section.
std::string Section(const std::string& readme, const std::string& heading)
{
    std::size_t from = readme.find("\n" + heading + "\n");
    if (from == std::string::npos) return "";
    std::size_t to = readme.find("\n## ", from + 1);
    return readme.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::vector<Block> FencedBlocks(const std::string& section)
{
    std::vector<Block> blocks;
    std::istringstream in(section);
    std::string line;
    bool inside = false;
    std::size_t indent = 0;
    while (std::getline(in, line)) {
        std::size_t first = line.find_first_not_of(' ');
        bool fence = first != std::string::npos && line.compare(first, 3, "```") == 0;
        if (fence && !inside) {
            inside = true;
            indent = first;
            blocks.push_back({line.substr(first + 3), ""});
        } else if (fence) {
            inside = false;
        } else if (inside) {
            blocks.back().text += (line.size() > indent ? line.substr(indent) : std::string()) + "\n";
        }
    }
    return blocks;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* At(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

bool ReadPng(const fs::path& file, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    picture.width = int(image.width);
    picture.height = int(image.height);
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

struct Colour {
    int r, g, b;
};

// The bars of examples/pictures/stripes.tga (make_pictures.py): bottom half
// red, green, blue, yellow; top half cyan, magenta, white, grey.
const Colour kBottom[] = {{220, 30, 30}, {30, 200, 40}, {40, 60, 220}, {230, 210, 40}};
const Colour kTop[] = {{40, 200, 210}, {200, 40, 190}, {240, 240, 240}, {110, 110, 110}};

// The picture fills the 640 x 480 window behind the letterbox band (rows 60
// to 419), at `brightness`; the bars above and below stay black.
void ExpectStripes(const Picture& picture, double brightness)
{
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);
    for (int y : {30, 450}) {
        const std::uint8_t* p = picture.At(320, y);
        EXPECT_LE(p[0] + p[1] + p[2], 3) << "bar at row " << y;
    }
    for (int bar = 0; bar < 4; ++bar) {
        for (auto [y, colour] : {std::pair{150, kTop[bar]}, std::pair{330, kBottom[bar]}}) {
            const std::uint8_t* p = picture.At(80 + 160 * bar, y);
            SCOPED_TRACE("bar " + std::to_string(bar) + " at row " + std::to_string(y));
            EXPECT_NEAR(p[0], colour.r * brightness, 10);
            EXPECT_NEAR(p[1], colour.g * brightness, 10);
            EXPECT_NEAR(p[2], colour.b * brightness, 10);
        }
    }
}

TEST(FirstShow, TheReadmeWalkThroughMakesItsPicture)
{
    const std::string source = MIRAVELD_SOURCE_DIR;
    std::string section = Section(ReadFileText(source + "/README.md"), "## Write your first show");
    ASSERT_FALSE(section.empty()) << "README.md has no \"Write your first show\" section";
    ASSERT_NE(section.find("Save this as `myshow/script.txt`"), std::string::npos);

    TempDir work;
    fs::create_directory_symlink(source + "/examples", work.Path() / "examples");
    const std::string path = "export PATH='" + fs::path(MIRAVELD_BINARY).parent_path().string() + "':\"$PATH\"\n";

    int commands = 0;
    bool scriptSaved = false, checkCompared = false;
    RunResult last;
    for (const Block& block : FencedBlocks(section)) {
        SCOPED_TRACE(block.text);
        if (block.info == "sh") {
            last = RunCommand(path + "set -e\n" + block.text, work.Path().string());
            ASSERT_EQ(last.exitCode, 0) << last.err;
            ++commands;
        } else if (block.text.find("\n.init\n") != std::string::npos) {
            work.Write("myshow/script.txt", block.text);
            scriptSaved = true;
        } else if (block.text.rfind("calls ", 0) == 0) {
            EXPECT_EQ(last.out, block.text) << "what `check` printed";
            checkCompared = true;
        }
    }
    EXPECT_EQ(commands, 3);
    EXPECT_TRUE(scriptSaved);
    EXPECT_TRUE(checkCompared);

    Picture first;
    ASSERT_TRUE(ReadPng(work.Path() / "out" / "frame-00000.png", first));
    ExpectStripes(first, 1.0);

    // The fade the script promises: at 3.48 s the picture is at 52 %.
    RunResult fade = RunMiraveld("--headless --frames 87-87 --png-dir out myshow", work.Path().string());
    ASSERT_EQ(fade.exitCode, 0) << fade.err;
    Picture faded;
    ASSERT_TRUE(ReadPng(work.Path() / "out" / "frame-00087.png", faded));
    ExpectStripes(faded, 0.52);
}

}  // namespace
