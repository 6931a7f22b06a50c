#pragma once

#include <algorithm>
#include <array>
#include <cmath>

// The peak of one channel over the last stretch of audio, for a meter read a few dozen times a
// second: however short the host's blocks, a single loud sample stays in the reading for at least
// `holdSeconds`, long enough for a reader that looks every frame to see it. Time is cut into
// slices of a tenth of that; the reading is the loudest of the last ten whole slices, the slice
// being filled, and the whole of the latest block (a block longer than the window counts whole).
// Fixed storage, no allocation: fit for the audio thread.
class PeakWindow
{
public:
    static constexpr double holdSeconds = 0.05;
    static constexpr int slices = 10;

    // Empties the window; the slices are cut to the rate (a rate the engine would not run at is
    // taken as 48 kHz).
    void prepare (double sampleRate) noexcept
    {
        const auto rate = sampleRate > 1000.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
        sliceLength = std::max (1, (int) std::ceil (rate * holdSeconds / slices));
        reset();
    }

    void reset() noexcept
    {
        peaks.fill (0.0f);
        current = 0;
        filled = 0;
    }

    // Takes in a block and returns the window's peak after it (an absolute sample value, 0 for
    // silence).
    float push (const float* samples, int numSamples) noexcept
    {
        auto blockPeak = 0.0f;

        for (int i = 0; i < numSamples;)
        {
            const auto n = std::min (numSamples - i, sliceLength - filled);
            auto peak = peaks[(size_t) current];

            for (int k = 0; k < n; ++k)
                peak = std::max (peak, std::abs (samples[i + k]));

            peaks[(size_t) current] = peak;
            blockPeak = std::max (blockPeak, peak);
            i += n;
            filled += n;

            if (filled == sliceLength)
            {
                current = (current + 1) % (slices + 1);
                peaks[(size_t) current] = 0.0f;
                filled = 0;
            }
        }

        return std::max (blockPeak, *std::max_element (peaks.begin(), peaks.end()));
    }

private:
    int sliceLength = 240;
    std::array<float, slices + 1> peaks {}; // ten whole slices and the one being filled
    int current = 0, filled = 0;
};
