// Keeps the engine's log in a temporary file while it lives, so that a test
// can check the exact texts that were sent.
#pragma once

#include "support/temp_dir.h"

#include <string>

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything sent to the log so far.
    std::string Text() const;

private:
    TempDir dir;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadFileText(const std::filesystem::path& path);
