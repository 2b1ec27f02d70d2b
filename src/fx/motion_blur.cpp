// The screen copy, the 2D pixel projection and the motion blur.
#include "fx/motion_blur.h"

#include "common/log.h"
#include "script/show.h"

#include <GL/gl.h>

#include <vector>

std::int32_t ScreenCopySide(std::int32_t side)
{
    std::int32_t size = 1;
    while (size < side && size < (1 << 30)) size *= 2;
    return size;
}

void GrabScreen(const ScreenCopy& copy)
{
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, copy.blurTexture);
    glViewport(0, 0, copy.displayWidth, copy.displayHeight);
    // The whole power-of-two block: what lies beyond the window is undefined
    // and never shown.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, copy.blurTexWidth, copy.blurTexHeight, 0);
    glEnable(GL_DEPTH_TEST);
}

void Begin2D(const ScreenCopy& copy)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, copy.displayWidth, copy.displayHeight, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void End2D()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void BlendPreviousFrame(const ScreenCopy& copy, float a)
{
    const float width = static_cast<float>(copy.displayWidth), height = static_cast<float>(copy.displayHeight);
    Begin2D(copy);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);

    // The mix weight goes into the frame's alpha ...
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, a);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(0.0f, height);
    glVertex2f(width, height);
    glVertex2f(width, 0.0f);
    glEnd();

    // ... and the copy is laid over it weighted by 1 - a. The copy holds the
    // bottom row first, so its top is at texture row h.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
    glBindTexture(GL_TEXTURE_2D, copy.blurTexture);
    const float w = width / static_cast<float>(copy.blurTexWidth);
    const float h = height / static_cast<float>(copy.blurTexHeight);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, h);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, height);
    glTexCoord2f(w, 0.0f);
    glVertex2f(width, height);
    glTexCoord2f(w, h);
    glVertex2f(width, 0.0f);
    glEnd();

    End2D();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
}

void* ProcInitMotionBlur(ProcContext& ctx, ParamBlock*)
{
    if (!glGetString(GL_VERSION)) {
        Log() << "ERROR : InitMotionBlur: no GL context yet, no screen copy made\n";
        return nullptr;
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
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

    if (ctx.show.screenCopy->blurTexture != 0) glDeleteTextures(1, &ctx.show.screenCopy->blurTexture);
    const std::vector<GLubyte> zeros(static_cast<std::size_t>(copy.blurTexWidth) * copy.blurTexHeight * 4);
    glGenTextures(1, &copy.blurTexture);
    glBindTexture(GL_TEXTURE_2D, copy.blurTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, copy.blurTexWidth, copy.blurTexHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 zeros.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    *ctx.show.screenCopy = copy;
    return nullptr;
}

void* ProcMotionBlur(ProcContext& ctx, ParamBlock* params)
{
    if (ctx.show.screenCopy->blurTexture == 0) {
        Log() << "ERROR : MotionBlur: no screen copy, InitMotionBlur has not run\n";
        return nullptr;
    }
    BlendPreviousFrame(*ctx.show.screenCopy, static_cast<float>(IntParam(params, 0)) / 100.0f);
    GrabScreen(*ctx.show.screenCopy);
    return nullptr;
}
