#include "dsp/CombEngine.h"

#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;

    template <typename T>
    constexpr T limit (T value, T low, T high) noexcept
    {
        return value < low ? low : (value > high ? high : value);
    }

    // One period of 25 Hz, the lowest comb frequency, plus a few samples of headroom for the
    // interpolator's second tap and the delay clamp.
    constexpr double lowestCombFrequency = 25.0;
    int32_t delayLineLength (double rate) noexcept { return (int32_t) (rate / lowestCombFrequency) + 8; }

    // The pitches a comb is tuned within, whatever the parameters say.
    constexpr double lowestNote = 12.0, highestNote = 120.0;

    // A comb's output is y = g lp + x with |g| <= 0.99 and lp a weighted mean of values the line
    // already holds, so lines bounded by P stay bounded by P while |x| <= P / 100; 128 leaves room
    // for rounding. Up to this bound four outputs sum far below the float maximum (3.4e38).
    constexpr double peakPerInput = 128.0;
    constexpr double safePeak = 1.0e36;

    double measurePeak (const std::array<CombVoice, maxCombsPerChord>& voices) noexcept
    {
        auto peak = 0.0f;

        for (const auto& voice : voices)
        {
            peak = std::max (peak, std::abs (voice.dampState));

            for (auto value : voice.buffer)
                peak = std::max (peak, std::abs (value));
        }

        return (double) peak;
    }

    // The gain w on the sum of a chord's n combs before the tanh. Strong feedback piles up energy
    // in the loop; scaling the sum down keeps the tanh from flattening everything, and dividing by
    // the comb count keeps chords as loud as one comb.
    float sumGain (float g, int32_t n) noexcept { return ((1.0f - std::abs (g)) * 0.9f + 0.1f) / (float) n; }

    // The one-pole glide of a slot's delay (time constant about 500 samples, so retuning never
    // clicks) for a run of n samples, times the LFO's ratio. A slot with no delay yet snaps to its
    // target. Once the glide reaches a value its update no longer changes, it stays there.
    void glide (double& smoothed, double target, const double* ratio, double* delay, int n) noexcept
    {
        auto c = smoothed < 0.0 ? target : smoothed;
        const auto next = c + (target - c) * 0.002;

        if (! (next < c || next > c))
        {
            for (int i = 0; i < n; ++i)
                delay[i] = ratio[i] * c;
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                c += (target - c) * 0.002;
                delay[i] = ratio[i] * c;
            }
        }

        smoothed = c;
    }
}

void CombEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 1000.0 ? newSampleRate : 44100.0;

    const auto length = delayLineLength (sampleRate);

    for (auto& channel : combs)
        for (auto& voice : channel)
            voice.prepare (length);

    lfoPhase = 0.0;

    for (auto& channel : smoothedDelay)
        channel.fill (-1.0);

    linePeak.fill (0.0);
}

