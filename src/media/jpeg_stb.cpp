// DecodeJpegStb (media/jpeg_stb.h): stb_image, compiled here and only here
// for JPEG alone, decoding from memory.
//
// The file's markers are walked first (WalkJpegMarkers), for three reasons.
// stb_image refuses a file cut short outright, where libjpeg reads as far as
// it goes: the walk finds where the file's last whole part ends, and stb_image
// is given that much with an end-of-image marker made up after it, as
// libjpeg's own file source makes one up. It names the frame's sides and
// components, for the libjpeg reader's refusals in its words. And it checks
// every Huffman table's counts, which stb_image 2.27 trusts: counts that add up
// to more than 256 codes make it write past its tables.
#include "media/jpeg_stb.h"

#include "common/byte_reader.h"
#include "media/jpeg_common.h"
#include "media/textures.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Only the JPEG decoder, from memory, its functions local to this file, and
// the same limit as the libjpeg reader's, which stb_image checks in the frame
// header before it allocates anything.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS kMaxJpegSide
// Its memory starts zeroed: stb_image 2.27 ends a scan at the first restart
// interval not followed by a restart marker (in a file cut short, say) and
// leaves the rest of the picture unwritten, which would show whatever the
// heap held before.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(pointer, size) std::realloc(pointer, size)
#define STBI_FREE(pointer) std::free(pointer)
#include <stb_image.h>

namespace {

// libjpeg's own texts for these cases (jerror.h), so that a show's warnings
// read the same in both builds.
constexpr const char* kEmptyInput = "Empty input file";
constexpr const char* kPrematureEnd = "Premature end of JPEG file";
constexpr const char* kNoColourConversion = "Unsupported color conversion request";
constexpr const char* kNoImage = "JPEG datastream contains no image";
constexpr const char* kBadHuffmanTable = "Bogus Huffman table definition";

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kDefineHuffmanTables = 0xC4;
constexpr std::uint8_t kStartOfScan = 0xDA;
// A Huffman table codes at most 256 symbols; stb_image's arrays hold that many.
constexpr int kMaxHuffmanCodes = 256;
constexpr int kRgbChannels = 3;
// CMYK and YCCK pictures: stb_image converts them, libjpeg does not.
constexpr int kCmykComponents = 4;

// Markers that stand alone, without a length: a stuffed FF byte (00) in
// entropy-coded data, TEM (01), the restart markers RST0..RST7 (D0..D7) and
// the start of image (D8).
bool IsStandaloneMarker(std::uint8_t marker)
{
    return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= kStartOfImage);
}

// SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share their range.
bool IsFrameHeader(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != kDefineHuffmanTables && marker != 0xC8 && marker != 0xCC;
}

std::uint16_t ReadBigEndian16(ByteReader& in)
{
    const std::uint8_t high = in.Read<std::uint8_t>();
    return static_cast<std::uint16_t>(high << 8 | in.Read<std::uint8_t>());
}

// True when each table of a DHT segment holds at most 256 codes and all fit
// in the segment, as libjpeg requires.
bool HuffmanTablesFit(ByteReader segment)
{
    while (!segment.AtEnd()) {
        segment.Skip(1);  // class and number
        int codes = 0;
        for (int length = 1; length <= 16; ++length) codes += segment.Read<std::uint8_t>();
        if (segment.failed || codes > kMaxHuffmanCodes || !segment.Skip(static_cast<std::size_t>(codes))) return false;
    }
    return true;
}

// What a walk over a file's markers finds, decoding nothing.
struct JpegMarkerWalk {
    bool frameFound = false;  // the first frame header was read whole
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int components = 0;
    bool scanFound = false;         // a whole start-of-scan header was read
    bool badHuffmanTable = false;   // the walk stopped at it
    bool cutShort = false;          // the bytes end before the end-of-image marker
    std::size_t wholeSize = 0;      // when cut short: the bytes before a segment cut in two
};

// Walks from the marker after the start of image to the end of image,
// skipping each segment by its length and, as libjpeg does, any byte between
// segments: entropy-coded data holds no FF but before 00 or a restart marker.
// A segment too short to hold its own length ends the walk, the decoder to
// judge the file.
JpegMarkerWalk WalkJpegMarkers(std::span<const std::uint8_t> file)
{
    JpegMarkerWalk walk;
    walk.wholeSize = file.size();
    ByteReader in(file);
    in.Skip(2);
    while (true) {
        const std::size_t markerAt = in.position;
        if (in.Read<std::uint8_t>() != kMarkerPrefix) {
            if (in.failed) break;
            continue;
        }
        std::uint8_t marker = in.Read<std::uint8_t>();
        while (marker == kMarkerPrefix) marker = in.Read<std::uint8_t>();  // fill bytes
        if (in.failed) break;
        if (marker == kEndOfImage) return walk;
        if (IsStandaloneMarker(marker)) continue;
        const std::uint16_t length = ReadBigEndian16(in);
        if (!in.failed && length < 2) return walk;
        ByteReader segment(in.Take(in.failed ? 0 : length - 2u));
        if (in.failed) {
            walk.wholeSize = markerAt;
            break;
        }
        if (marker == kDefineHuffmanTables && !HuffmanTablesFit(segment)) {
            walk.badHuffmanTable = true;
            return walk;
        }
        if (marker == kStartOfScan) walk.scanFound = true;
        if (!walk.frameFound && IsFrameHeader(marker)) {
            segment.Skip(1);  // sample precision
            walk.height = ReadBigEndian16(segment);
            walk.width = ReadBigEndian16(segment);
            walk.components = segment.Read<std::uint8_t>();
            walk.frameFound = !segment.failed;
        }
    }
    walk.cutShort = true;
    return walk;
}

