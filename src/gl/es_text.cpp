// Text on the es backend: display lists that hold bitmaps, as the font
// compiles them, drawn from one glyph texture with desktop GL's raster
// position rules (the colour latched when the position is set; nothing
// drawn, nor the position moved, while it is invalid).
#include "gl/es_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gl::es {

namespace {

// The glyph texture is one square of this many pixels on a side; texture coordinates are atlas
// pixels divided by it, so atlas pixel 512 samples at 0.5.
constexpr int kAtlasSide = 1024;
// The first unit past the kUnits units the emulated state uses, so binding the glyph texture here
// leaves the ES bindings of units 0 and 1 as they were.
constexpr GLenum kAtlasUnit = GL_TEXTURE0 + kUnits;

// Bit (x, y) of a bitmap as the unpack state lays the rows out.
bool BitmapBit(const GLubyte* bits, GLsizei width, int x, int y)
{
    const PixelStore& u = gState.client.unpack;
    const int rowPixels = u.rowLength > 0 ? u.rowLength : width;
    // Bitmap rows are bits rounded up to whole `alignment` units. For example, a width of 10 with
    // alignment 4 gives (10 + 31) / 32 * 4 = 4 bytes a row, and with alignment 1 it gives 2.
    const int rowBytes = (rowPixels + 8 * u.alignment - 1) / (8 * u.alignment) * u.alignment;
    const int bit = x + u.skipPixels;
    const GLubyte byte = bits[(y + u.skipRows) * rowBytes + bit / 8];
    // With lsbFirst off, pixel 0 of a byte is its bit 7. With it on, pixel 0 is bit 0.
    return u.lsbFirst ? (byte >> (bit % 8)) & 1 : (byte >> (7 - bit % 8)) & 1;
}

bool MakeAtlas()
{
    Pipeline& p = gState.pipeline;
    gES.GenTextures(1, &p.atlas);
    gES.ActiveTexture(kAtlasUnit);
    gES.BindTexture(GL_TEXTURE_2D, p.atlas);
    // Storage only, with a null data pointer: a texel is defined once a glyph is written there.
    gES.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSide, kAtlasSide, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    gES.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gES.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The active unit goes back to the one the server state records, so later ES texture calls
    // land on the unit the application chose.
    gES.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(gState.server.texture.active));
    return p.atlas != 0;
}

// Places a glyph's pixels (255 for a set bit) in the glyph texture; false
// when the texture is full.
bool AddToAtlas(const GLubyte* bits, ListBitmap& glyph)
{
    Pipeline& p = gState.pipeline;
    // The glyph texture is made on the first glyph that has pixels. If it cannot be made, the
    // glyph is refused.
    if (!p.atlas && !MakeAtlas()) return false;
    // Shelf packing places glyphs left to right. A glyph that would pass the right edge starts a
    // new row below the tallest glyph of the row, with one empty pixel row between.
    if (p.atlasX + glyph.width > kAtlasSide) {
        p.atlasX = 0;
        p.atlasY += p.atlasRow + 1;
        p.atlasRow = 0;
    }
    // A glyph wider than the texture, or past its bottom, is not placed and no pixels are written.
    if (glyph.width > kAtlasSide || p.atlasY + glyph.height > kAtlasSide) return false;
    std::vector<GLubyte> pixels(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height));
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            pixels[static_cast<std::size_t>(y) * glyph.width + x] = BitmapBit(bits, glyph.width, x, y) ? 255 : 0;
    glyph.atlasX = p.atlasX;
    glyph.atlasY = p.atlasY;
    gES.ActiveTexture(kAtlasUnit);
    // The glyph rows are tightly packed, so ES's unpack state is set for that here.
    // ApplyUnpackStore then gives ES the application's state back.
    gES.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gES.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gES.PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    gES.PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    gES.TexSubImage2D(GL_TEXTURE_2D, 0, glyph.atlasX, glyph.atlasY, glyph.width, glyph.height, GL_RED,
                      GL_UNSIGNED_BYTE, pixels.data());
    ApplyUnpackStore();
    gES.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(gState.server.texture.active));
    // One empty column is left between neighbouring glyphs.
    p.atlasX += glyph.width + 1;
    p.atlasRow = std::max(p.atlasRow, static_cast<int>(glyph.height));
    return true;
}

