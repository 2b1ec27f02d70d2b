// The audio table on Web Audio (web_audio.h); the page's glue
// (Module.miraveld.audio) holds the context, the decoded buffers and the
// source playing.
#include "platform/web_audio.h"

#include <emscripten/emscripten.h>

#include <cstdint>

namespace {

// A track is the glue's number for a loaded file, never 0.
MusicTrack* TrackOf(int id)
{
    return reinterpret_cast<MusicTrack*>(static_cast<std::intptr_t>(id));
}

int IdOf(MusicTrack* track)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(track));
}

EM_JS(bool, PageOpenOutput, (), { return Module.miraveld.audio.openOutput(); });
EM_JS(void, PageCloseOutput, (), { Module.miraveld.audio.closeOutput(); });
EM_JS(int, PageLoad, (const char* path), { return Module.miraveld.audio.load(UTF8ToString(path)); });
EM_JS(bool, PagePlay, (int track, double seconds, int volume),
      { return Module.miraveld.audio.play(track, seconds, volume); });
EM_JS(void, PageStop, (int track), { Module.miraveld.audio.stop(track); });
EM_JS(void, PageRelease, (int track), { Module.miraveld.audio.release(track); });

bool OpenOutput(std::string& error)
{
    if (PageOpenOutput()) return true;
    error = "the page's Web Audio context (started by its Start button)";
    return false;
}

void CloseOutput()
{
    PageCloseOutput();
}

// The file is read here; a file the browser cannot decode is reported on
// the page when its decoding fails.
MusicTrack* Load(const char* path, std::string& error)
{
    const int id = PageLoad(path);
    if (id == 0) error = "the file cannot be read";
    return id ? TrackOf(id) : nullptr;
}

bool Play(MusicTrack* track, double seconds, int volume)
{
    return PagePlay(IdOf(track), seconds, volume);
}

void Release(MusicTrack* track)
{
    if (track) PageRelease(IdOf(track));
}

void Stop(MusicTrack* track)
{
    PageStop(IdOf(track));
}

const AudioModule kWebAudio = {
    .openOutput = OpenOutput,
    .closeOutput = CloseOutput,
    .load = Load,
    .play = Play,
    .release = Release,
    .stop = Stop,
};

}  // namespace

const AudioModule& WebAudio()
{
    return kWebAudio;
}
