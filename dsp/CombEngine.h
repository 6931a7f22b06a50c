#pragma once

#include "dsp/Chords.h"
#include "dsp/CombVoice.h"

#include <array>
#include <cstdint>

// x86-64 builds carry a second copy of the engine's loops compiled for AVX2 (see CombEngine.cpp).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && ! defined(VORL_SINGLE_TARGET)
#define VORL_AVX2_COPY 1
#else
#define VORL_AVX2_COPY 0
#endif

#if defined(__GNUC__) || defined(__clang__)
#define VORL_ALWAYS_INLINE inline __attribute__ ((always_inline))
#else
#define VORL_ALWAYS_INLINE inline
#endif

// The per-block parameter snapshot, already converted to engine units.
struct CombParams
{
    float pitch {};    // fractional MIDI note: note + cents / 100
    int32_t chord {};  // chord choice index
    float feedback {}; // signed fraction, -1 ... 1
    float damping {};  // fraction, 0 ... 1
    float lfoRate {};  // Hz
    float lfoDepth {}; // semitones of swing either way, 0 ... 1
    float stereo {};   // right channel's LFO lead as a fraction of a cycle
    float mix {};      // 0 = dry only, 1 = wet only
    float outputDb {}; // output gain in decibels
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

    // Samples are processed in runs of this many, one comb at a time across the run (the
    // per-run scratch arrays live on the stack).
    static constexpr int runLength = 64;

    // Whether this engine may run the AVX2 copy of its loops where the processor has AVX2 (on by
    // default; both copies give the same output, which tests check by turning it off on one).
    void setWideVectors (bool allowed) noexcept { wideVectors = allowed; }

    // Rates of 1000 Hz or less are treated as 44100 Hz so that a bogus host rate still gives
    // a usable delay range.
    void prepare (double newSampleRate);

    // Processes both channels in place. numSamples < 1 leaves the buffers and the engine alone.
    void process (float* left, float* right, int numSamples, const CombParams& p) noexcept;

    // How long the engine's output can stay above -60 dBFS after its input stops, in seconds, for
    // input within full scale, given the settings that ring longest: worst.pitch the lowest root,
    // worst.lfoDepth the largest depth and worst.feedback, worst.mix and worst.outputDb the largest
    // feedback magnitude, mix and output gain (the chord and the damping are not read: every
    // chord's lowest comb is looked at, and damping only shortens the ring). The same at every
    // sample rate; see the definition for how it is worked out.
    static double ringSeconds (const CombParams& worst) noexcept;

private:
    bool wideVectors = true;

    // What process() works out once per block from the snapshot.
    struct BlockSetup
    {
        int32_t count = 1;                             // combs per channel
        float g = 0.0f, a = 0.0f;                      // loop gain, damping pole
        float w = 1.0f, mix = 0.0f, outputGain = 1.0f; // wet gain, dry/wet, output gain
        double increment = 0.0;                        // LFO radians per sample
        double swing = 0.0;                            // LFO depth in octaves
        bool hasSwing = false;                         // swing is not zero: the LFO moves the delays
        bool smallSwing = true;                        // |swing| <= 1/12
        double stereoOffset = 0.0, sinOffset = 0.0, cosOffset = 1.0;
        std::array<double, maxCombsPerChord> target {}; // delays the glides head for
    };

    void processRuns (float* left, float* right, int numSamples, const BlockSetup& b) noexcept;
#if VORL_AVX2_COPY
    void processRunsAvx2 (float* left, float* right, int numSamples, const BlockSetup& b) noexcept;
#endif

    // An upper bound on the magnitude of anything a channel's lines and filter states can hold.
    // While it is far below the float range no sum can overflow, so a run needs no per-sample
    // check; see processRuns().
    std::array<double, 2> linePeak {};
};
