// Message boxes on SDL, mirrored to standard error; the start-up and
// compressor dialogs of the dialogs module (dialogs_module.h), opened only
// when a dialog is really shown; and the display's modes for the first.
#include "platform/sdl_platform.h"

#include "platform/message_line.h"

#include <SDL.h>

#include <string>

namespace {

// The dialogs module's table, null until SdlOpenDialogs loads it; it stays loaded even when
// opening the display then fails.
const DialogsModule* gDialogs = nullptr;

Uint32 SdlFlags(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Exclamation: return SDL_MESSAGEBOX_WARNING;
    case BoxIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
    case BoxIcon::Stop: return SDL_MESSAGEBOX_ERROR;
    }
    // Reached only for a value outside the three enumerators, which then shows as an error box.
    return SDL_MESSAGEBOX_ERROR;
}

}  // namespace

void SdlShowMessage(const char* text, const char* caption, BoxIcon icon, const std::string& errorText)
{
    // Standard error gets the detailed text before the headless check, so the message is recorded
    // even when no box can appear.
    PrintMessageLine(errorText.empty() ? text : errorText.c_str(), caption);
    if (SdlHeadless()) return;
    SDL_ShowSimpleMessageBox(SdlFlags(icon), caption, text, nullptr);
}

bool SdlAskYesNo(const char* text, const char* caption)
{
    PrintMessageLine(text, caption);
    // Without a screen nobody can answer, so the question counts as No.
    if (SdlHeadless()) return false;
    // Return picks Yes (id 1) and Escape picks No (id 0); the chosen id comes back in answer.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_WARNING;
    box.title = caption;
    box.message = text;
    box.numbuttons = 2;
    box.buttons = buttons;
    int answer = 0;
    // If SDL cannot show the box, the answer is No.
    if (SDL_ShowMessageBox(&box, &answer) != 0) return false;
    return answer == 1;
}

bool SdlOpenDialogs(std::string& missing)
{
    missing.clear();
    std::string error;
    gDialogs = LoadModuleTable<DialogsModule>(kDialogsModule, error);
    if (!gDialogs) {
        // missing is filled only when the module fails to load; a failing openDisplay below leaves
        // it empty, which tells the caller that there is no display.
        missing = std::string("the module ") + kDialogsModule.file + " beside the program: " + error;
        return false;
    }
    return gDialogs->openDisplay();
}

std::vector<DisplayMode> SdlDisplayModes()
{
    std::vector<DisplayMode> reported;
    // Starts the video subsystem just for the query and quits it afterwards; if it cannot start,
    // the list is empty.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return reported;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        // Stops at the first mode SDL cannot report and keeps the ones before it.
        if (SDL_GetDisplayMode(0, i, &mode) != 0) break;
        // This gives the format's bit count, not its storage size: SDL_PIXELFORMAT_RGB888 is
        // stored in 4 bytes but reports 24.
        reported.push_back(DisplayMode{mode.w, mode.h, static_cast<std::int32_t>(SDL_BITSPERPIXEL(mode.format))});
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return reported;
}

bool SdlAskStartup(std::span<const std::string> modes, StartupDialogAnswer& answer)
{
    // Requires SdlOpenDialogs to have loaded the module first; the answer comes straight from it.
    return gDialogs->askStartup(modes, answer);
}

std::string SdlAskCompressor(std::span<const CaptureEncoderInfo> encoders, const std::string& preselected)
{
    // Same precondition as SdlAskStartup; an empty name means Cancel.
    return gDialogs->askCompressor(encoders, preselected);
}
