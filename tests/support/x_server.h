// Tests of real windows on a private X server (Xvfb): the server itself,
// the window a process shows, keys typed into it (xdotool) and its pixels
// read back (Xlib), and the program under test running in the background.
#pragma once

#include "support/gl_context.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Starts Xvfb (1024 x 768, 24-bit) on a free display and points DISPLAY at
// it, for this process and every command it starts, until destroyed.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Ok() const { return pid > 0; }
    const std::string& Error() const { return error; }

private:
    int pid = -1;
    std::string error;
    std::optional<std::string> previousDisplay;
};

// Ends the current test when no X server could be started: a failure where
// GL is required (CI installs Xvfb and xdotool with everything else), a skip
// that names the reason otherwise.
#define REQUIRE_XVFB(server)                                                        \
    if (!(server).Ok()) {                                                           \
        if (GLRequired()) FAIL() << "no X server for the window tests: " << (server).Error(); \
        GTEST_SKIP() << "no X server for the window tests: " << (server).Error();  \
    }

// A window's pixels as read back from the X server, RGB, top row first.
struct WindowPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// The viewable top-level window of process `pid`, waiting up to `timeout`
// for it; 0 when none appeared.
unsigned long FindProcessWindow(int pid, std::chrono::milliseconds timeout);

// Reads the window's whole client area. False when the window is gone.
bool ReadWindow(unsigned long window, WindowPicture& picture);

// Gives the window the keyboard focus and types `keys` into it, one after
// the other, each held for a tenth of a second; in xdotool's names,
// separated by spaces ("space", "shift+Right", "r"). False when xdotool
// fails.
bool TypeKeys(unsigned long window, const std::string& keys);

// A command run through the shell in the background, in its own process
// group; stopped (with everything it started) when destroyed, unless it has
// ended. Its standard error goes to a file of its own.
class BackgroundCommand {
public:
    // `command` is run with `exec`: its process is the one Pid() names.
    BackgroundCommand(const std::string& command, const std::string& workDir = "");
    ~BackgroundCommand();
    BackgroundCommand(const BackgroundCommand&) = delete;
    BackgroundCommand& operator=(const BackgroundCommand&) = delete;

    int Pid() const { return pid; }
    // What the command has written to standard error so far.
    std::string Err() const;
    // The exit code once it has ended within `timeout`; nullopt while it runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

private:
    int pid = -1;
    std::optional<int> exitCode;
    std::string errPath;
};
