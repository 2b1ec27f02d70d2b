// The desktop platform's parts (platform.h) on SDL 2, shared by its files:
// the window, the event translation and the boxes and dialogs.
#pragma once

#include "platform/platform.h"

#include <string>

struct SDL_Window;
union SDL_Event;

struct SdlWindowState {
    SDL_Window* window = nullptr;
    void* glContext = nullptr;
    // SDL's video subsystem is up for the show window; a second window is
    // refused while it is, as the show format refuses a second window class.
    bool videoStarted = false;
    float lastMouseX = 0.0f, lastMouseY = 0.0f;
};
extern SdlWindowState gSdlWindow;

// Set by useOffscreen.
extern bool gSdlOffscreen;
// Set by useGlEs.
extern bool gSdlGlEs;

bool SdlHeadless();

[[nodiscard]] bool SdlOpenWindow(const char* title, int width, int height);
[[nodiscard]] bool SdlRenewContext(const char* title, int width, int height);
void SdlReleaseContext();
void SdlReleaseWindow();
void SdlSwapBuffers();

// The Windows virtual-key code of an SDL key, or 0 for keys the table lacks.
int VirtualKeyOf(int sdlKeycode);

// What an SDL event is for the player. The window's close box queues a
// Quit behind it; mouse motion keeps the hidden cursor pinned in a
// full-screen window. Both come back as Other.
PlatformEvent TranslateSdlEvent(const SDL_Event& event);

bool SdlPollEvent(PlatformEvent& event);
void SdlWaitEvent(int milliseconds);
void SdlPostQuit();

void SdlShowMessage(const char* text, const char* caption, BoxIcon icon, const std::string& errorText);
bool SdlAskYesNo(const char* text, const char* caption);
bool SdlOpenDialogs(std::string& missing);
std::vector<DisplayMode> SdlDisplayModes();
bool SdlAskStartup(std::span<const std::string> modes, StartupDialogAnswer& answer);
std::string SdlAskCompressor(std::span<const CaptureEncoderInfo> encoders, const std::string& preselected);
