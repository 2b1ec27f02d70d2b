// The texture table: look-up by exact name, creation through the image
// readers, and the uploads that hand images to OpenGL.
#include "media/textures.h"

#include "datalib/datalib.h"
#include "gl/gl.h"
#include "media/image_readers.h"
#include "script/show.h"
#include "common/log.h"
#include "common/warnings.h"

#include <algorithm>
#include <cstring>

int FindTexture(TextureTable& textures, std::string_view name)
{
    for (int i = 0; i < textures.count; ++i)
        if (textures.items[i]->name == name) return i;
    return -1;
}

namespace {

bool EndsWithLetters(std::string_view name, const char* letters)
{
    if (name.size() < 3) return false;
    for (std::size_t i = 0; i < 3; ++i) {
        char c = name[name.size() - 3 + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        if (c != letters[i]) return false;
    }
    return true;
}

// Reads the entry's image with the reader its name asks for.
void ReadTextureFile(TextureEntry& entry)
{
    const std::string_view name = entry.name;
    if (EndsWithLetters(name, "tga")) {
        LoadTgaTexture(entry, name);
    } else if (EndsWithLetters(name, "jpg")) {
        LoadJpegTexture(entry, name);
    } else if (EndsWithLetters(name, "bmp")) {
        // Bitmaps are only looked for on disk; there is no reader for them.
        ResolveLooseName(name);
        WarnData(name, "BMP pictures are not read (only .tga and .jpg)");
    } else {
        Log() << "Nemozem najst texturu " << name << "\n";
        WarnData(name, "no reader for this kind of picture (only .tga and .jpg)");
    }
}

// The power of two that the mip-map builder would scale a side to: the
// nearest one on a log scale (3 -> 4, 5 -> 4, 6 -> 8).
int NearestPowerOfTwo(int value)
{
    int power = 1;
    while (value > 3) {
        value >>= 1;
        power <<= 1;
    }
    return value == 3 ? power * 4 : power * value;
}

// Area-weighted resampling: every output pixel is the mean of the source
// pixels it covers, weighted by how much of each it covers.
std::vector<std::uint8_t> ResampleImage(const std::uint8_t* in, int inWidth, int inHeight, int channels,
                                        int outWidth, int outHeight)
{
    struct Tap {
        int index;
        float weight;
    };
    auto taps = [](int inLength, int outLength) {
        std::vector<std::vector<Tap>> result(outLength);
        const double scale = double(inLength) / outLength;
        for (int o = 0; o < outLength; ++o) {
            const double low = o * scale, high = (o + 1) * scale;
            for (int i = int(low); i < inLength && i < high; ++i) {
                double overlap = std::min<double>(high, i + 1) - std::max<double>(low, i);
                if (overlap > 0) result[o].push_back({i, float(overlap / scale)});
            }
        }
        return result;
    };
    const auto across = taps(inWidth, outWidth);
    const auto down = taps(inHeight, outHeight);
    std::vector<std::uint8_t> out(std::size_t(outWidth) * outHeight * channels);
    std::vector<float> row(std::size_t(inWidth) * channels);
    for (int y = 0; y < outHeight; ++y) {
        // The source rows this output row covers, blended into one.
        std::fill(row.begin(), row.end(), 0.0f);
        for (const Tap& tap : down[y]) {
            const std::uint8_t* source = in + std::size_t(tap.index) * inWidth * channels;
            for (std::size_t i = 0; i < row.size(); ++i) row[i] += tap.weight * source[i];
        }
        std::uint8_t* target = out.data() + std::size_t(y) * outWidth * channels;
        for (int x = 0; x < outWidth; ++x)
            for (int c = 0; c < channels; ++c) {
                float sum = 0.0f;
                for (const Tap& tap : across[x]) sum += tap.weight * row[std::size_t(tap.index) * channels + c];
                target[x * channels + c] = static_cast<std::uint8_t>(std::clamp(sum + 0.5f, 0.0f, 255.0f));
            }
    }
    return out;
}

}  // namespace

int AcquireTexture(TextureTable& textures, std::string_view name)
{
    int index = FindTexture(textures, name);
    if (index >= 0) return index;
    if (textures.count >= kMaxTextures) {
        Log() << "Texture table full (" << kMaxTextures << " entries), cannot add " << name << "\n";
        return -1;
    }
    auto entry = std::make_unique<TextureEntry>();
    entry->name = std::string(name);
    ReadTextureFile(*entry);
    index = textures.count++;
    textures.items[index] = std::move(entry);
    return index;
}

TextureEntry* TextureAt(TextureTable& textures, int index)
{
    if (index < 0 || index >= textures.count) return nullptr;
    return textures.items[index].get();
}

bool BindTextureIndex(TextureTable& textures, int index)
{
    const TextureEntry* entry = TextureAt(textures, index);
    if (!entry) return false;
    gl::BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(entry->glName));
    return true;
}