// The per-sample algorithm, run by run. Inlined into process() and into processRunsAvx2().
VORL_ALWAYS_INLINE void CombEngine::processRuns (float* left, float* right, int numSamples, const BlockSetup& b) noexcept
{
    float* const channels[2] = { left, right };

    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto n = std::min (runLength, numSamples - start);
        double phase[runLength], ratio[2][runLength];

        for (int i = 0; i < n; ++i)
        {
            lfoPhase += b.increment;

            if (lfoPhase > twoPi)
                lfoPhase -= twoPi;

            phase[i] = lfoPhase;
        }

        if (! b.hasSwing)
        {
            // No LFO depth: every ratio is exactly 1, as 2^0 is.
            std::fill_n (ratio[0], n, 1.0);
            std::fill_n (ratio[1], n, 1.0);
        }
        else if (b.smallSwing)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto lfo = fastmath::sinCos (phase[i]);
                ratio[0][i] = fastmath::exp2Small (-lfo.sin * b.swing);
                ratio[1][i] = fastmath::exp2Small (-(lfo.sin * b.cosOffset + lfo.cos * b.sinOffset) * b.swing);
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                ratio[0][i] = std::exp2 (-std::sin (phase[i]) * b.swing);
                ratio[1][i] = std::exp2 (-std::sin (phase[i] + b.stereoOffset) * b.swing);
            }
        }

        for (size_t ch = 0; ch < 2; ++ch)
        {
            auto* const io = channels[ch] + start;
            float x[runLength], sum[runLength];
            auto inputPeak = 0.0f;

            for (int i = 0; i < n; ++i)
            {
                // A host can hand over a NaN or an infinity (a broken plug-in upstream, a bad file).
                // In a recursive filter one such sample would ring in the delay lines for good, so
                // it is heard as silence instead; finite samples pass untouched.
                x[i] = std::isfinite (io[i]) ? io[i] : 0.0f;
                inputPeak = std::max (inputPeak, std::abs (x[i]));
                sum[i] = 0.0f;
            }

            // Only the chord's slots run; the others keep their line and glide state frozen so
            // that they pick up where they left off when a later chord uses them again.
            double delay[maxCombsPerChord][runLength];

            for (int32_t k = 0; k < b.count; ++k)
                glide (smoothedDelay[ch][(size_t) k], b.target[(size_t) k], ratio[ch], delay[k], n);

            const auto peak = std::max (linePeak[ch], peakPerInput * (double) inputPeak);

            if (peak <= safePeak)
            {
                // No sum can overflow in this run, so each comb runs across it in turn, adding into
                // the sums in slot order as the per-sample form does.
                linePeak[ch] = peak;

                for (int32_t k = 0; k < b.count; ++k)
                    combs[ch][(size_t) k].processAdding<(size_t) runLength> (x, delay[k], b.g, b.a, sum, n);
            }
            else
            {
                // Input near the float range: sample by sample, and if the loops overflow the
                // channel starts again from silent lines.
                for (int i = 0; i < n; ++i)
                {
                    auto total = 0.0f;

                    for (int32_t k = 0; k < b.count; ++k)
                        total += combs[ch][(size_t) k].process (x[i], delay[k][i], b.g, b.a);

                    if (! std::isfinite (total))
                    {
                        total = 0.0f;
                        for (auto& voice : combs[ch])
                            voice.clear();
                    }

                    sum[i] = total;
                }

                linePeak[ch] = measurePeak (combs[ch]);
            }

            for (int i = 0; i < n; ++i)
            {
                const auto wet = fastmath::tanh (b.w * sum[i]);
                io[i] = ((wet - x[i]) * b.mix + x[i]) * b.outputGain;
            }
        }
    }
}

void CombEngine::process (float* left, float* right, int numSamples, const CombParams& p) noexcept
{
    BlockSetup b;
    const auto chord = clampChordIndex (p.chord);
    b.count = getChordCombCount (chord);

    b.g = limit (p.feedback, -0.99f, 0.99f);
    b.a = limit (p.damping, 0.0f, 1.0f) * 0.9f;

    b.w = sumGain (b.g, b.count);
    b.mix = p.mix;
    b.outputGain = std::pow (10.0f, p.outputDb / 20.0f);

    const auto rate = limit ((double) p.lfoRate, 0.01, 20.0);
    b.increment = rate * twoPi / sampleRate;

    for (int32_t i = 0; i < b.count; ++i)
    {
        // Interval and pitch are summed in double so the fine tune keeps full precision.
        const auto note = limit ((double) getChordInterval (chord, i) + (double) p.pitch, lowestNote, highestNote);
        b.target[(size_t) i] = sampleRate / noteToFrequency (note);
    }

    if (numSamples < 1)
        return;

    const auto depth = (double) p.lfoDepth;
    b.stereoOffset = (double) p.stereo * twoPi;

    // The right channel's sine follows from the left's: sin(phi + o) = sin phi cos o + cos phi sin o.
    b.sinOffset = std::sin (b.stereoOffset);
    b.cosOffset = std::cos (b.stereoOffset);

    // Positive sine shortens the delays, i.e. raises the pitch; depth 1 swings a semitone.
    // Within one semitone (the parameter's whole range) the power of two has a short series.
    b.swing = depth / 12.0;
    b.hasSwing = b.swing < 0.0 || b.swing > 0.0;
    b.smallSwing = std::abs (depth) <= 1.0;

#if VORL_AVX2_COPY
    if (wideVectors && __builtin_cpu_supports ("avx2"))
    {
        processRunsAvx2 (left, right, numSamples, b);
        return;
    }
#endif

    processRuns (left, right, numSamples, b);
}

