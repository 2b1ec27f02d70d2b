// Encoding a stereo track as an Ogg Vorbis file with libvorbisenc.
#pragma once

#include "synth.h"

#include <cstdint>
#include <string>
#include <vector>

// The track at kSampleRate in variable bit rate of `quality` (-0.1 .. 1),
// one logical stream with a fixed serial number so that the same samples
// always give the same bytes. False with `error` set when the encoder
// refuses the settings.
bool EncodeOggVorbis(const StereoTrack& track, float quality, std::vector<std::uint8_t>& file, std::string& error);