void UploadTextureImage(TextureEntry& entry, unsigned int glTextureName)
{
    entry.glName = static_cast<std::int32_t>(glTextureName);
    Log() << "Binding...";
    gl::BindTexture(GL_TEXTURE_2D, glTextureName);
    Log() << "Setting pars...";
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    Log() << "Mipmapbild...";
    if (!entry.pixels.empty()) {
        const int channels = entry.format == kTextureRgba ? 4 : 3;
        const GLenum layout = entry.format == kTextureRgba ? GL_RGBA : GL_RGB;
        int width = entry.width, height = entry.height;
        // Sides that are not powers of two are scaled here rather than by the
        // mip-map builder: GLU's scaler leaves the last row black whenever
        // the height keeps an integer ratio while the width changes.
        const int powerWidth = NearestPowerOfTwo(width), powerHeight = NearestPowerOfTwo(height);
        if (powerWidth != width || powerHeight != height) {
            entry.pixels = ResampleImage(entry.pixels.data(), width, height, channels, powerWidth, powerHeight);
            width = powerWidth;
            height = powerHeight;
        }
        // Rows are packed without padding; GL's default assumes rows padded
        // to four bytes, which would skew (and over-read) RGB images whose
        // width is not a multiple of four.
        GLint alignment = 4;
        gl::GetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::Build2DMipmaps(GL_TEXTURE_2D, channels, width, height, layout, GL_UNSIGNED_BYTE, entry.pixels.data());
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
    entry.pixels = std::vector<std::uint8_t>();
}

namespace {

// Uploads need a current GL context: without one GLU's mip-map builder
// dereferences the null version string. Entries stay pending until a
// window exists.
bool HaveGLContext(const char* caller)
{
    if (gl::GetString(GL_VERSION)) return true;
    Log() << caller << " : no GL context yet, nothing uploaded\n";
    return false;
}

}  // namespace

bool UploadTextureAt(TextureTable& textures, int index)
{
    TextureEntry* entry = TextureAt(textures, index);
    if (!entry || !HaveGLContext("TextureUpload")) return false;
    Log() << "GenTexIndex...";
    GLuint name = 0;
    gl::GenTextures(1, &name);
    Log() << "Uploading " << name << "...";
    UploadTextureImage(*entry, name);
    return true;
}

void UploadPendingTextures(TextureTable& textures)
{
    bool pending = false;
    for (int i = 0; i < textures.count && !pending; ++i) pending = textures.items[i]->glName == -1;
    if (!pending || !HaveGLContext("TexturesUpload")) return;
    for (int i = 0; i < textures.count; ++i) {
        TextureEntry& entry = *textures.items[i];
        if (entry.glName != -1) continue;
        Log() << entry.name << "\n";
        GLuint name = 0;
        gl::GenTextures(1, &name);
        Log() << "\n" << i << "Index Tetury " << name << "\n";
        UploadTextureImage(entry, name);
    }
}

void* ProcTextureLoad(ProcContext& ctx, ParamBlock* params)
{
    const char* text = TextParam(params, 0);
    int index = AcquireTexture(*ctx.show.textures, std::string_view(text, strnlen(text, 128)));
    Log() << index << "\n";
    return NewIntCell(ctx.show.script, index);
}

void* ProcTextureUpload(ProcContext& ctx, ParamBlock* params)
{
    const std::int32_t index = IntParam(params, 0);
    Log() << "Pred\n" << index;
    const TextureEntry* entry = TextureAt(*ctx.show.textures, index);
    // Uploading twice would replace the picture by an empty texture: the
    // pixels went with the first upload.
    if (!entry) {
        Log() << "\nTextureUpload : no texture " << index << "\n";
        return nullptr;
    }
    if (entry->glName != -1) {
        Log() << "\nTextureUpload : texture " << index << " is already uploaded\n";
        return nullptr;
    }
    Log() << index << "\n";
    if (!UploadTextureAt(*ctx.show.textures, index)) return nullptr;
    Log() << "DONE" << "\nPo\n";
    return nullptr;
}

void* ProcTexturesUpload(ProcContext& ctx, ParamBlock*)
{
    UploadPendingTextures(*ctx.show.textures);
    return nullptr;
}
