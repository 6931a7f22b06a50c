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

    // Strong feedback piles up energy in the loop; scaling the sum down keeps the tanh from
    // flattening everything, and dividing by the comb count keeps chords as loud as one comb.
    b.w = ((1.0f - std::abs (b.g)) * 0.9f + 0.1f) / (float) b.count;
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

double CombEngine::ringSeconds (float lowestPitch, float largestDepth, float largestFeedback) noexcept
{
    const auto g = std::abs ((double) limit (largestFeedback, -0.99f, 0.99f));
    if (! (g > 0.0))
        return 0.0;

    // The lowest comb of any chord, its delay stretched by the LFO's swing (depth 1 is a semitone
    // down at the bottom of the sine), but never longer than the line's one period of 25 Hz.
    auto longestDelay = 0.0;
    for (int32_t chord = 0; chord < numChords; ++chord)
        for (int32_t slot = 0; slot < getChordCombCount (chord); ++slot)
        {
            const auto note = limit ((double) getChordInterval (chord, slot) + (double) lowestPitch, lowestNote, highestNote);
            const auto swing = std::pow (2.0, std::abs ((double) largestDepth) / 12.0);
            longestDelay = std::max (longestDelay, std::min (swing / noteToFrequency (note), 1.0 / lowestCombFrequency));
        }

    return longestDelay * std::log (1000.0) / -std::log (g);
}
