// The desktop platform's table (platform.h): SDL 2 for the window, events,
// clock and boxes, the audio module for the sound, the dialogs module for
// the dialogs.
#include "platform/sdl_platform.h"

#include "media/audio_module.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

// Set once by useOffscreen and never cleared; SdlHeadless checks it before it looks at the
// environment.
bool gSdlOffscreen = false;
bool gSdlGlEs = false;

namespace {

void UseOffscreen()
{
    gSdlOffscreen = true;
    // Overwrites any driver already named, so SDL's next video start uses the offscreen driver,
    // and SdlHeadless also sees this variable.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

void UseGlEs()
{
    // Read only when the window's pixel format is requested, so it has to be set before
    // openWindow.
    gSdlGlEs = true;
}

bool HasWindow()
{
    return gSdlWindow.window != nullptr;
}

bool HasContext()
{
    return gSdlWindow.glContext != nullptr;
}

std::string WindowTitle()
{
    // Without a window an empty title comes back.
    return gSdlWindow.window ? SDL_GetWindowTitle(gSdlWindow.window) : "";
}

void* GlProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

bool GlExtensionSupported(const char* name)
{
    return SDL_GL_ExtensionSupported(name) == SDL_TRUE;
}

bool GlContextCurrent()
{
    return SDL_GL_GetCurrentContext() != nullptr;
}

std::int64_t ClockFrequency()
{
    // SDL's unsigned 64-bit counts are cast to signed for the table.
    return static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
}

std::int64_t ClockCount()
{
    return static_cast<std::int64_t>(SDL_GetPerformanceCounter());
}

const AudioModule* OpenAudio(std::string& error)
{
    std::string reason;
    // Loaded on every call; error gets the full phrase only on failure and otherwise keeps what it
    // held.
    const AudioModule* audio = LoadModuleTable<AudioModule>(kAudioModule, reason);
    if (!audio) error = std::string("the module ") + kAudioModule.file + " beside the program: " + reason;
    return audio;
}

// Designated initialisers must follow Platform's member order, and every entry is filled as
// platform.h requires.
const Platform kDesktopPlatform = {
    .useOffscreen = UseOffscreen,
    .headless = SdlHeadless,
    .useGlEs = UseGlEs,
    .openWindow = SdlOpenWindow,
    .renewContext = SdlRenewContext,
    .releaseContext = SdlReleaseContext,
    .releaseWindow = SdlReleaseWindow,
    .hasWindow = HasWindow,
    .hasContext = HasContext,
    .windowTitle = WindowTitle,
    .swapBuffers = SdlSwapBuffers,
    .glProcAddress = GlProcAddress,
    .glExtensionSupported = GlExtensionSupported,
    .glContextCurrent = GlContextCurrent,
    .pollEvent = SdlPollEvent,
    .waitEvent = SdlWaitEvent,
    .postQuit = SdlPostQuit,
    .clockFrequency = ClockFrequency,
    .clockCount = ClockCount,
    .openAudio = OpenAudio,
    .showMessage = SdlShowMessage,
    .askYesNo = SdlAskYesNo,
    .openDialogs = SdlOpenDialogs,
    .displayModes = SdlDisplayModes,
    .askStartup = SdlAskStartup,
    .askCompressor = SdlAskCompressor,
};

}  // namespace

// The desktop table is the default; a test or another platform may put its own table here before
// the player starts.
const Platform* gPlatform = &kDesktopPlatform;

const Platform& DesktopPlatform()
{
    return kDesktopPlatform;
}

bool SdlHeadless()
{
    // Headless when useOffscreen was called, or when the environment names the offscreen or dummy
    // driver; an unset variable or a driver such as x11 gives false.
    if (gSdlOffscreen) return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver) return false;
    std::string_view name(driver);
    return name == "offscreen" || name == "dummy";
}
