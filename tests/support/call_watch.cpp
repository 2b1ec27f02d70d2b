#include "support/call_watch.h"

#include "script/show.h"

#include <map>

namespace {

WatchedCalls watched;
// Each watched call's own handler, by its parameter block (one per call).
std::map<const ParamBlock*, ProcHandler> handlers;

void* CountedCall(ProcContext& ctx, ParamBlock* params)
{
    ++watched.count;
    watched.lastTime = ctx.time;
    return handlers.at(params)(ctx, params);
}

}  // namespace

void WatchCalls(Show& show)
{
    for (auto& call : show.script.calls) {
        if (call->handler == CountedCall) continue;
        handlers[&call->params] = call->handler;
        call->handler = CountedCall;
    }
}

WatchedCalls& Watched()
{
    return watched;
}
