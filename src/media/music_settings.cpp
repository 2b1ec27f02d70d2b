// The music settings and the script calls that fill them.
#include "media/music_settings.h"

#include "script/builtins.h"
#include "script/show.h"

#include <cstring>

void* ProcMusic(ProcContext& ctx, ParamBlock* p)
{
    const char* name = TextParam(p, 0);
    ctx.show.music->enabled = true;
    // The name is cut at 127 bytes, even when the text parameter runs longer.
    ctx.show.music->fileName.assign(name, strnlen(name, 127));
    if (ParamGiven(p, 1)) ctx.show.music->volume = IntParam(p, 1);
    return nullptr;
}

void* ProcWind(ProcContext& ctx, ParamBlock* p)
{
    // The start arrives in hundredths of a second: 250 gives 2.5 seconds and, with no explicit
    // position, 250 × 882 = 220500 bytes.
    std::int32_t start = IntParam(p, 0);
    ctx.show.music->startSeconds = start / 100.0;
    // Unsigned: a large start wraps instead of overflowing.
    ctx.show.music->startPosition = ParamGiven(p, 1) ? IntParam(p, 1)
                                                    : static_cast<std::int32_t>(static_cast<std::uint32_t>(start) *
                                                                                (kMusicBytesPerSecond / 100u));
    return nullptr;
}

void* ProcAnchorAdd(ProcContext& ctx, ParamBlock* p)
{
    std::int32_t time = IntParam(p, 0);
    MusicAnchor anchor;
    anchor.seconds = static_cast<float>(time / 100.0);
    anchor.position =
        ParamGiven(p, 1) ? IntParam(p, 1) : TruncateToInt(static_cast<double>(anchor.seconds) * kMusicBytesPerSecond);
    auto at = ctx.show.music->anchors.begin();
    while (at != ctx.show.music->anchors.end() && at->seconds < anchor.seconds) ++at;
    ctx.show.music->anchors.insert(at, anchor);
    return nullptr;
}
