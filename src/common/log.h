// The engine's log: one stream that every subsystem sends its progress and
// error texts to. By default it is a null sink; `--log FILE` keeps every text,
// in order, exactly as it was sent. Numbers are printed as a C++ stream prints
// them by default.
#pragma once

#include <concepts>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

class LogStream {
public:
    LogStream& operator<<(std::string_view text);
    LogStream& operator<<(const char* text) { return *this << std::string_view(text ? text : "(null)"); }
    LogStream& operator<<(const std::string& text) { return *this << std::string_view(text); }
    LogStream& operator<<(char c);
    template <typename T>
        requires(std::integral<T> || std::floating_point<T>) && (!std::same_as<T, char>)
    LogStream& operator<<(T value)
    {
        if (sink) *sink << value;
        return *this;
    }

    // Keeps the log in FILE, or on standard error for "-". Returns false when
    // the file cannot be opened for writing.
    bool KeepIn(const std::string& path);
    // Back to the null sink (closes a kept file).
    void Discard();
    // Writes out what a kept log still buffers (texts are pushed out at each
    // line end anyway).
    void Flush();
    bool Keeping() const { return sink != nullptr; }

private:
    std::unique_ptr<std::ostream> owned;
    std::ostream* sink = nullptr;
};

// The one log of the process.
LogStream& Log();
