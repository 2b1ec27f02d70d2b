// The browser build's JPEG decoder: stb_image (Debian's libstb-dev), as
// there is no libjpeg there. It takes and refuses the files the libjpeg
// reader of the native build (jpeg_reader.cpp) does, with the same texts
// where libjpeg's are its own (an empty file, one that is not a JPEG, one cut
// short, a CMYK picture) and stb_image's reason where libjpeg would give its
// message. Its pixels may differ from libjpeg's by a few levels (the README
// says how much): the two round and upsample differently.
//
// The browser's LoadJpegTexture (jpeg_reader_stb.cpp) reads the file and
// calls this; the native build links only this, into its tests and fuzz
// target, beside the libjpeg reader.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct TextureEntry;

// What DecodeJpegStb says about a file besides its pixels: the texts that
// LoadJpegTexture reports (media/jpeg_common.h), the warning first.
struct JpegStbReport {
    // A defect the file was read despite, or empty: "Premature end of JPEG
    // file" for one cut short, whose missing part is filled in as libjpeg
    // fills it in, from a made-up end-of-image marker.
    std::string warning;
    // Why the file was refused, when DecodeJpegStb is false.
    std::string reason;
};

// Decodes a whole JPEG file, colour or greyscale, into `entry` as RGB rows
// from the bottom one up, as the texture table keeps them. False, with the
// entry left without an image and the report's reason, for an empty file, one
// that is not a JPEG, a picture with a side over kMaxJpegSide (refused from
// its header, before anything is decoded), a CMYK one, one too large for
// stb_image's int sizes, and whatever stb_image cannot decode.
bool DecodeJpegStb(std::span<const std::uint8_t> file, TextureEntry& entry, JpegStbReport& report);
