// The timeline: built once from the compiled calls, then asked once per frame
// for the part that covers the show time. The sorts are the show format's
// selection sorts: calls of equal order may change places, and scripts rely
// on the resulting order.
#include "script/timeline.h"

#include "common/log.h"
#include "script/procedures.h"
#include "script/show.h"

#include <utility>

// Builds the parts in three passes. It sorts every call's start and end, with two extra zeros,
// into one list of bounds. Each pair of neighbouring bounds that differ becomes a part from a to
// z, holding every call that covers a. Each part's calls are then sorted by order. Example: calls
// [0,100) and [50,200) give bounds 0,0,0,50,100,200 and three parts, ending at 50 (first call),
// 100 (both) and 200 (second).
bool BuildTimeline(Show& show)
{
    TimelineState& timeline = show.timeline;
    Log() << "============= Initializing parts ==================\n";
    timeline.parts.clear();
    // Restarts RunTimeline's cached search from the first part, since the old part indices no
    // longer mean anything.
    timeline.activePart = 0;

    std::vector<std::int32_t> bounds{0, 0};
    for (const auto& call : show.script.calls) {
        bounds.push_back(call->start);
        bounds.push_back(call->end);
    }
    // Selection sort, ascending, so firstStart is the smallest bound; the two extra zeros make it
    // 0 or below.
    for (std::size_t j = 0; j + 1 < bounds.size(); ++j) {
        std::size_t m = j;
        for (std::size_t k = j + 1; k < bounds.size(); ++k)
            if (bounds[k] < bounds[m]) m = k;
        std::swap(bounds[j], bounds[m]);
    }
    timeline.firstStart = bounds.front();

    for (std::size_t j = 0; j + 1 < bounds.size(); ++j) {
        std::int32_t a = bounds[j], z = bounds[j + 1];
        // Equal neighbouring bounds, such as the extra zeros or two calls sharing a time, span no
        // time and make no part.
        if (a == z) continue;
        if (timeline.parts.size() >= static_cast<std::size_t>(kMaxParts)) {
            Log() << "ERROR : the script needs more than " << kMaxParts << " timeline parts\n";
            // The partial list is dropped so that a failed build leaves no parts to run.
            timeline.parts.clear();
            return false;
        }
        auto part = std::make_unique<Part>();
        part->end = z;
        for (const auto& call : show.script.calls) {
            // A call belongs to the part when start <= a < end. No bound lies strictly between a
            // and z, so such a call stays active up to z. A call whose end is not after its start
            // matches no a and runs in no part.
            if (call->start > a || call->end <= a) continue;
            if (part->callCount >= kMaxCallsPerPart) {
                Log() << "ERROR : more than " << kMaxCallsPerPart << " calls run at show time " << a << "\n";
                timeline.parts.clear();
                return false;
            }
            part->calls[part->callCount++] = call.get();
        }
        timeline.parts.push_back(std::move(part));
    }

    for (auto& part : timeline.parts) {
        // Orders each part's calls by ascending order value with a selection sort, which is not
        // stable.
        for (int j = 0; j + 1 < part->callCount; ++j) {
            int m = j;
            for (int k = j + 1; k < part->callCount; ++k)
                if (part->calls[k]->order < part->calls[m]->order) m = k;
            std::swap(part->calls[j], part->calls[m]);
        }
    }
    Log() << "Parts = " << static_cast<int>(timeline.parts.size()) << "\n";
    Log() << "============= Initialization DONE ==================\n";
    return true;
}

// Finds the part covering `time`, starting from the part used last. Part i covers the times from
// the end of part i-1 up to, but not including, its own end. The first loop steps back after a
// seek to an earlier time; the second steps forward, often by a single part per frame.
bool RunTimeline(Show& show, double time, TimelineCallRunner runner)
{
    TimelineState& timeline = show.timeline;
    auto& parts = timeline.parts;
    int& active = timeline.activePart;
    const int count = static_cast<int>(parts.size());
    while (active > 0 && parts[active - 1]->end > time) --active;
    while (active < count && parts[active]->end <= time) ++active;
    // Past the end of the last part, nothing runs; an empty timeline always returns false.
    if (active >= count) return false;
    Part& part = *parts[active];
    ProcContext ctx{show, time};
    // Each call is handed to the runner when one is given, which for the player's --profile lets
    // each call be timed; otherwise the handler is called directly with the call's own parameter
    // block.
    if (runner)
        for (int i = 0; i < part.callCount; ++i) runner(ctx, *part.calls[i]);
    else
        for (int i = 0; i < part.callCount; ++i) part.calls[i]->handler(ctx, &part.calls[i]->params);
    return true;
}
