// Textures and pixels on the es backend: what each texture holds (so that an
// incomplete one disables its unit as on desktop GL), the pixel-store
// state, GLU's mip-map builder, and the read-back from the buffer drawn.
#include "gl/es_state.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace gl::es {

namespace {

// These are the four filters that read levels beyond 0. With one of them set, UnitComplete needs
// the whole mip-map chain.
bool IsMipmapFilter(GLenum filter)
{
    return filter == GL_NEAREST_MIPMAP_NEAREST || filter == GL_LINEAR_MIPMAP_NEAREST ||
           filter == GL_NEAREST_MIPMAP_LINEAR || filter == GL_LINEAR_MIPMAP_LINEAR;
}

// The base format an internal format names: GL_RGB, GL_RGBA or 0.
GLenum BaseFormat(GLint internal)
{
    switch (internal) {
    // The bare component counts 3 and 4 are accepted as internal formats.
    case 3:
    case GL_RGB:
    case GL_RGB8:
        return GL_RGB;
    case 4:
    case GL_RGBA:
    case GL_RGBA8:
        return GL_RGBA;
    default:
        // Callers refuse any internal format that maps to 0 here.
        return 0;
    }
}

GLuint BoundTexture()
{
    const TextureGroup& t = gState.server.texture;
    // This is the binding on the active unit. It is 0 when nothing is bound there, and records are
    // then kept under name 0.
    return t.units[t.active].binding;
}

void NoteLevel(GLint level, GLsizei w, GLsizei h, GLenum format)
{
    // The level arrays hold 16 entries, so other levels are not recorded.
    if (level < 0 || level >= 16) return;
    // operator[] makes the record when the name has none.
    TextureInfo& info = gState.textures[BoundTexture()];
    info.width[level] = w;
    info.height[level] = h;
    info.format[level] = format;
}

// The bytes of a `w` x `h` image of `channels` bytes per pixel, rows laid
// out as the unpack state says, packed tightly.
std::vector<std::uint8_t> Unpacked(const void* data, GLsizei w, GLsizei h, int channels)
{
    const PixelStore& u = gState.client.unpack;
    const std::size_t rowPixels = static_cast<std::size_t>(u.rowLength > 0 ? u.rowLength : w);
    const std::size_t alignment = static_cast<std::size_t>(u.alignment);
    // Rows are rounded up to the alignment. Width 5 of RGB with alignment 4 gives 15 bytes rounded
    // to 16. A nonzero row length changes only the stride, never the bytes copied.
    const std::size_t rowBytes = (rowPixels * static_cast<std::size_t>(channels) + alignment - 1) / alignment * alignment;
    // skipRows and skipPixels move the start. skipPixels counts pixels, so it advances by channels
    // bytes each.
    const auto* source = static_cast<const std::uint8_t*>(data) + static_cast<std::size_t>(u.skipRows) * rowBytes +
                         static_cast<std::size_t>(u.skipPixels) * static_cast<std::size_t>(channels);
    const std::size_t packedRow = static_cast<std::size_t>(w) * static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> out(packedRow * static_cast<std::size_t>(h));
    for (GLsizei y = 0; y < h; ++y)
        std::memcpy(&out[static_cast<std::size_t>(y) * packedRow], source + static_cast<std::size_t>(y) * rowBytes,
                    packedRow);
    return out;
}

// GLU's size for a side that is not a power of two: the nearest power,
// a side of 1.5 times a power rounding up.
GLsizei NearestPower(GLsizei side)
{
    // This finds the largest power of two at or below the side, then rounds up at 1.5 times it.
    // For 48: power 32, and 96 >= 96 gives 64. For 40: 80 < 96 gives 32. For 64: it stays 64.
    GLsizei power = 1;
    while (power * 2 <= side) power *= 2;
    return side * 2 >= power * 3 ? power * 2 : power;
}

// An area-weighted box filter from one size to another (GLU's image
// scaler): each output pixel averages the input it covers.
std::vector<std::uint8_t> ScaleImage(const std::vector<std::uint8_t>& in, int w, int h, int channels, int outW, int outH)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(outW) * outH * channels);
    // Each output pixel covers a span of step input pixels on each axis. Shrinking 3 to 2 gives
    // 1.5.
    const double stepX = static_cast<double>(w) / outW, stepY = static_cast<double>(h) / outH;
    for (int oy = 0; oy < outH; ++oy) {
        const double y0 = oy * stepY, y1 = y0 + stepY;
        for (int ox = 0; ox < outW; ++ox) {
            const double x0 = ox * stepX, x1 = x0 + stepX;
            double totals[4] = {}, area = 0;
            for (int iy = static_cast<int>(std::floor(y0)); iy < y1 && iy < h; ++iy) {
                // This is the overlap of input row iy with the span. For the 3-to-2 example,
                // output 0 covers [0, 1.5): pixel 0 weighs 1 and pixel 1 weighs 0.5.
                const double fy = std::min<double>(iy + 1, y1) - std::max<double>(iy, y0);
                for (int ix = static_cast<int>(std::floor(x0)); ix < x1 && ix < w; ++ix) {
                    const double f = fy * (std::min<double>(ix + 1, x1) - std::max<double>(ix, x0));
                    area += f;
                    for (int c = 0; c < channels; ++c)
                        totals[c] += f * in[(static_cast<std::size_t>(iy) * w + ix) * channels + c];
                }
            }
            for (int c = 0; c < channels; ++c)
                out[(static_cast<std::size_t>(oy) * outW + ox) * channels + c] =
                    static_cast<std::uint8_t>(totals[c] / area + 0.5);
        }
    }
    return out;
}

