// The show's instruments: each call renders one note or hit into a stereo
// track, starting at `start` seconds. Pitches are MIDI notes; gains are
// linear, 1 being the instrument's full voice.
#pragma once

#include "synth.h"

// A soft chord voice: detuned sawtooths, slow attack and release, through a
// low-pass whose cutoff `brightness` (0..1) opens. It sounds for `held`
// seconds and then kPadRelease more.
constexpr float kPadRelease = 1.6f;
void PadNote(StereoTrack& out, double start, float held, float note, float gain, float brightness);
// A plucked bass: sawtooth over a square an octave down, its filter closing
// after each attack.
void BassNote(StereoTrack& out, double start, float held, float note, float gain);
// A short bright pluck for the arpeggio, placed at `pan` (-1 left .. 1 right).
void PluckNote(StereoTrack& out, double start, float held, float note, float gain, float pan);
// The lead: two detuned sawtooths with a vibrato that grows as a note is held.
void LeadNote(StereoTrack& out, double start, float held, float note, float gain);

// A kick drum: a sine falling from about 160 Hz to 48 Hz with a click on top.
void Kick(StereoTrack& out, double start, float gain);
// A hand clap: three quick band-passed noise bursts and a short tail.
void Clap(StereoTrack& out, double start, float gain);
// A closed hi-hat: high-passed noise dying in `decay` seconds.
void HiHat(StereoTrack& out, double start, float gain, float decay, float pan);
// A crash cymbal: bright noise ringing for three seconds.
void Crash(StereoTrack& out, double start, float gain);

// A low drone on `note` and the octave below from `start` to `end`, its
// filter breathing slowly and opening towards the end.
void Drone(StereoTrack& out, double start, double end, float note, float gain);
// Noise through a resonant band-pass rising from 150 Hz to 9 kHz between
// `start` and `end`, growing louder all the way.
void NoiseSweep(StereoTrack& out, double start, double end, float gain);
