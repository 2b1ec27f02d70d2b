// The engine's log stream: a null sink unless told to keep its texts.
#include "common/log.h"

#include <fstream>
#include <iostream>

LogStream& LogStream::operator<<(std::string_view text)
{
    if (sink) {
        sink->write(text.data(), static_cast<std::streamsize>(text.size()));
        // A kept log is read while the show runs and after a crash of the
        // driver: push every line out as it ends.
        if (!text.empty() && text.back() == '\n') sink->flush();
    }
    return *this;
}

LogStream& LogStream::operator<<(char c)
{
    if (sink) {
        sink->put(c);
        if (c == '\n') sink->flush();
    }
    return *this;
}

bool LogStream::KeepIn(const std::string& path)
{
    Discard();
    if (path == "-") {
        sink = &std::cerr;
        return true;
    }
    auto file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!*file) return false;
    owned = std::move(file);
    sink = owned.get();
    return true;
}

void LogStream::Flush()
{
    if (sink) sink->flush();
}

void LogStream::Discard()
{
    Flush();
    sink = nullptr;
    owned.reset();
}

LogStream& Log()
{
    static LogStream log;
    return log;
}
