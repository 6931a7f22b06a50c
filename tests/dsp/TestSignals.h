#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// Deterministic test signals. The noise uses its own generator so that the same seed gives the
// same samples with every standard library.
namespace testsignals
{

    inline std::vector<float> whiteNoise (size_t numSamples, uint32_t seed, float amplitude = 1.0f)
    {
        std::vector<float> out (numSamples);
        uint32_t state = seed * 2654435761u + 1u;

        for (auto& sample : out)
        {
            state = state * 1664525u + 1013904223u;
            sample = amplitude * ((float) (state >> 8) / 8388608.0f - 1.0f);
        }

        return out;
    }

    inline std::vector<float> impulse (size_t numSamples, float height = 1.0f, size_t position = 0)
    {
        std::vector<float> out (numSamples, 0.0f);

        if (position < numSamples)
            out[position] = height;

        return out;
    }

    // Exponential sweep from startHz to endHz over the whole length.
    inline std::vector<float> sineSweep (size_t numSamples, double sampleRate, double startHz, double endHz, float amplitude = 0.8f)
    {
        std::vector<float> out (numSamples);
        const double twoPi = 2.0 * std::acos (-1.0);
        const double duration = (double) numSamples / sampleRate;
        const double k = std::log (endHz / startHz);

        for (size_t n = 0; n < numSamples; ++n)
        {
            const double t = (double) n / sampleRate;
            const double phase = twoPi * startHz * duration / k * (std::exp (t / duration * k) - 1.0);
            out[n] = amplitude * (float) std::sin (phase);
        }

        return out;
    }

    // Magnitude of the Hann-windowed response at one frequency (a single DFT bin at any frequency).
    inline double magnitudeAt (const std::vector<float>& signal, double frequency, double rate)
    {
        const auto n = signal.size();
        const auto twoPi = 2.0 * std::acos (-1.0);
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const auto window = 0.5 - 0.5 * std::cos (twoPi * (double) i / (double) (n - 1));
            const auto w = twoPi * frequency * (double) i / rate;
            re += window * signal[i] * std::cos (w);
            im -= window * signal[i] * std::sin (w);
        }
        return std::hypot (re, im);
    }

} // namespace testsignals