#if VORL_AVX2_COPY
// The same loops compiled for AVX2, whose vectors are twice as wide. AVX2 brings no fused
// multiply-add, so this copy rounds every operation as the baseline one does and its output is
// identical; process() picks it on processors that have AVX2.
__attribute__ ((target ("avx2"))) void CombEngine::processRunsAvx2 (float* left, float* right, int numSamples, const BlockSetup& b) noexcept
{
    processRuns (left, right, numSamples, b);
}
#endif

double CombEngine::ringSeconds (const CombParams& worst) noexcept
{
    // Once the input has stopped, each output sample is mix * G * tanh (w * sum), and the tanh and
    // the gains come after the loops, so nothing in a loop limits what it holds but its input.
    // Each trip round a loop scales what it holds by at most |g| (the damping low-pass and the
    // interpolation pass at most all of it), so the output can stay above -60 dBFS for as many
    // trips as w * sum takes to fall by |g| a trip from the most it can hold to the level at which
    // the output is at -60 dBFS, each trip as long as the longest loop.
    const auto feedback = limit (worst.feedback, -0.99f, 0.99f);
    const auto g = std::abs ((double) feedback);
    if (! (g > 0.0))
        return 0.0;

    // The most w * sum can hold. A line bounded by P stays bounded by P while |x| <= (1 - |g|) P,
    // so with input within full scale no comb holds more than fullScale / (1 - |g|), which an
    // in-tune input held long enough comes close to; n combs sum to at most n times that and w
    // divides by n. At 99 % feedback that is 10.9 in the tanh, 20.7 dB into its saturation: the
    // output sits at full level long after the input has stopped before it starts to fall.
    constexpr double fullScale = 1.0;
    const auto loudestSum = (double) sumGain (feedback, 1) * fullScale / (1.0 - g);

    // The loudest the output can be is the tanh's ceiling of 1 times the mix and the output gain
    // (+12 dB at most, 4 times full scale); it is at the floor once w * sum has fallen to the atanh
    // of the floor over that.
    constexpr double floorDb = -60.0;
    const auto floorLevel = std::pow (10.0, floorDb / 20.0);
    const auto loudestOutput = std::abs ((double) worst.mix) * std::pow (10.0, (double) worst.outputDb / 20.0);
    if (! (loudestOutput > floorLevel))
        return 0.0;
    const auto quietSum = std::atanh (floorLevel / loudestOutput);

    // The longest trip: the lowest comb of any chord, its delay stretched by the LFO's swing
    // (depth 1 is a semitone down at the bottom of the sine), but never longer than the line's one
    // period of 25 Hz.
    auto longestDelay = 0.0;
    for (int32_t chord = 0; chord < numChords; ++chord)
        for (int32_t slot = 0; slot < getChordCombCount (chord); ++slot)
        {
            const auto note = limit ((double) getChordInterval (chord, slot) + (double) worst.pitch, lowestNote, highestNote);
            const auto swing = std::pow (2.0, std::abs ((double) worst.lfoDepth) / 12.0);
            longestDelay = std::max (longestDelay, std::min (swing / noteToFrequency (note), 1.0 / lowestCombFrequency));
        }

    const auto trips = std::log (loudestSum / quietSum) / -std::log (g);
    return std::max (trips, 0.0) * longestDelay;
}