// The two triangles covering a bitmap's pixels from window corner (x, y).
void AddGlyphQuad(const ListBitmap& glyph, float x, float y, std::vector<Vertex>& out)
{
    const ServerState& s = gState.server;
    float vp[4];
    for (int i = 0; i < 4; ++i) vp[i] = static_cast<float>(s.viewport[i]);
    // The raster depth is kept in [0, 1]. This maps it to clip z in [-1, 1].
    const float z = 2.0f * s.current.rasterPos[2] - 1.0f;
    auto corner = [&](float wx, float wy, int ax, int ay) {
        Vertex v{};
        // Window x goes back to normalized device coordinates through the viewport. With viewport
        // (0, 0, 640, 480), wx 320 gives 0 and wx 0 gives -1.
        v.position[0] = 2.0f * (wx - vp[0]) / vp[2] - 1.0f;
        v.position[1] = 2.0f * (wy - vp[1]) / vp[3] - 1.0f;
        v.position[2] = z;
        // The vertex colour is the one latched at glRasterPos, not the current colour.
        std::copy(s.current.rasterColor, s.current.rasterColor + 4, v.color);
        v.texCoord[0][0] = static_cast<float>(ax) / kAtlasSide;
        v.texCoord[0][1] = static_cast<float>(ay) / kAtlasSide;
        return v;
    };
    const float w = static_cast<float>(glyph.width), h = static_cast<float>(glyph.height);
    // The corners run counter-clockwise from the lower left. Bitmap row 0 is the bottom row and
    // sits at atlas row atlasY, so the texture follows the quad unflipped.
    const Vertex quad[4] = {
        corner(x, y, glyph.atlasX, glyph.atlasY),
        corner(x + w, y, glyph.atlasX + glyph.width, glyph.atlasY),
        corner(x + w, y + h, glyph.atlasX + glyph.width, glyph.atlasY + glyph.height),
        corner(x, y + h, glyph.atlasX, glyph.atlasY + glyph.height),
    };
    AppendTriangles(GL_QUADS, quad, 4, out);
}

}  // namespace

GLboolean IsList(GLuint list)
{
    if (!Server("glIsList")) return GL_FALSE;
    return gState.lists.contains(list) ? GL_TRUE : GL_FALSE;
}

GLuint GenLists(GLsizei range)
{
    if (!Server("glGenLists")) return 0;
    if (range <= 0) return 0;
    // The lowest run of `range` names none of which is in use.
    GLuint base = 1;
    for (const auto& [name, list] : gState.lists) {
        // gState.lists is ordered by name, so the first name at or past base + range ends the
        // search. For example, with lists 1, 2 and 5 in use and a range of 2, base steps to 3,
        // then 5 stops the scan, and names 3 and 4 are returned.
        if (name >= base + static_cast<GLuint>(range)) break;
        if (name >= base) base = name + 1;
    }
    // operator[] adds empty lists, so the names count as used for glIsList and for later
    // glGenLists calls.
    for (GLsizei i = 0; i < range; ++i) gState.lists[base + static_cast<GLuint>(i)];
    return base;
}

void DeleteLists(GLuint list, GLsizei range)
{
    if (!Server("glDeleteLists")) return;
    // Names without a list are skipped, and a range of 0 or less deletes nothing.
    for (GLsizei i = 0; i < range; ++i) gState.lists.erase(list + static_cast<GLuint>(i));
}

void NewList(GLuint list, GLenum mode)
{
    if (!Server("glNewList")) return;
    if (list == 0) return RaiseError(GL_INVALID_VALUE);
    if (mode != GL_COMPILE) return Refuse("glNewList of a mode other than GL_COMPILE");
    // operator[] makes the list if it is new. clear() drops what an earlier compile put there.
    gState.lists[list].clear();
    // While this is nonzero, Server() turns calls away, so only glBitmap and glEndList act during
    // the compile.
    gState.compiling = list;
}

void EndList()
{
    // glEndList does not go through Server(), since that fails while a list is being compiled.
    if (gState.compiling == 0) return RaiseError(GL_INVALID_OPERATION);
    gState.compiling = 0;
}

void ListBase(GLuint base)
{
    if (!Server("glListBase")) return;
    gState.server.listBase = base;
}

