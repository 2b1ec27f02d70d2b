// Message boxes of the runtime: start-up and release errors, the full-screen
// question. Every message also goes to standard error (prefixed with its
// caption), so that it is seen without a screen; a box is shown only when
// the show has a screen.
#pragma once

#include <string>

enum class BoxIcon { Exclamation, Information, Stop };

// Shows `text` under `caption` and waits for OK. The box keeps the show
// format's words; standard error gets `errorText` in their place when it is
// given: the same words with the real file and the real reason.
void ShowMessageBox(const char* text, const char* caption, BoxIcon icon, const std::string& errorText = {});

// Asks a Yes/No question with the exclamation icon; true for Yes. Without a
// screen nobody can answer: false.
bool AskYesNo(const char* text, const char* caption);
