#include "dsp/CombEngine.h"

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
    int32_t delayLineLength (double rate) noexcept
    {
        return (int32_t) (rate / 25.0) + 8;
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
}

void CombEngine::process (float* left, float* right, int numSamples, const CombParams& p) noexcept
{
    const auto chord = clampChordIndex (p.chord);
    const auto count = getChordCombCount (chord);

    const auto g = limit (p.feedback, -0.99f, 0.99f);
    const auto a = limit (p.damping, 0.0f, 1.0f) * 0.9f;

    // Strong feedback piles up energy in the loop; scaling the sum down keeps the tanh from
    // flattening everything, and dividing by the comb count keeps chords as loud as one comb.
    const auto w = ((1.0f - std::abs (g)) * 0.9f + 0.1f) / (float) count;
    const auto outputGain = std::pow (10.0f, p.outputDb / 20.0f);

    const auto rate = limit ((double) p.lfoRate, 0.01, 20.0);
    const auto increment = rate * twoPi / sampleRate;

    std::array<double, maxCombsPerChord> target {};

    for (int32_t i = 0; i < count; ++i)
    {
        // Interval and pitch are summed in double so the fine tune keeps full precision.
        const auto note = limit ((double) getChordInterval (chord, i) + (double) p.pitch, 12.0, 120.0);
        target[(size_t) i] = sampleRate / noteToFrequency (note);
    }

    if (numSamples < 1)
        return;

    float* const channels[2] = { left, right };
    const auto stereoOffset = (double) p.stereo * twoPi;
    const auto depth = (double) p.lfoDepth;

    for (int s = 0; s < numSamples; ++s)
    {
        lfoPhase += increment;

        if (lfoPhase > twoPi)
            lfoPhase -= twoPi;

        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto phase = ch == 0 ? lfoPhase : lfoPhase + stereoOffset;

            // Positive sine shortens the delays, i.e. raises the pitch; depth 1 swings a semitone.
            const auto ratio = std::pow (2.0, -std::sin (phase) * depth / 12.0);

            // A host can hand over a NaN or an infinity (a broken plug-in upstream, a bad file). In
            // a recursive filter one such sample would ring in the delay lines for good, so it is
            // heard as silence instead; finite samples pass untouched.
            auto& sample = channels[ch][s];
            const auto x = std::isfinite (sample) ? sample : 0.0f;
            auto sum = 0.0f;

            // Only the chord's slots run; the others keep their line and glide state frozen so
            // that they pick up where they left off when a later chord uses them again.
            for (int32_t k = 0; k < count; ++k)
            {
                const auto t = target[(size_t) k];
                auto c = smoothedDelay[ch][(size_t) k];

                if (c < 0.0)
                    c = t;

                // One-pole glide, time constant about 500 samples, so retuning never clicks.
                c += (t - c) * 0.002;
                smoothedDelay[ch][(size_t) k] = c;

                sum += combs[ch][(size_t) k].process (x, ratio * c, g, a);
            }

            // Input so large that the loops overflow (around 1e36, far beyond any real signal) would
            // leave infinities in the lines; such a channel starts again from silent lines.
            if (! std::isfinite (sum))
            {
                sum = 0.0f;
                for (auto& voice : combs[ch])
                    voice.clear();
            }

            const auto wet = std::tanh (w * sum);
            sample = ((wet - x) * p.mix + x) * outputGain;
        }
    }
}
