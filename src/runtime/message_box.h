// Message boxes of the runtime: start-up and release errors, the full-screen
// question. Every message also goes to standard error (prefixed with its
// caption), so that it is seen without a screen; a box is shown only when
// the show has a screen.
#pragma once

enum class BoxIcon { Exclamation, Information, Stop };

// Shows `text` under `caption` and waits for OK.
void ShowMessageBox(const char* text, const char* caption, BoxIcon icon);

// Asks a Yes/No question with the exclamation icon; true for Yes. Without a
// screen nobody can answer: false.
bool AskYesNo(const char* text, const char* caption);
