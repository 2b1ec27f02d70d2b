/*
 * Mirrors a box's text to standard error as one prefixed line.
 */
#include "platform/message_line.h"

#include <cstdio>
#include <string>

void PrintMessageLine(const char* text, const char* caption)
{
    std::string line(text);
    for (char& c : line)
        if (c == '\n') c = ' ';
    // A null or empty caption prints no caption field and no extra colon.
    if (caption && *caption)
        std::fprintf(stderr, "miraveld: %s: %s\n", caption, line.c_str());
    else
        std::fprintf(stderr, "miraveld: %s\n", line.c_str());
}
