// A box's message as every platform puts it on standard error.
#pragma once

// One line on standard error: "miraveld: CAPTION: text" with the text's line
// breaks turned into spaces ("miraveld: text" without a caption).
void PrintMessageLine(const char* text, const char* caption);
