// The browser platform's table (web_platform.h).
#include "platform/web_platform.h"

#include "gl/gl.h"
#include "platform/message_line.h"
#include "platform/web_audio.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <deque>
#include <string>

namespace {

constexpr const char* kCanvas = "#canvas";

// Keys the page keeps for itself: Escape leaves full screen (the browser's
// own), F toggles it; the preview's R (reload) and H (its HUD) have nothing
// to do in a published show.
constexpr int kPageKeys[] = {27, 'F', 'R', 'H'};

struct WebState {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    bool window = false;
    std::string title;
    std::deque<PlatformEvent> events;
    bool keysListened = false;
};
WebState gWeb;

// The page sizes the canvas (and, for a new context, puts a fresh canvas in
// the old one's place: a canvas gives the same WebGL context to every ask,
// with every object the old one made).
EM_JS(void, PageOpenCanvas, (int width, int height, bool fresh), {
    Module.miraveld.openCanvas(width, height, fresh);
});

EM_JS(void, PageWindowTitle, (const char* title), {
    Module.miraveld.windowTitle(UTF8ToString(title));
});

bool PageKey(int key)
{
    for (int page : kPageKeys)
        if (page == key) return true;
    return false;
}

EM_BOOL OnKey(int eventType, const EmscriptenKeyboardEvent* event, void*)
{
    // The DOM's key codes number the keys as the show format's key table
    // does (Windows virtual-key codes) for letters, digits, arrows and the
    // function keys.
    const int key = static_cast<int>(event->keyCode);
    if (key <= 0 || key > 255 || PageKey(key) || event->ctrlKey || event->altKey || event->metaKey) return false;
    PlatformEvent platformEvent;
    platformEvent.kind = eventType == EMSCRIPTEN_EVENT_KEYDOWN ? PlatformEventKind::KeyDown : PlatformEventKind::KeyUp;
    platformEvent.key = key;
    platformEvent.shift = event->shiftKey;
    platformEvent.repeat = event->repeat;
    gWeb.events.push_back(platformEvent);
    return true;  // the page does not scroll on Space or the arrows
}

void ListenToKeys()
{
    if (gWeb.keysListened) return;
    gWeb.keysListened = true;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, OnKey);
}

bool MakeContext(const char* title, int width, int height, bool fresh)
{
    PageOpenCanvas(width, height, fresh);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // The show draws into a frame buffer of the GL layer's with alpha,
    // depth and stencil; the canvas only shows it, opaque.
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.preserveDrawingBuffer = false;
    gWeb.context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (gWeb.context <= 0 || emscripten_webgl_make_context_current(gWeb.context) != EMSCRIPTEN_RESULT_SUCCESS) {
        gWeb.context = 0;
        PrintMessageLine("This browser offers no WebGL 2: the show cannot be drawn.", "ERROR");
        return false;
    }
    gl::SetOwnFramebufferSize(width, height);
    gWeb.window = true;
    gWeb.title = title;
    PageWindowTitle(title);
    ListenToKeys();
    return true;
}

void UseOffscreen() {}

bool Headless()
{
    return false;
}

void UseGlEs() {}

bool OpenWindow(const char* title, int width, int height)
{
    return MakeContext(title, width, height, false);
}

void ReleaseContext()
{
    if (!gWeb.context) return;
    emscripten_webgl_make_context_current(0);
    emscripten_webgl_destroy_context(gWeb.context);
    gWeb.context = 0;
}

bool RenewContext(const char* title, int width, int height)
{
    ReleaseContext();
    return MakeContext(title, width, height, true);
}

// The canvas keeps the last frame shown: a show that ends leaves it there.
void ReleaseWindow()
{
    ReleaseContext();
    gWeb.window = false;
    gWeb.title.clear();
}

bool HasWindow()
{
    return gWeb.window;
}

bool HasContext()
{
    return gWeb.context != 0;
}

std::string WindowTitle()
{
    return gWeb.title;
}

void SwapBuffers()
{
    gl::PresentOwnFramebuffer();
}

void* GlProcAddress(const char* name)
{
    return emscripten_webgl_get_proc_address(name);
}

bool GlExtensionSupported(const char*)
{
    return false;  // the es backend asks for none
}

bool GlContextCurrent()
{
    return emscripten_webgl_get_current_context() != 0;
}

bool PollEvent(PlatformEvent& event)
{
    if (gWeb.events.empty()) return false;
    event = gWeb.events.front();
    gWeb.events.pop_front();
    return true;
}

// The browser cannot be waited on: events come between animation frames.
void WaitEvent(int) {}

void PostQuit()
{
    gWeb.events.push_back({PlatformEventKind::Quit});
}

std::int64_t ClockFrequency()
{
    return 1'000'000;
}

// performance.now(), in microseconds.
std::int64_t ClockCount()
{
    return static_cast<std::int64_t>(emscripten_get_now() * 1000.0);
}

const AudioModule* OpenAudio(std::string&)
{
    return &WebAudio();
}

// Standard error is shown on the page, so a box is its line there.
void ShowMessage(const char* text, const char* caption, BoxIcon, const std::string& errorText)
{
    PrintMessageLine(errorText.empty() ? text : errorText.c_str(), caption);
}

bool AskYesNo(const char* text, const char* caption)
{
    PrintMessageLine(text, caption);
    return false;
}

// No dialogs in a page: its Start screen stands in for the start-up dialog,
// and the player runs on the show's presets.
bool OpenDialogs(std::string& missing)
{
    missing.clear();
    return false;
}

std::vector<DisplayMode> DisplayModes()
{
    return {};
}

bool AskStartup(std::span<const std::string>, StartupDialogAnswer&)
{
    return false;
}

std::string AskCompressor(std::span<const CaptureEncoderInfo>, const std::string&)
{
    return "";
}

const Platform kWebPlatform = {
    .useOffscreen = UseOffscreen,
    .headless = Headless,
    .useGlEs = UseGlEs,
    .openWindow = OpenWindow,
    .renewContext = RenewContext,
    .releaseContext = ReleaseContext,
    .releaseWindow = ReleaseWindow,
    .hasWindow = HasWindow,
    .hasContext = HasContext,
    .windowTitle = WindowTitle,
    .swapBuffers = SwapBuffers,
    .glProcAddress = GlProcAddress,
    .glExtensionSupported = GlExtensionSupported,
    .glContextCurrent = GlContextCurrent,
    .pollEvent = PollEvent,
    .waitEvent = WaitEvent,
    .postQuit = PostQuit,
    .clockFrequency = ClockFrequency,
    .clockCount = ClockCount,
    .openAudio = OpenAudio,
    .showMessage = ShowMessage,
    .askYesNo = AskYesNo,
    .openDialogs = OpenDialogs,
    .displayModes = DisplayModes,
    .askStartup = AskStartup,
    .askCompressor = AskCompressor,
};

}  // namespace

const Platform* gPlatform = &kWebPlatform;

const Platform& WebPlatform()
{
    return kWebPlatform;
}

bool WebEventsWaiting()
{
    return !gWeb.events.empty();
}

void WebPressKey(int virtualKey)
{
    gWeb.events.push_back({PlatformEventKind::KeyDown, virtualKey});
    gWeb.events.push_back({PlatformEventKind::KeyUp, virtualKey});
}
