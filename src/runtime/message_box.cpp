// Message boxes on SDL, mirrored to standard error.
#include "runtime/message_box.h"

#include "runtime/runtime_state.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace {

// Maps each BoxIcon to the SDL flag that picks the box's icon: Exclamation gives a warning box,
// Information an information box, Stop an error box.
Uint32 SdlFlags(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Exclamation: return SDL_MESSAGEBOX_WARNING;
    case BoxIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
    case BoxIcon::Stop: return SDL_MESSAGEBOX_ERROR;
    }
    // Reached only by a value outside the three enumerators, which an enum class can hold through
    // a cast; such a box shows as an error.
    return SDL_MESSAGEBOX_ERROR;
}

// One line on standard error: "miraveld: CAPTION: text" with the text's line
// breaks turned into spaces.
void PrintMessage(const char* text, const char* caption)
{
    // A copy, so the caller's text keeps its line breaks for the box itself.
    std::string line(text);
    for (char& c : line)
        if (c == '\n') c = ' ';
    // A null or empty caption drops its part: an empty caption prints "miraveld: text".
    if (caption && *caption)
        std::fprintf(stderr, "miraveld: %s: %s\n", caption, line.c_str());
    else
        std::fprintf(stderr, "miraveld: %s\n", line.c_str());
}

}  // namespace

void ShowMessageBox(const char* text, const char* caption, BoxIcon icon, const std::string& errorText)
{
    PrintMessage(errorText.empty() ? text : errorText.c_str(), caption);
    // Headless play stops after standard error, so nothing waits for a click nobody can give.
    if (IsHeadless()) return;
    SDL_ShowSimpleMessageBox(SdlFlags(icon), caption, text, nullptr);
}

bool AskYesNo(const char* text, const char* caption)
{
    PrintMessage(text, caption);
    if (IsHeadless()) return false;
    // Button ids are 1 for Yes and 0 for No; Return picks Yes, Escape picks No.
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
    // A box SDL cannot show counts as No, and so does any answer other than button 1.
    if (SDL_ShowMessageBox(&box, &answer) != 0) return false;
    return answer == 1;
}