// The next mip-map level: each pixel the rounded mean of the 2 x 2 (or
// 2 x 1 once a side is 1) pixels under it.
std::vector<std::uint8_t> HalveImage(const std::vector<std::uint8_t>& in, int w, int h, int channels)
{
    const int outW = std::max(w / 2, 1), outH = std::max(h / 2, 1);
    // A side already at 1 is not stepped along. For a 4 x 1 image, dx is 1 and dy is 0, so each
    // output pixel averages 2 inputs.
    const int dx = w > 1 ? 1 : 0, dy = h > 1 ? 1 : 0;
    const int count = (dx + 1) * (dy + 1);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(outW) * outH * channels);
    auto at = [&](int x, int y, int c) { return in[(static_cast<std::size_t>(y) * w + x) * channels + c]; };
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x)
            for (int c = 0; c < channels; ++c) {
                const int sx = x * (dx + 1), sy = y * (dy + 1);
                const int sum = at(sx, sy, c) + at(sx + dx, sy, c) + (dy ? at(sx, sy + dy, c) + at(sx + dx, sy + dy, c) : 0);
                out[(static_cast<std::size_t>(y) * outW + x) * channels + c] =
                    static_cast<std::uint8_t>((sum + count / 2) / count);
            }
    return out;
}

// The pixels converted between RGB and RGBA (alpha 255 where added).
std::vector<std::uint8_t> Converted(const std::vector<std::uint8_t>& in, int from, int to)
{
    // Equal channel counts return a copy unchanged.
    if (from == to) return in;
    const std::size_t pixels = in.size() / static_cast<std::size_t>(from);
    // The buffer starts at 255, so RGB to RGBA gets opaque alpha. RGBA to RGB copies only the
    // first three bytes, which drops alpha.
    std::vector<std::uint8_t> out(pixels * static_cast<std::size_t>(to), 255);
    for (std::size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) out[i * to + c] = in[i * from + c];
    return out;
}

// Uploads of tightly packed rows: ES's unpack state is set for them and
// given back afterwards.
void UploadPacked(GLint level, GLenum format, int w, int h, const std::vector<std::uint8_t>& pixels)
{
    // These values match the tightly packed rows callers build.
    gES.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gES.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gES.PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    gES.PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    gES.TexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(format), w, h, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    ApplyUnpackStore();
    // Every upload made here is recorded, so UnitComplete and the level queries see it.
    NoteLevel(level, w, h, format);
}

bool CheckTarget(GLenum target, const char* call)
{
    if (target == GL_TEXTURE_2D) return true;
    // Only GL_TEXTURE_2D is emulated. The refusal names the call.
    Refuse((std::string(call) + " of a target other than GL_TEXTURE_2D").c_str());
    return false;
}

}  // namespace