// Only compiled into a list: the bits are read with the unpack state of the
// time, as desktop GL compiles them.
void Bitmap(GLsizei w, GLsizei h, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove, const GLubyte* bits)
{
    if (gState.compiling == 0) return Refuse("glBitmap outside a display list");
    if (w < 0 || h < 0) return RaiseError(GL_INVALID_VALUE);
    ListBitmap glyph;
    // With null bits, the glyph keeps only its origin and move, so it advances the raster position
    // and draws nothing.
    glyph.width = bits ? w : 0;
    glyph.height = bits ? h : 0;
    glyph.xorig = xorig;
    glyph.yorig = yorig;
    glyph.xmove = xmove;
    glyph.ymove = ymove;
    // A glyph the texture cannot hold is not appended, so the list keeps only the glyphs already
    // placed.
    if (glyph.width > 0 && glyph.height > 0 && !AddToAtlas(bits, glyph)) return Refuse("glBitmap beyond the glyph texture");
    gState.lists[gState.compiling].push_back(glyph);
}

void RasterPos2i(GLint x, GLint y)
{
    if (!Server("glRasterPos2i")) return;
    CurrentGroup& c = gState.server.current;
    // The colour latched below is the unlit current colour, so a position set with lighting on is
    // refused.
    if (gState.server.lighting.lighting) return Refuse("glRasterPos2i with lighting on");
    const float object[4] = {static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f};
    float eye[4], clip[4];
    Transform(gState.modelview.back(), object, eye);
    Transform(gState.projection.back(), eye, clip);
    const float w = clip[3];
    // The position is valid only when the clip point lies inside the view volume with w above 0.
    // An invalid one keeps the old window position and colour.
    c.rasterValid = w > 0.0f && std::fabs(clip[0]) <= w && std::fabs(clip[1]) <= w && std::fabs(clip[2]) <= w;
    if (!c.rasterValid) return;
    // The viewport transform as scale and offset, in the desktop driver's
    // order of rounding: a position on a pixel corner stays on it.
    const GLint* vp = gState.server.viewport;
    const float inverseW = 1.0f / w;
    const float halfWidth = static_cast<float>(vp[2]) / 2.0f, halfHeight = static_cast<float>(vp[3]) / 2.0f;
    // With viewport (0, 0, 640, 480) and clip x = -1 at w = 1, this gives -320 + 320 = 0 exactly.
    c.rasterPos[0] = clip[0] * inverseW * halfWidth + (static_cast<float>(vp[0]) + halfWidth);
    c.rasterPos[1] = clip[1] * inverseW * halfHeight + (static_cast<float>(vp[1]) + halfHeight);
    // The depth range is taken as [0, 1].
    c.rasterPos[2] = clip[2] * inverseW * 0.5f + 0.5f;
    c.rasterPos[3] = eye[3];
    // The latched colour is the current colour clamped to [0, 1].
    for (int i = 0; i < 4; ++i) c.rasterColor[i] = std::clamp(c.color[i], 0.0f, 1.0f);
}

void CallLists(GLsizei n, GLenum type, const void* lists)
{
    if (!Server("glCallLists")) return;
    if (type != GL_UNSIGNED_BYTE) return Refuse("glCallLists of names other than GL_UNSIGNED_BYTE");
    // A glyph quad carries only atlas coordinates on unit 0, so texturing on either unit is
    // refused.
    if (UnitComplete(0) || UnitComplete(1)) return Refuse("glCallLists of bitmaps with texturing on");
    CurrentGroup& c = gState.server.current;
    std::vector<Vertex> quads;
    const auto* names = static_cast<const GLubyte*>(lists);
    for (GLsizei i = 0; i < n; ++i) {
        // Each byte names a list relative to glListBase. Bytes naming no list draw nothing.
        const auto found = gState.lists.find(gState.server.listBase + names[i]);
        if (found == gState.lists.end()) continue;
        for (const ListBitmap& glyph : found->second) {
            // While the position is invalid, no glyph draws or moves it. This holds even if a
            // later list would be valid.
            if (!c.rasterValid) continue;
            if (glyph.width > 0 && glyph.height > 0)
                AddGlyphQuad(glyph, std::floor(c.rasterPos[0] - glyph.xorig), std::floor(c.rasterPos[1] - glyph.yorig),
                             quads);
            // Moves add up as floats after each glyph, so fractional advances carry over to later
            // glyphs.
            c.rasterPos[0] += glyph.xmove;
            c.rasterPos[1] += glyph.ymove;
        }
    }
    // Every glyph of the call is drawn in one draw, under the bitmap program.
    DrawTriangles(quads.data(), quads.size(), true);
}

}  // namespace gl::es
