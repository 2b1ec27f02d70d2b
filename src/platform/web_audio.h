// The music on Web Audio: the audio table (media/audio_module.h) whose
// calls the page's glue carries out. The browser decodes the file (Ogg
// Vorbis, MP3 or WAV) itself, after it was loaded; a play asked for before
// the decoding ends starts when it ends, as far into the music as the time
// since the request, so the music keeps in step with the show clock.
#pragma once

#include "media/audio_module.h"

const AudioModule& WebAudio();