bool UnitComplete(int unit)
{
    const TextureUnit& u = gState.server.texture.units[unit];
    // A unit is complete only when enabled, bound to a texture with a record, and given a defined
    // level 0.
    if (!u.enabled || u.binding == 0) return false;
    const auto found = gState.textures.find(u.binding);
    if (found == gState.textures.end()) return false;
    const TextureInfo& t = found->second;
    if (t.width[0] <= 0 || t.height[0] <= 0 || t.format[0] == 0) return false;
    // Without a mip-map min filter, level 0 alone is enough.
    if (!IsMipmapFilter(t.minFilter)) return true;
    for (int level = 1; level < 16; ++level) {
        const GLint w = std::max(t.width[0] >> level, 1), h = std::max(t.height[0] >> level, 1);
        // Each level must be the base halved level times, clamped at 1, with level 0's format. A
        // base of 8 x 2 needs 4 x 1, then 2 x 1, then 1 x 1.
        if (t.width[level] != w || t.height[level] != h || t.format[level] != t.format[0]) return false;
        if (w == 1 && h == 1) return true;
    }
    // A chain that has not reached 1 x 1 within the 16 recorded levels leaves the unit incomplete.
    return false;
}

bool TextureHasAlpha(GLuint name)
{
    const auto found = gState.textures.find(name);
    // Only level 0's format decides. Unknown names answer false.
    return found != gState.textures.end() && found->second.format[0] == GL_RGBA;
}

void ApplyUnpackStore()
{
    const PixelStore& u = gState.client.unpack;
    // This pushes the client unpack state to ES. It runs after each tightly packed upload and
    // after glPixelStorei.
    gES.PixelStorei(GL_UNPACK_ALIGNMENT, u.alignment);
    gES.PixelStorei(GL_UNPACK_ROW_LENGTH, u.rowLength);
    gES.PixelStorei(GL_UNPACK_SKIP_ROWS, u.skipRows);
    gES.PixelStorei(GL_UNPACK_SKIP_PIXELS, u.skipPixels);
}

void GenTextures(GLsizei n, GLuint* names)
{
    if (!Server("glGenTextures")) return;
    // The names come from ES. No record exists until a bind or a filter change makes one, so
    // glIsTexture answers false until then.
    gES.GenTextures(n, names);
}

void DeleteTextures(GLsizei n, const GLuint* names)
{
    if (!Server("glDeleteTextures")) return;
    for (GLsizei i = 0; i < n; ++i) {
        // Its record and level sizes go with it. A later bind of the same name starts from the
        // defaults.
        gState.textures.erase(names[i]);
        // A deleted texture leaves every unit it was bound to with 0.
        for (TextureUnit& unit : gState.server.texture.units)
            if (unit.binding == names[i]) unit.binding = 0;
    }
    gES.DeleteTextures(n, names);
}

void BindTexture(GLenum target, GLuint name)
{
    if (!Server("glBindTexture") || !CheckTarget(target, "glBindTexture")) return;
    gState.server.texture.units[gState.server.texture.active].binding = name;
    // try_emplace keeps an existing record. Name 0 gets none.
    if (name != 0) gState.textures.try_emplace(name);
    gES.BindTexture(target, name);
}

void TexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,
                GLenum type, const void* pixels)
{
    if (!Server("glTexImage2D") || !CheckTarget(target, "glTexImage2D")) return;
    const GLenum base = BaseFormat(internal);
    if (!base || (format != GL_RGB && format != GL_RGBA) || type != GL_UNSIGNED_BYTE || border != 0)
        return Refuse("glTexImage2D of other than RGB or RGBA bytes");
    // When no conversion is needed, or there are no pixels, ES reads the data under the
    // application's unpack state, which glPixelStorei already gave it.
    if (base == format || !pixels) {
        gES.TexImage2D(target, level, static_cast<GLint>(base), w, h, 0, base, type, pixels);
        NoteLevel(level, w, h, base);
        return;
    }
    // ES stores what it is given: the conversion desktop GL makes is made here.
    const int from = format == GL_RGBA ? 4 : 3, to = base == GL_RGBA ? 4 : 3;
    // Otherwise the rows are unpacked tight, converted to the stored channel count, and uploaded
    // tight.
    UploadPacked(level, base, w, h, Converted(Unpacked(pixels, w, h, from), from, to));
}

