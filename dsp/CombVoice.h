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
    // damping pole (0 ... 0.9).
    float process (float x, double d, float g, float a) noexcept
    {
        const auto length = (int32_t) buffer.size();

        // An unprepared voice (or one too short to hold the minimum delay) would index outside
        // its line; passing the input through is the harmless thing to do.
        if (length < minimumLength)
            return x;

        return step (buffer.data(), length, writeIndex, dampState, x, d, g, a);
    }

    // The same step for n samples in a row (n <= maxRun), adding each output to sum[i]: input
    // x[i], delay delay[i]. Where the line is read depends only on the write index and the delay,
    // never on the audio, so the taps of the whole run are worked out first in a loop without
    // branches (which the compiler vectorises); the loop that follows only reads, filters and
    // writes, with the index and the filter state in registers.
    template <std::size_t maxRun>
    void processAdding (const float* x, const double* delay, float g, float a, float* sum, int n) noexcept
    {
        const auto length = (int32_t) buffer.size();

        if (length < minimumLength)
        {
            for (int i = 0; i < n; ++i)
                sum[i] += x[i];
            return;
        }

        int32_t tap0[maxRun], tap1[maxRun];
        float frac[maxRun];
        auto* const line = buffer.data();
        auto state = dampState;

        // Writes go to consecutive indices up to the end of the line, then on from 0, so the run
        // is taken in stretches that end there (one or two, unless the line is shorter than a run).
        for (int done = 0; done < n;)
        {
            const auto count = std::min (n - done, length - writeIndex);

            for (int i = 0; i < count; ++i)
            {
                const auto tap = readTap (writeIndex + i, length, delay[done + i]);
                tap0[i] = tap.i0;
                tap1[i] = tap.i1;
                frac[i] = tap.frac;
            }

            for (int i = 0; i < count; ++i)
                sum[done + i] += filterAndWrite (line, writeIndex + i, state, line[tap0[i]], line[tap1[i]], frac[i], x[done + i], g, a);

            writeIndex += count;
            writeIndex = writeIndex == length ? 0 : writeIndex;
            done += count;
        }

        dampState = state;
    }

private:
    struct Tap
    {
        int32_t i0, i1;
        float frac;
    };

    // Where the line is read for delay d when the next write goes to index. Delay and read
    // position are double so that slow LFO sweeps of long delays are not quantised; the audio
    // itself is single precision.
    static Tap readTap (int32_t index, int32_t length, double d) noexcept
    {
        const auto lineLength = (double) length;
        d = std::min (std::max (d, 2.0), lineLength - 3.0);

        // With the delay limited above, a single wrap always brings the position into range.
        auto readPos = (double) index - d;
        readPos += readPos < 0.0 ? lineLength : 0.0;

        // readPos >= 0, so truncation is the floor.
        const auto whole = (int32_t) readPos;
        const auto frac = (float) (readPos - (double) whole);

        // A position a hair below zero can round up to exactly L when L is added, which would
        // read one past the end. The true position is then within rounding of 0 (and the
        // fraction is 0), so read there. Conditional wraps instead of remainders.
        const auto i0 = whole == length ? 0 : whole;
        const auto i1 = i0 + 1 == length ? 0 : i0 + 1;
        return { i0, i1, frac };
    }

    // Linear interpolation between the taps, the damping low-pass and the feedback; the output
    // goes into the line at index. The line stores the output, not the input: that is what
    // makes the comb recursive.
    static float filterAndWrite (float* line, int32_t index, float& state, float s0, float s1, float frac, float x, float g,
                                 float a) noexcept
    {
        const auto v = (s1 - s0) * frac + s0;
        const auto lp = v * (1.0f - a) + a * state;
        state = lp;

        const auto y = lp * g + x;
        line[index] = y;
        return y;
    }

    static float step (float* line, int32_t length, int32_t& index, float& state, float x, double d, float g, float a) noexcept
    {
        const auto tap = readTap (index, length, d);
        const auto y = filterAndWrite (line, index, state, line[tap.i0], line[tap.i1], tap.frac, x, g, a);

        if (++index == length)
            index = 0;

        return y;
    }
};
