/*
 * Runs a stereo signal through up to four tuned feedback delay lines per channel and mixes their
 * saturated sum back with the dry input. prepare sizes and clears the lines and must come before
 * process, since a voice with an empty line just returns its input. process turns the settings
 * into delay targets and gains once per block, then advances one LFO per sample. Each voice keeps
 * its own line and filter state between blocks.
 */
#pragma once

// A deliberately plain second implementation of the comb voice and the comb engine, written
// without looking at dsp/ and sharing no code with it (the chord tables are copied on purpose).
// The tests hold the product engine to it sample for sample, and the benchmarks use it as the
// speed baseline, so it stays simple: standard library maths, % for every wrap, one voice at
// a time, nothing cached that the algorithm does not cache itself.

#include <cmath>
#include <cstdint>
#include <vector>

namespace reference
{

    // process limits chord, feedback, damping, lfoRate and the resulting note; lfoDepth, stereo,
    // mix and outputDb are used as given.
    struct Params
    {
        float pitch = 57.0f;
        int32_t chord = 0;
        float feedback = 0.0f;
        float damping = 0.0f;
        float lfoRate = 1.0f;
        float lfoDepth = 0.0f;
        float stereo = 0.0f;
        float mix = 1.0f;
        float outputDb = 0.0f;
    };

    // Entries past this count in a semitones row are padding and are not played.
    inline const int32_t combsPerChord[7] = { 1, 2, 3, 3, 3, 4, 3 };

    inline const int32_t semitones[7][4] = {
        { 0, 0, 0, 0 },   // UNISONO
        { 0, 7, 0, 0 },   // QUINTA
        { 0, 4, 7, 0 },   // MAYOR
        { 0, 3, 7, 0 },   // MENOR
        { 0, 5, 7, 0 },   // SUS4
        { 0, 4, 7, 10 },  // SEPTIMA
        { 0, 12, 24, 0 }, // OCTAVAS
    };

    struct Voice
    {
        std::vector<float> line;
        int32_t write = 0;
        float lowpass = 0.0f;

        void reset (int32_t length)
        {
            line.assign ((size_t) length, 0.0f);
            write = 0;
            lowpass = 0.0f;
        }

        float step (float x, double delay, float gain, float damp)
        {
            const int32_t L = (int32_t) line.size();

            if (L == 0)
                return x;

            // Both taps must land on samples already written: a delay of at least 2 keeps the
            // newer tap behind the write cell. At 48 kHz the line has 1928 cells, so delays stop
            // at 1925 although note 12 asks for about 2936.
            if (delay > L - 3)
                delay = L - 3;
            else if (delay < 2)
                delay = 2;

            double pos = write - delay;

            if (pos < 0)
                pos = pos + L;

            // pos can round up to exactly L; the % below then folds that tap back to 0.
            const int32_t whole = (int32_t) pos;
            // With write 10 and delay 2.25, pos is 7.75, so the result is a quarter of cell 7 plus
            // three quarters of cell 8.
            const float frac = (float) (pos - whole);
            const float a = line[(size_t) (whole % L)];
            const float b = line[(size_t) ((whole + 1) % L)];
            const float v = (b - a) * frac + a;

            lowpass = v * (1.0f - damp) + damp * lowpass;

            // The stored value is also the output, so the input passes straight through and the
            // filtered echo recirculates.
            const float y = lowpass * gain + x;
            line[(size_t) write] = y;
            write = (write + 1) % L;
            return y;
        }
    };

    class Engine
    {
    public:
        void prepare (double rate)
        {
            fs = rate > 1000 ? rate : 44100;

            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < 4; ++k)
                {
                    voices[ch][k].reset ((int32_t) std::floor (fs / 25) + 8);
                    // Targets are positive, so -1 marks a comb that has not played yet and makes
                    // it start on its target instead of sliding there.
                    glide[ch][k] = -1;
                }

            phase = 0;
        }

        void process (float* left, float* right, int numSamples, const Params& p)
        {
            const double pi = std::acos (-1.0);

            int chord = p.chord;
            if (chord < 0)
                chord = 0;
            if (chord > 6)
                chord = 6;
            const int count = combsPerChord[chord];

            float g = p.feedback;
            if (g < -0.99f)
                g = -0.99f;
            if (g > 0.99f)
                g = 0.99f;

            float damping = p.damping;
            if (damping < 0)
                damping = 0;
            if (damping > 1)
                damping = 1;
            const float a = damping * 0.9f;

            // Level falls as feedback rises: 1 / count at g = 0, about 0.109 / count at 0.99.
            const float w = ((1 - std::fabs (g)) * 0.9f + 0.1f) / count;
            const float outGain = std::pow (10.0f, p.outputDb / 20);

            double lfoHz = p.lfoRate;
            if (lfoHz < 0.01)
                lfoHz = 0.01;
            if (lfoHz > 20)
                lfoHz = 20;
            const double step = lfoHz * (2 * pi) / fs;

            double target[4] = { 0, 0, 0, 0 };

            for (int i = 0; i < count; ++i)
            {
                double m = (double) semitones[chord][i] + (double) p.pitch;
                if (m < 12)
                    m = 12;
                if (m > 120)
                    m = 120;
                // Note 57 gives 220 Hz, a delay of about 218.2 samples at 48 kHz.
                const double hz = 440 * std::pow (2.0, (m - 69) / 12);
                target[i] = fs / hz;
            }

            for (int s = 0; s < numSamples; ++s)
            {
                phase = phase + step;
                if (phase > 2 * pi)
                    phase = phase - 2 * pi;

                float* io[2] = { left, right };

                for (int ch = 0; ch < 2; ++ch)
                {
                    double phi = phase;
                    // Stereo is in turns: 0.5 puts the right LFO in opposition to the left.
                    if (ch == 1)
                        phi = phase + (double) p.stereo * (2 * pi);

                    // Depth is in semitones: at a sine of 1, depth 12 halves the delay.
                    const double ratio = std::pow (2.0, -std::sin (phi) * (double) p.lfoDepth / 12);
                    const float x = io[ch][s];
                    float sum = 0;

                    for (int k = 0; k < count; ++k)
                    {
                        double c = glide[ch][k];
                        if (c < 0)
                            c = target[k];
                        // Covers 0.2% of the remaining distance per sample; combs outside the
                        // current chord keep their old glide and line contents.
                        c = c + (target[k] - c) * 0.002;
                        glide[ch][k] = c;

                        sum = sum + voices[ch][k].step (x, ratio * c, g, a);
                    }

                    const float wet = std::tanh (w * sum);
                    // Overwrites the input in place, so left and right must be separate buffers.
                    io[ch][s] = ((wet - x) * p.mix + x) * outGain;
                }
            }
        }

        double fs = 48000;
        Voice voices[2][4];
        double glide[2][4] = { { 0, 0, 0, 0 }, { 0, 0, 0, 0 } };
        double phase = 0;
    };

} // namespace reference