void TexParameteri(GLenum target, GLenum name, GLint value)
{
    if (!Server("glTexParameteri") || !CheckTarget(target, "glTexParameteri")) return;
    const bool wrap = name == GL_TEXTURE_WRAP_S || name == GL_TEXTURE_WRAP_T;
    // Only ES's wrap modes pass.
    if (wrap && value != GL_REPEAT && value != GL_CLAMP_TO_EDGE && value != GL_MIRRORED_REPEAT)
        return Refuse("glTexParameteri of a wrap mode ES lacks (GL_CLAMP)");
    if (!wrap && name != GL_TEXTURE_MIN_FILTER && name != GL_TEXTURE_MAG_FILTER)
        return Refuse("glTexParameteri of a parameter other than filters and wraps");
    // The filters are recorded because the min filter decides whether UnitComplete needs a mip-map
    // chain. Wraps go only to ES.
    if (name == GL_TEXTURE_MIN_FILTER) gState.textures[BoundTexture()].minFilter = static_cast<GLenum>(value);
    if (name == GL_TEXTURE_MAG_FILTER) gState.textures[BoundTexture()].magFilter = static_cast<GLenum>(value);
    gES.TexParameteri(target, name, value);
}

void TexEnvi(GLenum target, GLenum name, GLint value)
{
    if (!Server("glTexEnvi")) return;
    const auto mode = static_cast<GLenum>(value);
    if (target != GL_TEXTURE_ENV || name != GL_TEXTURE_ENV_MODE ||
        (mode != GL_MODULATE && mode != GL_REPLACE && mode != GL_DECAL && mode != GL_ADD))
        return Refuse("glTexEnvi other than GL_TEXTURE_ENV_MODE of MODULATE, REPLACE, DECAL or ADD");
    // The mode is kept on the active unit only. No ES call is made here.
    gState.server.texture.units[gState.server.texture.active].envMode = mode;
}

void CopyTexImage2D(GLenum target, GLint level, GLenum internal, GLint x, GLint y, GLsizei w, GLsizei h, GLint border)
{
    if (!Server("glCopyTexImage2D") || !CheckTarget(target, "glCopyTexImage2D")) return;
    const GLenum base = BaseFormat(static_cast<GLint>(internal));
    if (!base || border != 0) return Refuse("glCopyTexImage2D into other than RGB or RGBA");
    gES.CopyTexImage2D(target, level, internal, x, y, w, h, 0);
    // The new level is recorded with the base format of the internal format asked for.
    NoteLevel(level, w, h, base);
}

void CopyTexSubImage2D(GLenum target, GLint level, GLint dx, GLint dy, GLint x, GLint y, GLsizei w, GLsizei h)
{
    if (!Server("glCopyTexSubImage2D") || !CheckTarget(target, "glCopyTexSubImage2D")) return;
    // The level's size and format do not change, so no record is touched.
    gES.CopyTexSubImage2D(target, level, dx, dy, x, y, w, h);
}

// gluBuild2DMipmaps: the image rescaled to powers of two that the driver
// holds, then every level down to 1 x 1.
GLint Build2DMipmaps(GLenum target, GLint internal, GLsizei w, GLsizei h, GLenum format, GLenum type,
                     const void* data)
{
    // This answers GLU codes, with 0 on success, instead of raising GL errors.
    if (!Server("gluBuild2DMipmaps") || !CheckTarget(target, "gluBuild2DMipmaps")) return GLU_INVALID_ENUM;
    const GLenum base = BaseFormat(internal);
    if (!base || (format != GL_RGB && format != GL_RGBA) || type != GL_UNSIGNED_BYTE) {
        Refuse("gluBuild2DMipmaps of other than RGB or RGBA bytes");
        return GLU_INVALID_ENUM;
    }
    if (w < 1 || h < 1) return GLU_INVALID_VALUE;
    const int from = format == GL_RGBA ? 4 : 3, to = base == GL_RGBA ? 4 : 3;
    std::vector<std::uint8_t> image = Converted(Unpacked(data, w, h, from), from, to);
    GLint maxSize = 0;
    gES.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // For example, 100 x 60 becomes 128 x 64. 100 rounds up past 96, and 60 rounds up past 48.
    int levelW = NearestPower(w), levelH = NearestPower(h);
    // Both sides halve together until each fits the ES maximum, so the sides stay powers of two.
    while (levelW > maxSize || levelH > maxSize) {
        levelW = std::max(levelW / 2, 1);
        levelH = std::max(levelH / 2, 1);
    }
    // The image is rescaled only when the size changed.
    if (levelW != w || levelH != h) image = ScaleImage(image, w, h, to, levelW, levelH);
    // Each pass uploads a level and halves the image until 1 x 1. For 128 x 64 that gives levels 0
    // to 7, ending 2 x 1 and then 1 x 1, so UnitComplete sees a full chain.
    for (GLint level = 0;; ++level) {
        UploadPacked(level, base, levelW, levelH, image);
        if (levelW == 1 && levelH == 1) break;
        image = HalveImage(image, levelW, levelH, to);
        levelW = std::max(levelW / 2, 1);
        levelH = std::max(levelH / 2, 1);
    }
    return 0;
}

