// The timeline: built once from the compiled calls, then asked once per frame
// for the part that covers the show time. The sorts are the show format's
// selection sorts: calls of equal order may change places, and scripts rely
// on the resulting order.
#include "script/timeline.h"

#include "common/log.h"
#include "script/procedures.h"

#include <utility>

TimelineState gTimeline;

void ResetTimeline()
{
    gTimeline = TimelineState{};
}

int BuildTimeline()
{
    Log() << "============= Initializing parts ==================\n";
    gTimeline.parts.clear();
    gTimeline.activePart = 0;

    std::vector<std::int32_t> bounds{0, 0};
    for (const auto& call : gScript.calls) {
        bounds.push_back(call->start);
        bounds.push_back(call->end);
    }
    for (std::size_t j = 0; j + 1 < bounds.size(); ++j) {
        std::size_t m = j;
        for (std::size_t k = j + 1; k < bounds.size(); ++k)
            if (bounds[k] < bounds[m]) m = k;
        std::swap(bounds[j], bounds[m]);
    }
    gTimeline.firstStart = bounds.front();

    for (std::size_t j = 0; j + 1 < bounds.size(); ++j) {
        std::int32_t a = bounds[j], z = bounds[j + 1];
        if (a == z) continue;
        if (gTimeline.parts.size() >= static_cast<std::size_t>(kMaxParts)) {
            Log() << "ERROR : the script needs more than " << kMaxParts << " timeline parts\n";
            gTimeline.parts.clear();
            return 0;
        }
        auto part = std::make_unique<Part>();
        part->end = z;
        for (const auto& call : gScript.calls) {
            if (call->start > a || call->end <= a) continue;
            if (part->callCount >= kMaxCallsPerPart) {
                Log() << "ERROR : more than " << kMaxCallsPerPart << " calls run at show time " << a << "\n";
                gTimeline.parts.clear();
                return 0;
            }
            part->calls[part->callCount++] = call.get();
        }
        gTimeline.parts.push_back(std::move(part));
    }

    for (auto& part : gTimeline.parts) {
        for (int j = 0; j + 1 < part->callCount; ++j) {
            int m = j;
            for (int k = j + 1; k < part->callCount; ++k)
                if (part->calls[k]->order < part->calls[m]->order) m = k;
            std::swap(part->calls[j], part->calls[m]);
        }
    }
    Log() << "Parts = " << static_cast<int>(gTimeline.parts.size()) << "\n";
    Log() << "============= Initialization DONE ==================\n";
    return 1;
}

int RunTimeline(double time)
{
    gTimeline.showTime = time;
    auto& parts = gTimeline.parts;
    int& active = gTimeline.activePart;
    const int count = static_cast<int>(parts.size());
    while (active > 0 && parts[active - 1]->end > time) --active;
    while (active < count && parts[active]->end <= time) ++active;
    if (active >= count) return 0;
    Part& part = *parts[active];
    if (gTimeline.callRunner)
        for (int i = 0; i < part.callCount; ++i) gTimeline.callRunner(*part.calls[i]);
    else
        for (int i = 0; i < part.callCount; ++i) part.calls[i]->handler(&part.calls[i]->params);
    return 1;
}
