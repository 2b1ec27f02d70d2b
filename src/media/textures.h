// The texture table: every image the show draws with (material textures,
// lightmaps, pictures of planes, layers and particles) is one entry of the
// global table and is known everywhere by its index. Images are read from the
// data library into memory by AcquireTexture and handed to OpenGL later, once
// a GL context exists, by one of the upload functions; the upload releases
// the pixels. Entries are never removed, reloaded or deleted from OpenGL.
//
// Readers are chosen by the last three letters of a name, in any case:
// "tga" = uncompressed 24- or 32-bit true-colour TGA, "jpg" = JPEG. A name
// ending in "bmp" or in anything else gets an entry without an image.
#pragma once

#include "script/procedures.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TextureFormat : std::uint8_t {
    kTextureRgb = 0,   // 3 bytes per pixel
    kTextureRgba = 1,  // 4 bytes per pixel
};

struct TextureEntry {
    std::string name;  // the name it was asked for by: the key of look-ups
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t format = kTextureRgb;
    // Rows from the bottom row of the picture to the top one, left to right,
    // R G B (A) bytes without gaps. Empty when the entry has no image (its
    // file failed to read) and after the upload.
    std::vector<std::uint8_t> pixels;
    std::uint8_t bytesPerPixel = 0;  // set by the TGA reader
    std::int32_t glName = -1;        // the OpenGL texture name; -1 until uploaded
};

constexpr int kMaxTextures = 1001;

struct TextureTable {
    std::int32_t count = 0;
    std::array<std::unique_ptr<TextureEntry>, kMaxTextures> items;
};

// Index of the first entry whose name equals `name` byte for byte, or -1.
int FindTexture(TextureTable& textures, std::string_view name);

// Index of the entry named `name`, creating it (and reading its file) when
// there is none. A file that fails to read still gets its entry, without an
// image, and is never tried again. Returns -1 (with a log line) only when the
// table already holds kMaxTextures entries.
int AcquireTexture(TextureTable& textures, std::string_view name);

// The entry at `index`, or null for an index outside the table.
TextureEntry* TextureAt(TextureTable& textures, int index);

// Binds the entry's texture name to GL_TEXTURE_2D. Returns false, binding
// nothing, for an index outside the table.
bool BindTextureIndex(TextureTable& textures, int index);

// Needs a current GL context. Gives `entry` the texture name `glTextureName`
// and defines its mip-mapped image (none for an entry without an image),
// then releases the pixels.
void UploadTextureImage(TextureEntry& entry, unsigned int glTextureName);

// Uploads entry `index` under a newly generated texture name, whether or not
// it was uploaded before. False (uploading nothing, with a log line when
// no GL context is current) for an index outside the table or without a
// context, else true.
[[nodiscard]] bool UploadTextureAt(TextureTable& textures, int index);

// Uploads, in index order, every entry that has not been uploaded yet. Does
// nothing (with a log line) while no GL context is current: the entries stay
// pending for a later call.
void UploadPendingTextures(TextureTable& textures);

// Script procedures.
void* ProcTextureLoad(ProcContext& ctx, ParamBlock* params);     // (name) -> new int cell holding the index
void* ProcTextureUpload(ProcContext& ctx, ParamBlock* params);   // (index)
void* ProcTexturesUpload(ProcContext& ctx, ParamBlock* params);  // ()