void PixelStorei(GLenum name, GLint value)
{
    // This changes client state only. It does not go through Server(), so it also acts while a
    // list compiles, and glBitmap reads the unpack state then.
    PixelStore& pack = gState.client.pack;
    PixelStore& unpack = gState.client.unpack;
    switch (name) {
    case GL_PACK_ALIGNMENT:
    case GL_UNPACK_ALIGNMENT:
        // Alignments other than 1, 2, 4 and 8 raise GL_INVALID_VALUE and change nothing.
        if (value != 1 && value != 2 && value != 4 && value != 8) return RaiseError(GL_INVALID_VALUE);
        (name == GL_PACK_ALIGNMENT ? pack : unpack).alignment = value;
        break;
    case GL_PACK_ROW_LENGTH:
        pack.rowLength = value;
        break;
    case GL_UNPACK_ROW_LENGTH:
        unpack.rowLength = value;
        break;
    case GL_PACK_SKIP_ROWS:
        pack.skipRows = value;
        break;
    case GL_UNPACK_SKIP_ROWS:
        unpack.skipRows = value;
        break;
    case GL_PACK_SKIP_PIXELS:
        pack.skipPixels = value;
        break;
    case GL_UNPACK_SKIP_PIXELS:
        unpack.skipPixels = value;
        break;
    case GL_UNPACK_LSB_FIRST:
        unpack.lsbFirst = value != 0;
        break;
    case GL_PACK_LSB_FIRST:
        pack.lsbFirst = value != 0;
        break;
    case GL_UNPACK_SWAP_BYTES:
    case GL_PACK_SWAP_BYTES:
        // Bytes have nothing to swap: only the engine's "off" is kept.
        if (value != 0) Refuse("glPixelStorei of swapped bytes");
        // This returns before ApplyUnpackStore, since no unpack value changed.
        return;
    default:
        return Refuse("glPixelStorei of a parameter outside the subset");
    }
    // ES unpacks texture uploads itself; packing is done here on read-back.
    ApplyUnpackStore();
}

void ReadBuffer(GLenum mode)
{
    if (!Server("glReadBuffer")) return;
    // Only the buffer being drawn can be read.
    if (mode != gState.drawBuffer) return Refuse("glReadBuffer of a buffer other than the one drawn");
    gState.server.readBuffer = mode;
    gES.ReadBuffer(mode);
}

// ES reads RGBA bytes; GL_RGB and the pack state are made from them here.
namespace {

// RGBA bytes of a w x h image handed out as `format` under the pack state.
void PackInto(const std::vector<std::uint8_t>& rgba, GLsizei w, GLsizei h, GLenum format, void* pixels)
{
    const PixelStore& p = gState.client.pack;
    const std::size_t channels = format == GL_RGBA ? 4 : 3;
    const std::size_t rowPixels = static_cast<std::size_t>(p.rowLength > 0 ? p.rowLength : w);
    const std::size_t alignment = static_cast<std::size_t>(p.alignment);
    // Rows use the pack stride. Width 5 of RGB with alignment 4 gives 16-byte rows, and byte 15 of
    // each row is left as it was.
    const std::size_t rowBytes = (rowPixels * channels + alignment - 1) / alignment * alignment;
    auto* out = static_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(p.skipRows) * rowBytes +
                static_cast<std::size_t>(p.skipPixels) * channels;
    for (GLsizei row = 0; row < h; ++row)
        for (GLsizei col = 0; col < w; ++col)
            std::memcpy(out + static_cast<std::size_t>(row) * rowBytes + static_cast<std::size_t>(col) * channels,
                        &rgba[(static_cast<std::size_t>(row) * w + col) * 4], channels);
}

const TextureInfo* BoundInfo()
{
    const auto found = gState.textures.find(BoundTexture());
    // This is nullptr when the bound name has no record. The queries below fall back to a default
    // record.
    return found == gState.textures.end() ? nullptr : &found->second;
}

}  // namespace

void ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels)
{
    if (!Server("glReadPixels")) return;
    if ((format != GL_RGB && format != GL_RGBA) || type != GL_UNSIGNED_BYTE)
        return Refuse("glReadPixels of other than RGB or RGBA bytes");
    // A negative size raises GL_INVALID_VALUE before any read. A size of 0 reads nothing.
    if (w < 0 || h < 0) return RaiseError(GL_INVALID_VALUE);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // ES's pack alignment of 4 with RGBA rows of 4 * w bytes keeps `rgba` tightly packed for
    // PackInto.
    gES.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gES.ReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    PackInto(rgba, w, h, format, pixels);
}

GLboolean IsTexture(GLuint name)
{
    if (!Server("glIsTexture")) return GL_FALSE;
    // Name 0 is never a texture, even when a record exists under it.
    return name != 0 && gState.textures.contains(name) ? GL_TRUE : GL_FALSE;
}

void GetTexEnviv(GLenum target, GLenum name, GLint* value)
{
    if (!Server("glGetTexEnviv")) return;
    if (target != GL_TEXTURE_ENV || name != GL_TEXTURE_ENV_MODE) return Refuse("glGetTexEnviv other than the mode");
    *value = static_cast<GLint>(gState.server.texture.units[gState.server.texture.active].envMode);
}

void GetTexParameteriv(GLenum target, GLenum name, GLint* value)
{
    if (!Server("glGetTexParameteriv") || !CheckTarget(target, "glGetTexParameteriv")) return;
    if (name != GL_TEXTURE_MIN_FILTER && name != GL_TEXTURE_MAG_FILTER)
        return Refuse("glGetTexParameteriv of a parameter other than the filters");
    const TextureInfo defaults;
    // A bound name without a record answers the default filters.
    const TextureInfo& info = BoundInfo() ? *BoundInfo() : defaults;
    *value = static_cast<GLint>(name == GL_TEXTURE_MIN_FILTER ? info.minFilter : info.magFilter);
}

void GetTexLevelParameteriv(GLenum target, GLint level, GLenum name, GLint* value)
{
    if (!Server("glGetTexLevelParameteriv") || !CheckTarget(target, "glGetTexLevelParameteriv")) return;
    // Levels outside the 16 recorded raise GL_INVALID_VALUE.
    if (level < 0 || level >= 16) return RaiseError(GL_INVALID_VALUE);
    const TextureInfo defaults;
    const TextureInfo& info = BoundInfo() ? *BoundInfo() : defaults;
    switch (name) {
    case GL_TEXTURE_WIDTH:
        *value = info.width[level];
        return;
    case GL_TEXTURE_HEIGHT:
        *value = info.height[level];
        return;
    case GL_TEXTURE_INTERNAL_FORMAT:
        // An undefined level answers 1, as desktop GL does.
        *value = info.format[level] ? static_cast<GLint>(info.format[level]) : 1;
        return;
    default:
        Refuse("glGetTexLevelParameteriv of other than a level's size and format");
    }
}

// ES cannot read a texture itself: the level is attached to a frame buffer
// object of its own and read from there.
void GetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels)
{
    if (!Server("glGetTexImage") || !CheckTarget(target, "glGetTexImage")) return;
    if ((format != GL_RGB && format != GL_RGBA) || type != GL_UNSIGNED_BYTE)
        return Refuse("glGetTexImage of other than RGB or RGBA bytes");
    const TextureInfo* info = BoundInfo();
    // The level must have been defined through this layer, or the call raises
    // GL_INVALID_OPERATION.
    if (level < 0 || level >= 16 || !info || !info->format[level]) return RaiseError(GL_INVALID_OPERATION);
    const GLsizei w = info->width[level], h = info->height[level];
    GLint drawn = 0;
    // The frame buffer bound now, which may be the own one, is saved and bound again afterwards.
    gES.GetIntegerv(GL_FRAMEBUFFER_BINDING, &drawn);
    GLuint frameBuffer = 0;
    gES.GenFramebuffers(1, &frameBuffer);
    gES.BindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    // The texture bound on the active unit is the one attached.
    gES.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, BoundTexture(), level);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // If the frame buffer is incomplete, nothing is read and the caller gets zero bytes.
    if (gES.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        gES.PixelStorei(GL_PACK_ALIGNMENT, 4);
        gES.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    gES.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawn));
    gES.DeleteFramebuffers(1, &frameBuffer);
    // An RGB texture reads back with alpha 1, as desktop GL gives it.
    if (info->format[level] == GL_RGB)
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // The result is packed under the pack state like glReadPixels, with alpha dropped for GL_RGB.
    PackInto(rgba, w, h, format, pixels);
}

}  // namespace gl::es
