// The screen copy, the 2D pixel projection and the motion blur.
#include "fx/motion_blur.h"

#include "common/log.h"
#include "gl/gl.h"
#include "script/show.h"

#include <vector>

// Doubling stops at 2^30 because one more doubling would overflow a 32-bit int. For example, 640
// gives 1024 and 480 gives 512.
std::int32_t ScreenCopySide(std::int32_t side)
{
    std::int32_t size = 1;
    while (size < side && size < (1 << 30)) size *= 2;
    return size;
}

void GrabScreen(const ScreenCopy& copy)
{
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_TEXTURE_2D);
    gl::BindTexture(GL_TEXTURE_2D, copy.blurTexture);
    // The viewport is reset to the display size the copy was made for.
    gl::Viewport(0, 0, copy.displayWidth, copy.displayHeight);
    // The whole power-of-two block: what lies beyond the window is undefined
    // and never shown.
    gl::CopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, copy.blurTexWidth, copy.blurTexHeight, 0);
    gl::Enable(GL_DEPTH_TEST);
}

void Begin2D(const ScreenCopy& copy)
{
    gl::MatrixMode(GL_PROJECTION);
    gl::PushMatrix();
    gl::LoadIdentity();
    // Top and bottom are swapped, so y grows downwards from the top-left corner.
    gl::Ortho(0.0, copy.displayWidth, copy.displayHeight, 0.0, -1.0, 1.0);
    gl::MatrixMode(GL_MODELVIEW);
    gl::PushMatrix();
    gl::LoadIdentity();
}

void End2D()
{
    gl::MatrixMode(GL_PROJECTION);
    gl::PopMatrix();
    gl::MatrixMode(GL_MODELVIEW);
    gl::PopMatrix();
}

void BlendPreviousFrame(const ScreenCopy& copy, float a)
{
    const float width = static_cast<float>(copy.displayWidth), height = static_cast<float>(copy.displayHeight);
    Begin2D(copy);
    // Texture generation is switched off so the quads use their explicit coordinates.
    gl::Disable(GL_TEXTURE_GEN_S);
    gl::Disable(GL_TEXTURE_GEN_T);
    gl::Disable(GL_TEXTURE_2D);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_LIGHTING);
    gl::Disable(GL_BLEND);

    // The mix weight goes into the frame's alpha ...
    gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    // Only alpha is written, so the frame's colours survive this quad.
    gl::Color4f(1.0f, 1.0f, 1.0f, a);
    gl::Begin(GL_QUADS);
    gl::Vertex2f(0.0f, 0.0f);
    gl::Vertex2f(0.0f, height);
    gl::Vertex2f(width, height);
    gl::Vertex2f(width, 0.0f);
    gl::End();

    // ... and the copy is laid over it weighted by 1 - a. The copy holds the
    // bottom row first, so its top is at texture row h.
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::Enable(GL_TEXTURE_2D);
    gl::Enable(GL_BLEND);
    // The result is source x (1 - destination alpha) + frame x destination alpha. For a = 0.2 that
    // is 0.8 copy + 0.2 frame.
    gl::BlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
    gl::BindTexture(GL_TEXTURE_2D, copy.blurTexture);
    // These are the fractions of the texture the window covers: 640/1024 = 0.625 and 480/512 =
    // 0.9375.
    const float w = width / static_cast<float>(copy.blurTexWidth);
    const float h = height / static_cast<float>(copy.blurTexHeight);
    gl::Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    gl::Begin(GL_QUADS);
    gl::TexCoord2f(0.0f, h);
    gl::Vertex2f(0.0f, 0.0f);
    gl::TexCoord2f(0.0f, 0.0f);
    gl::Vertex2f(0.0f, height);
    gl::TexCoord2f(w, 0.0f);
    gl::Vertex2f(width, height);
    gl::TexCoord2f(w, h);
    gl::Vertex2f(width, 0.0f);
    gl::End();

    End2D();
    gl::BindTexture(GL_TEXTURE_2D, 0);
    gl::Disable(GL_BLEND);
}

void* ProcInitMotionBlur(ProcContext& ctx, ParamBlock*)
{
    // A null version string means no current GL context.
    if (!gl::GetString(GL_VERSION)) {
        Log() << "ERROR : InitMotionBlur: no GL context yet, no screen copy made\n";
        return nullptr;
    }
    GLint viewport[4] = {};
    gl::GetIntegerv(GL_VIEWPORT, viewport);
    GLint maxSize = 0;
    gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const std::int32_t width = viewport[2], height = viewport[3];
    if (width < 1 || height < 1 || width > maxSize || height > maxSize ||
        ScreenCopySide(width) > maxSize || ScreenCopySide(height) > maxSize) {
        Log() << "ERROR : InitMotionBlur: a " << width << " x " << height
              << " window needs a screen copy the driver cannot hold (largest texture side " << maxSize
              << "), no screen copy made\n";
        return nullptr;
    }

    ScreenCopy copy;
    copy.displayWidth = width;
    copy.displayHeight = height;
    copy.blurTexWidth = ScreenCopySide(width);
    copy.blurTexHeight = ScreenCopySide(height);
    Log() << "Tx= " << copy.blurTexWidth << "   Ty=  " << copy.blurTexHeight << "\n";

    // The previous texture name is released before it is replaced.
    if (ctx.show.screenCopy->blurTexture != 0) gl::DeleteTextures(1, &ctx.show.screenCopy->blurTexture);
    // The buffer holds 4 bytes per texel, 2 MiB for 1024 x 512.
    const std::vector<GLubyte> zeros(static_cast<std::size_t>(copy.blurTexWidth) * copy.blurTexHeight * 4);
    gl::GenTextures(1, &copy.blurTexture);
    gl::BindTexture(GL_TEXTURE_2D, copy.blurTexture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, copy.blurTexWidth, copy.blurTexHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 zeros.data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    *ctx.show.screenCopy = copy;
    return nullptr;
}

void* ProcMotionBlur(ProcContext& ctx, ParamBlock* params)
{
    // blurTexture stays 0 until InitMotionBlur succeeds.
    if (ctx.show.screenCopy->blurTexture == 0) {
        Log() << "ERROR : MotionBlur: no screen copy, InitMotionBlur has not run\n";
        return nullptr;
    }
    BlendPreviousFrame(*ctx.show.screenCopy, static_cast<float>(IntParam(params, 0)) / 100.0f);
    // The grab comes after the blend, so the next frame mixes in an image that already holds the
    // trail; that feedback is what makes trails fade gradually.
    GrabScreen(*ctx.show.screenCopy);
    return nullptr;
}
