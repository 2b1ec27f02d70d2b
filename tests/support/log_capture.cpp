/*
 * Routes the engine log into a file in a temporary folder for as long as the capture lives.
 */
#include "support/log_capture.h"

#include "common/log.h"

#include <fstream>
#include <sstream>

LogCapture::LogCapture()
{
    Log().KeepIn((dir.Path() / "log.txt").string());
}

LogCapture::~LogCapture()
{
    Log().Discard();
}

std::string LogCapture::Text() const
{
    // Flushes first so that buffered lines reach the file.
    Log().Flush();
    return ReadFileText(dir.Path() / "log.txt");
}

std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
