// Effects over whole stereo tracks: a ping-pong echo and a room reverb.
#pragma once

#include "synth.h"

// Adds echoes of the track every `seconds`, bouncing between the sides,
// each `feedback` times the one before, the first at `wet`.
void PingPongDelay(StereoTrack& track, float seconds, float feedback, float wet);

// Adds the reverberation of `input` (a bank of damped combs into all-pass
// diffusers, one bank a side with slightly different lengths) to `out`.
// `room` (0..1) sets how long it rings, `damping` (0..1) how fast its highs fade.
void AddReverb(const StereoTrack& input, StereoTrack& out, float room, float damping, float gain);
