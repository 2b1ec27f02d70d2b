// The es backend's own frame buffer: a browser's canvas neither keeps its
// pixels from one frame to the next nor has destination alpha worth
// drawing into (its alpha would show the page through), and shows rely on
// both: the letterbox bars stay, segments draw without clearing, motion
// blur keeps its weights in destination alpha. So there the show draws into
// an RGBA frame buffer object with depth and stencil, and each frame is
// copied to the canvas, which is opaque.
#include "gl/gl.h"

#include "gl/es_entry_points.h"
#include "gl/es_state.h"

namespace gl {

namespace {

struct OwnFramebuffer {
    int width = 0, height = 0;  // asked for; 0 x 0: draw into the surface
    GLuint frameBuffer = 0, color = 0, depthStencil = 0;
};
OwnFramebuffer gOwn;

}  // namespace

void SetOwnFramebufferSize(int width, int height)
{
    gOwn.width = width;
    gOwn.height = height;
}

namespace es {

bool MakeOwnFramebuffer(std::string& error)
{
    if (gOwn.width <= 0 || gOwn.height <= 0) return true;
    gES.GenRenderbuffers(1, &gOwn.color);
    gES.BindRenderbuffer(GL_RENDERBUFFER, gOwn.color);
    gES.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, gOwn.width, gOwn.height);
    gES.GenRenderbuffers(1, &gOwn.depthStencil);
    gES.BindRenderbuffer(GL_RENDERBUFFER, gOwn.depthStencil);
    gES.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, gOwn.width, gOwn.height);
    gES.GenFramebuffers(1, &gOwn.frameBuffer);
    gES.BindFramebuffer(GL_FRAMEBUFFER, gOwn.frameBuffer);
    gES.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gOwn.color);
    gES.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, gOwn.depthStencil);
    if (gES.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the frame buffer the show draws into could not be made";
        FreeOwnFramebuffer();
        return false;
    }
    // A new frame buffer holds nothing defined; the surface starts black.
    gES.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gES.ClearDepthf(1.0f);
    gES.ClearStencil(0);
    gES.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gES.Viewport(0, 0, gOwn.width, gOwn.height);
    gES.Scissor(0, 0, gOwn.width, gOwn.height);
    return true;
}

void FreeOwnFramebuffer()
{
    if (gOwn.frameBuffer) {
        gES.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gES.DeleteFramebuffers(1, &gOwn.frameBuffer);
    }
    if (gOwn.color) gES.DeleteRenderbuffers(1, &gOwn.color);
    if (gOwn.depthStencil) gES.DeleteRenderbuffers(1, &gOwn.depthStencil);
    gOwn.frameBuffer = gOwn.color = gOwn.depthStencil = 0;
}

}  // namespace es

void PresentOwnFramebuffer()
{
    if (!detail::gEs || !gOwn.frameBuffer) return;
    es::Flush();
    // The copy is a frame buffer operation that the scissor test clips.
    const bool scissor = es::gState.server.scissor.test;
    if (scissor) es::gES.Disable(GL_SCISSOR_TEST);
    es::gES.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    es::gES.BlitFramebuffer(0, 0, gOwn.width, gOwn.height, 0, 0, gOwn.width, gOwn.height, GL_COLOR_BUFFER_BIT,
                            GL_NEAREST);
    es::gES.BindFramebuffer(GL_FRAMEBUFFER, gOwn.frameBuffer);
    if (scissor) es::gES.Enable(GL_SCISSOR_TEST);
}

}  // namespace gl
