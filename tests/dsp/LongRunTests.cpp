// The engine against the straightforward form of the same algorithm (library sine, power and tanh,
// remainders, one voice after another, sample by sample) over ten seconds of noise, sweeps and
// impulses, for every chord, both feedback signs, no and full LFO depth and three rates. The fast
// numerical functions may differ from the library's in the last bits; this shows the difference
// stays at that level and does not grow with time, in the output and in the delay lines.

#include "dsp/CombEngine.h"
#include "dsp/TestSignals.h"
#include "reference/FromCombParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    struct Stereo
    {
        std::vector<float> left, right;
    };

    // Four seconds of noise, three of sweeps (up on the left, down on the right), then three of
    // impulses every quarter second, so the last seconds are the combs ringing on their own.
    Stereo tenSeconds (double rate)
    {
        const auto second = (size_t) rate;
        Stereo s;

        for (auto* channel : { &s.left, &s.right })
        {
            const auto right = channel == &s.right;
            *channel = testsignals::whiteNoise (4 * second, right ? 11u : 7u, 0.5f);

            const auto sweep = testsignals::sineSweep (3 * second, rate, right ? 15000.0 : 30.0, right ? 30.0 : 15000.0);
            channel->insert (channel->end(), sweep.begin(), sweep.end());

            for (size_t i = 0; i < 12; ++i)
            {
                const auto clicks = testsignals::impulse (second / 4, i % 2 == 0 ? 0.9f : -0.6f, right ? 5 : 0);
                channel->insert (channel->end(), clicks.begin(), clicks.end());
            }

            channel->resize (10 * second, 0.0f);
        }

        return s;
    }

    CombParams settingFor (int chord, float feedback, float depth)
    {
        CombParams p;
        p.pitch = 45.3f;
        p.chord = chord;
        p.feedback = feedback;
        p.damping = 0.3f;
        p.lfoRate = 3.7f;
        p.lfoDepth = depth;
        p.stereo = 0.25f;
        p.mix = 1.0f;
        p.outputDb = 0.0f;
        return p;
    }

    // Block sizes as hosts use them, plus odd ones that cut the engine's internal runs anywhere.
    template <typename Process>
    void inBlocks (size_t total, Process&& process)
    {
        const size_t sizes[] = { 512, 480, 64, 1, 1000, 333, 4096 };

        for (size_t pos = 0, block = 0; pos < total; ++block)
        {
            const auto n = std::min (sizes[block % std::size (sizes)], total - pos);
            process (pos, (int) n);
            pos += n;
        }
    }

    float largestDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from)
    {
        auto worst = 0.0f;
        for (size_t i = from; i < a.size(); ++i)
            worst = std::max (worst, std::abs (a[i] - b[i]));
        return worst;
    }
}

TEST (CombEngineLongRun, StaysWithTheStraightforwardFormForTenSeconds)
{
    constexpr float tolerance = 1.0e-5f;
    auto worstOverall = 0.0f;

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto input = tenSeconds (rate);
        const auto total = input.left.size();
        const auto lastSecond = total - (size_t) rate;

        for (int chord = 0; chord < 7; ++chord)
            for (const float feedback : { 0.95f, -0.95f })
                for (const float depth : { 0.0f, 1.0f })
                {
                    const auto p = settingFor (chord, feedback, depth);
                    const auto name = std::to_string ((int) rate) + " Hz, chord " + std::to_string (chord) + ", feedback "
                                      + std::to_string (feedback) + ", depth " + std::to_string (depth);

                    auto engine = std::make_unique<CombEngine>();
                    auto plain = std::make_unique<reference::Engine>();
                    engine->prepare (rate);
                    plain->prepare (rate);

                    auto fast = input, straight = input;
                    inBlocks (total,
                              [&] (size_t pos, int n)
                              {
                                  engine->process (fast.left.data() + pos, fast.right.data() + pos, n, p);
                                  plain->process (straight.left.data() + pos, straight.right.data() + pos, n,
                                                  reference::fromCombParams (p));
                              });

                    const auto worst =
                        std::max (largestDifference (fast.left, straight.left, 0), largestDifference (fast.right, straight.right, 0));
                    const auto worstAtEnd = std::max (largestDifference (fast.left, straight.left, lastSecond),
                                                      largestDifference (fast.right, straight.right, lastSecond));
                    worstOverall = std::max (worstOverall, worst);

                    EXPECT_LE (worst, tolerance) << name;
                    EXPECT_LE (worstAtEnd, tolerance) << name << " (last second)";

                    // The lines and the glide and LFO state end where the straightforward form's do.
                    EXPECT_EQ (engine->lfoPhase, plain->phase) << name;

                    for (size_t ch = 0; ch < 2; ++ch)
                        for (size_t k = 0; k < 4; ++k)
                        {
                            const auto& voice = engine->combs[ch][k];
                            const auto& other = plain->voices[ch][k];
                            ASSERT_EQ (voice.buffer.size(), other.line.size()) << name;
                            EXPECT_EQ (voice.writeIndex, other.write) << name;
                            EXPECT_EQ (engine->smoothedDelay[ch][k], plain->glide[ch][k]) << name;
                            EXPECT_NEAR (voice.dampState, other.lowpass, tolerance) << name;
                            EXPECT_LE (largestDifference (voice.buffer, other.line, 0), tolerance) << name << ", comb " << ch << k;
                        }
                }
    }

    std::printf ("largest output difference from the straightforward form: %.3g\n", (double) worstOverall);
}

// Processors with AVX2 run a second compiled copy of the engine's loops. Its output must be the
// baseline copy's to the bit, or a project would render differently from machine to machine.
TEST (CombEngineLongRun, BothCompiledCopiesGiveIdenticalOutput)
{
#if VORL_AVX2_COPY
    if (! __builtin_cpu_supports ("avx2"))
        GTEST_SKIP() << "this processor has no AVX2, so only the baseline copy can run";
#else
    GTEST_SKIP() << "this build has only one copy of the loops";
#endif

    const double rate = 48000.0;
    const auto input = tenSeconds (rate);
    const auto total = input.left.size();

    for (int chord : { 0, 5, 6 })
    {
        Stereo outputs[2];

        for (const bool wide : { false, true })
        {
            auto engine = std::make_unique<CombEngine>();
            engine->setWideVectors (wide);
            engine->prepare (rate);
            auto& out = outputs[wide ? 1 : 0];
            out = input;

            inBlocks (total, [&] (size_t pos, int n)
                      { engine->process (out.left.data() + pos, out.right.data() + pos, n, settingFor (chord, -0.9f, 1.0f)); });
        }

        EXPECT_EQ (0, std::memcmp (outputs[0].left.data(), outputs[1].left.data(), total * sizeof (float))) << chord;
        EXPECT_EQ (0, std::memcmp (outputs[0].right.data(), outputs[1].right.data(), total * sizeof (float))) << chord;
    }
}