bool Refuse(TextureEntry& entry, JpegStbReport& report, std::string reason)
{
    ClearJpegImage(entry);
    report.reason = std::move(reason);
    return false;
}

// stb_image keeps the reason of its last failure, and not every failure sets
// one: the reason is forgotten before each call (stb_image is compiled in
// this file, its variable too), lest an earlier file's be given.
void ForgetStbFailure()
{
    stbi__g_failure_reason = nullptr;
}

std::string StbReason()
{
    const char* reason = stbi_failure_reason();
    return std::string("corrupt or unsupported JPEG (stb_image: ") + (reason ? reason : "no reason given") + ")";
}

// The picture's sides by stb_image's own reading of the header alone, before
// anything is decoded. Where that fails stb_image says no more than "unknown
// image type"; its decoding fails in the very same header reading, before
// it allocates a picture, and says why, so the reason is taken from there.
bool ReadStbHeader(std::span<const std::uint8_t> file, int& width, int& height, std::string& reason)
{
    const int size = static_cast<int>(file.size());
    int channels = 0;
    if (stbi_info_from_memory(file.data(), size, &width, &height, &channels)) return true;
    int unusedWidth = 0, unusedHeight = 0;
    ForgetStbFailure();
    stbi_image_free(stbi_load_from_memory(file.data(), size, &unusedWidth, &unusedHeight, &channels, kRgbChannels));
    reason = StbReason();
    return false;
}

struct StbImageFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

bool DecodeJpegStb(std::span<const std::uint8_t> file, TextureEntry& entry, JpegStbReport& report)
{
    report = {};
    if (file.empty()) return Refuse(entry, report, kEmptyInput);
    // stb_image counts bytes in an int; two are kept for a made-up end.
    if (file.size() > static_cast<std::size_t>(INT_MAX) - 2)
        return Refuse(entry, report, "file of " + std::to_string(file.size()) + " bytes is too large to decode");
    if (file.size() < 2 || file[0] != kMarkerPrefix || file[1] != kStartOfImage) {
        // As libjpeg words it. A one-byte file is cut short too: libjpeg
        // warns of that first and then reads the FF of the end its file
        // source makes up as the second byte.
        if (file.size() == 1) report.warning = kPrematureEnd;
        char text[64];
        std::snprintf(text, sizeof text, "Not a JPEG file: starts with 0x%02x 0x%02x", file[0],
                      file.size() > 1 ? file[1] : kMarkerPrefix);
        return Refuse(entry, report, text);
    }

    // In the order libjpeg meets them: the headers up to the first scan,
    // the frame's sides, its colour conversion, then the scans.
    const JpegMarkerWalk walk = WalkJpegMarkers(file);
    if (walk.cutShort && !walk.scanFound) {
        report.warning = kPrematureEnd;
        return Refuse(entry, report, kNoImage);
    }
    if (walk.badHuffmanTable) return Refuse(entry, report, kBadHuffmanTable);
    if (walk.frameFound && !JpegSidesAllowed(walk.width, walk.height))
        return Refuse(entry, report, JpegTooLargeReason(walk.width, walk.height));
    if (walk.frameFound && walk.components == kCmykComponents) return Refuse(entry, report, kNoColourConversion);
    std::vector<std::uint8_t> ended;
    if (walk.cutShort) {
        report.warning = kPrematureEnd;
        ended.reserve(walk.wholeSize + 2);
        ended.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(walk.wholeSize));
        ended.push_back(kMarkerPrefix);
        ended.push_back(kEndOfImage);
        file = ended;
    }

    int width = 0, height = 0;
    std::string reason;
    if (!ReadStbHeader(file, width, height, reason)) return Refuse(entry, report, std::move(reason));
    const auto sideX = static_cast<std::uint32_t>(width), sideY = static_cast<std::uint32_t>(height);
    if (!JpegSidesAllowed(sideX, sideY)) return Refuse(entry, report, JpegTooLargeReason(sideX, sideY));
    int channels = 0;
    ForgetStbFailure();
    std::unique_ptr<stbi_uc, StbImageFree> pixels(
        stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, kRgbChannels));
    if (!pixels) return Refuse(entry, report, StbReason());

    entry.width = width;
    entry.height = height;
    entry.format = kTextureRgb;
    entry.pixels.assign(pixels.get(), pixels.get() + std::size_t(width) * std::size_t(height) * kRgbChannels);
    PutJpegRowsBottomFirst(entry);
    return true;
}
