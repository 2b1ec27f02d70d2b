// The music settings and the script calls that fill them.
#include "media/music_settings.h"

#include "script/builtins.h"

#include <cstring>

MusicSettings gMusicSettings;

void ResetMusicSettings()
{
    gMusicSettings = MusicSettings{};
}

void* ProcMusic(ParamBlock* p)
{
    const char* name = TextParam(p, 0);
    gMusicSettings.enabled = true;
    gMusicSettings.fileName.assign(name, strnlen(name, 127));
    if (ParamGiven(p, 1)) gMusicSettings.volume = IntParam(p, 1);
    return nullptr;
}

void* ProcWind(ParamBlock* p)
{
    std::int32_t start = IntParam(p, 0);
    gMusicSettings.startSeconds = start / 100.0;
    // Unsigned: a large start wraps instead of overflowing.
    gMusicSettings.startPosition = ParamGiven(p, 1) ? IntParam(p, 1)
                                                    : static_cast<std::int32_t>(static_cast<std::uint32_t>(start) *
                                                                                (kMusicBytesPerSecond / 100u));
    return nullptr;
}

void* ProcAnchorAdd(ParamBlock* p)
{
    std::int32_t time = IntParam(p, 0);
    MusicAnchor anchor;
    anchor.seconds = static_cast<float>(time / 100.0);
    anchor.position =
        ParamGiven(p, 1) ? IntParam(p, 1) : TruncateToInt(static_cast<double>(anchor.seconds) * kMusicBytesPerSecond);
    auto at = gMusicSettings.anchors.begin();
    while (at != gMusicSettings.anchors.end() && at->seconds < anchor.seconds) ++at;
    gMusicSettings.anchors.insert(at, anchor);
    return nullptr;
}
