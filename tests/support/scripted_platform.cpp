/*
 * Replaces the global platform table with one whose entries read state set through
 * ScriptedPlatform: an event queue, a nanosecond clock and fixed dialog answers. The entries are
 * plain functions, so they reach the object through a file-level pointer. The desktop table
 * supplies every entry not replaced.
 */
#include "support/scripted_platform.h"

namespace {

// The one platform in use at a time: the table's entries are plain functions.
ScriptedPlatform* gScripted = nullptr;
std::deque<PlatformEvent> gEvents;
std::int64_t gCount = 0;  // nanoseconds

constexpr std::int64_t kFrequency = 1000000000;

bool Headless()
{
    // Headless unless the test set `screen`. The entries dereference gScripted, so they must run
    // only while an object lives.
    return !gScripted->screen;
}

bool PollEvent(PlatformEvent& event)
{
    if (gEvents.empty()) return false;
    event = gEvents.front();
    gEvents.pop_front();
    return true;
}

void WaitEvent(int)
{
    // Never blocks and ignores the timeout; each call is only counted.
    ++gScripted->waits;
}

void PostQuit()
{
    gEvents.push_back({PlatformEventKind::Quit});
}

std::int64_t ClockFrequency()
{
    return kFrequency;
}

std::int64_t ClockCount()
{
    return gCount;
}

bool OpenDialogs(std::string& missing)
{
    missing.clear();
    return gScripted->dialogsAvailable;
}

std::vector<DisplayMode> DisplayModes()
{
    // Two fixed modes, whatever the machine offers.
    return {{640, 480, 32}, {800, 600, 32}};
}

bool AskStartup(std::span<const std::string>, StartupDialogAnswer& answer)
{
    ++gScripted->startupShown;
    answer = gScripted->startup;
    return gScripted->startupOk;
}

std::string AskCompressor(std::span<const CaptureEncoderInfo>, const std::string&)
{
    ++gScripted->compressorShown;
    return gScripted->compressor;
}

Platform ScriptedTable()
{
    Platform table = DesktopPlatform();
    table.headless = Headless;
    table.pollEvent = PollEvent;
    table.waitEvent = WaitEvent;
    table.postQuit = PostQuit;
    table.clockFrequency = ClockFrequency;
    table.clockCount = ClockCount;
    table.openDialogs = OpenDialogs;
    table.displayModes = DisplayModes;
    table.askStartup = AskStartup;
    table.askCompressor = AskCompressor;
    return table;
}

const Platform kScripted = ScriptedTable();

}  // namespace

// Keeps the previous table so it can be restored, and starts with an empty queue and a clock at 0.
ScriptedPlatform::ScriptedPlatform() : previous(gPlatform)
{
    gScripted = this;
    gEvents.clear();
    gCount = 0;
    gPlatform = &kScripted;
}

ScriptedPlatform::~ScriptedPlatform()
{
    gPlatform = previous;
    gScripted = nullptr;
    gEvents.clear();
}

void ScriptedPlatform::Push(PlatformEvent event)
{
    gEvents.push_back(event);
}

void ScriptedPlatform::Push(PlatformEventKind kind)
{
    gEvents.push_back({kind});
}

void ScriptedPlatform::Press(int key, bool shift, bool repeat)
{
    gEvents.push_back({PlatformEventKind::KeyDown, key, shift, repeat});
}

void ScriptedPlatform::Tap(int key)
{
    gEvents.push_back({PlatformEventKind::KeyDown, key});
    gEvents.push_back({PlatformEventKind::KeyUp, key});
}

std::size_t ScriptedPlatform::Queued() const
{
    return gEvents.size();
}

void ScriptedPlatform::SetClock(double seconds)
{
    // At one count per nanosecond, 1.5 seconds reads 1500000000. Fractions of a nanosecond are cut
    // off.
    gCount = static_cast<std::int64_t>(seconds * kFrequency);
}

void ScriptedPlatform::AdvanceClock(double seconds)
{
    gCount += static_cast<std::int64_t>(seconds * kFrequency);
}
