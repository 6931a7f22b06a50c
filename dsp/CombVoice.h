#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// One tuned feedback comb: a circular line holding the voice's own output, read at a fractional
// delay with linear interpolation, a one-pole low-pass in the loop and a signed loop gain. A
// negative gain is all it takes to move the resonances to the odd multiples of half the comb
// frequency.
struct CombVoice
{
    std::vector<float> buffer;
    int32_t writeIndex = 0;
    float dampState = 0.0f;

    // The shortest line that still has a usable delay range (2 ... L - 3 samples).
    static constexpr int32_t minimumLength = 5;

    // Sizes and clears the line. assign() keeps the existing storage when it is large enough, so
    // re-preparing at the same or a lower rate does not allocate.
    void prepare (int length)
    {
        buffer.assign ((std::size_t) (length > 0 ? length : 0), 0.0f);
        writeIndex = 0;
        dampState = 0.0f;
    }

    // Silences the line without resizing it (safe on the audio thread).
    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        dampState = 0.0f;
    }

    // One sample through the comb. d is the wanted delay in samples, g the loop gain and a the
    // damping pole (0 ... 0.9). Delay and read position stay in double so that slow LFO sweeps
    // of long delays are not quantised; the audio itself is single precision.
    float process (float x, double d, float g, float a) noexcept
    {
        const auto length = (int32_t) buffer.size();

        // An unprepared voice (or one too short to hold the minimum delay) would index outside
        // its line; passing the input through is the harmless thing to do.
        if (length < minimumLength)
            return x;

        const auto maxDelay = (double) (length - 3);

        if (d > maxDelay)
            d = maxDelay;
        else if (d < 2.0)
            d = 2.0;

        // With the delay limited above, a single wrap always brings the position into range.
        auto readPos = (double) writeIndex - d;

        if (readPos < 0.0)
            readPos += (double) length;

        auto i0 = (int32_t) readPos;

        // A position a hair below zero can round up to exactly L when L is added, which would
        // read one past the end. The true position is then within rounding of 0, so read there.
        if (i0 >= length)
        {
            readPos = 0.0;
            i0 = 0;
        }

        auto i1 = i0 + 1;

        if (i1 == length)
            i1 = 0;

        const auto frac = (float) (readPos - (double) i0);
        const auto s0 = buffer[(std::size_t) i0];
        const auto s1 = buffer[(std::size_t) i1];
        const auto v = (s1 - s0) * frac + s0;

        const auto lp = v * (1.0f - a) + a * dampState;
        dampState = lp;

        const auto y = lp * g + x;

        // The line stores the output, not the input: that is what makes the comb recursive.
        buffer[(std::size_t) writeIndex] = y;

        if (++writeIndex == length)
            writeIndex = 0;

        return y;
    }
};
