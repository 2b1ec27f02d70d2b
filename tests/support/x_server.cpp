/*
 * Manages a private Xvfb display for window tests and the helpers that work on it. XvfbServer
 * forks Xvfb, reads the display number it reports through a pipe and points DISPLAY there,
 * restoring the old value on destruction. FindProcessWindow, ReadWindow and TypeKeys each open
 * their own connection through DISPLAY, so they need a running server. BackgroundCommand runs a
 * shell command in its own process group, sends its standard error to a temporary file, polls for
 * its exit and kills the group on destruction unless it was reaped.
 */
#include "support/x_server.h"

#include "support/log_capture.h"
#include "support/run_binary.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The window's process as it announced it (_NET_WM_PID), or -1.
long WindowPid(Display* display, Window window)
{
    static Atom pidAtom = None;
    // The atom is looked up once and cached; with only_if_exists set to True, XInternAtom returns
    // None when no client has created _NET_WM_PID, and then no window can match.
    if (pidAtom == None) pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return -1;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

// The first viewable window below `root` (itself included) that `pid` shows.
Window FindIn(Display* display, Window window, int pid)
{
    XWindowAttributes attributes;
    if (WindowPid(display, window) == pid && XGetWindowAttributes(display, window, &attributes) &&
        attributes.map_state == IsViewable)
        return window;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) found = FindIn(display, children[i], pid);
    if (children) XFree(children);
    return found;
}

// Errors about windows that went away while they were looked at are
// expected; Xlib's default handler would end the test program.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

XvfbServer::XvfbServer()
{
    // Both tools are checked through the shell first, so a missing one becomes an Error() text
    // rather than a failed exec.
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0) {
        error = "Xvfb or xdotool is not installed";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        error = "no pipe";
        return;
    }
    pid = fork();
    if (pid == 0) {
        // Xvfb picks a free display and writes its number to descriptor 3.
        dup2(fds[1], 3);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // If the exec fails, the child exits with 127 and the pipe closes without a number, which
        // the parent reports as not started.
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // A failed fork (pid < 0) also ends up here, because nothing writes to the pipe; pid is reset
    // to -1 so that Ok() and the destructor treat the server as absent.
    if (pid < 0 || number.empty()) {
        error = "Xvfb did not start";
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
        return;
    }
    if (const char* display = std::getenv("DISPLAY")) previousDisplay = display;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    // The handler is installed for the whole process, so later Xlib errors, such as those from
    // windows that vanish while FindIn walks the tree, are ignored.
    XSetErrorHandler(IgnoreXError);
}

XvfbServer::~XvfbServer()
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // DISPLAY is restored only after Xvfb has been reaped; a variable that was unset before is
    // unset again.
    if (previousDisplay)
        setenv("DISPLAY", previousDisplay->c_str(), 1);
    else
        unsetenv("DISPLAY");
}

unsigned long FindProcessWindow(int pid, std::chrono::milliseconds timeout)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    Window found = 0;
    // The whole tree is rescanned every 100 ms until the window appears or the timeout passes; a
    // zero timeout scans nothing.
    for (auto until = Clock::now() + timeout; !found && Clock::now() < until;) {
        found = FindIn(display, DefaultRootWindow(display), pid);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    XCloseDisplay(display);
    return found;
}

bool ReadWindow(unsigned long window, WindowPicture& picture)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XWindowAttributes attributes;
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, window, &attributes))
        image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image) {
        picture.width = attributes.width;
        picture.height = attributes.height;
        picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
        std::uint8_t* out = picture.rgb.data();
        // A 24-bit TrueColor visual: 8 bits a channel at the masks' places.
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                unsigned long pixel = XGetPixel(image, x, y);
                *out++ = static_cast<std::uint8_t>((pixel & image->red_mask) >> 16);
                *out++ = static_cast<std::uint8_t>((pixel & image->green_mask) >> 8);
                *out++ = static_cast<std::uint8_t>(pixel & image->blue_mask);
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return image != nullptr;
}

bool TypeKeys(unsigned long window, const std::string& keys)
{
    // Each key is held a moment, as a person types it: a program that looks
    // at its key table between frames (Escape) sees it down.
    std::string command = "xdotool windowfocus --sync " + std::to_string(window);
    std::istringstream names(keys);
    for (std::string key; names >> key;) command += " keydown " + key + " sleep 0.1 keyup " + key + " sleep 0.05";
    // For keys "space r" the command becomes: xdotool windowfocus --sync W keydown space sleep 0.1
    // keyup space sleep 0.05 keydown r sleep 0.1 keyup r sleep 0.05.
    return RunCommand(command).exitCode == 0;
}

BackgroundCommand::BackgroundCommand(const std::string& command, const std::string& workDir)
{
    // mkstemp creates and opens the file before the fork, so the child inherits the descriptor and
    // the parent knows the path for Err() and for removal.
    char pattern[] = "/tmp/miraveld-test-err-XXXXXX";
    int errFd = mkstemp(pattern);
    errPath = pattern;
    pid = fork();
    if (pid == 0) {
        // The child leads a new process group, so the destructor's kill(-pid) reaches the command
        // and anything it starts.
        setpgid(0, 0);
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(errFd, 2);
        std::string exec = "exec " + command;
        execl("/bin/sh", "sh", "-c", exec.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (errFd >= 0) close(errFd);
}

BackgroundCommand::~BackgroundCommand()
{
    // A command that WaitForExit has already reaped is not signalled; waitpid after the kill reaps
    // the killed one so that no zombie remains.
    if (pid > 0 && !exitCode) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove(errPath, ec);
}

std::string BackgroundCommand::Err() const
{
    return ReadFileText(errPath);
}

std::optional<int> BackgroundCommand::WaitForExit(std::chrono::milliseconds timeout)
{
    for (auto until = Clock::now() + timeout; !exitCode && pid > 0;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // A command ended by a signal records -1; once exitCode is set, later calls return it
            // without waiting again.
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        // The check is polled every 50 ms without blocking; a zero timeout checks once.
        if (Clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return exitCode;
}
