#pragma once

#include "dsp/Chords.h"
#include "dsp/CombVoice.h"

#include <array>
#include <cstdint>

// The per-block parameter snapshot, already converted to engine units.
struct CombParams
{
    float pitch {};      // fractional MIDI note: note + cents / 100
    int32_t chord {};    // chord choice index
    float feedback {};   // signed fraction, -1 ... 1
    float damping {};    // fraction, 0 ... 1
    float lfoRate {};    // Hz
    float lfoDepth {};   // semitones of swing either way, 0 ... 1
    float stereo {};     // right channel's LFO lead as a fraction of a cycle
    float mix {};        // 0 = dry only, 1 = wet only
    float outputDb {};   // output gain in decibels
};

// The comb bank: up to four tuned combs per channel, one shared LFO sweeping their delays, a
// glide on every delay, tanh saturation of the normalised sum, a dry/wet cross-fade and an
// output gain. It allocates only in prepare(), so process() is safe on the audio thread.
class CombEngine
{
public:
    double sampleRate = 48000.0;
    std::array<std::array<CombVoice, maxCombsPerChord>, 2> combs;

    // A negative delay marks a slot that has had no delay since prepare(); its first sample
    // snaps to the target instead of gliding in from nowhere.
    std::array<std::array<double, maxCombsPerChord>, 2> smoothedDelay {};
    double lfoPhase = 0.0;

    // Rates of 1000 Hz or less are treated as 44100 Hz so that a bogus host rate still gives
    // a usable delay range.
    void prepare (double newSampleRate);

    // Processes both channels in place. numSamples < 1 leaves the buffers and the engine alone.
    void process (float* left, float* right, int numSamples, const CombParams& p) noexcept;
};
