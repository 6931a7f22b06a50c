/*
 * Drives a feedback comb filter one sample at a time and checks its output along with its buffer,
 * write index and damping state. The helpers supply a prepared voice and feed a whole signal
 * through it, so a test can compare complete outputs exactly. Other tests plant samples in the
 * line or move the write index to reach edge positions directly. A voice must be prepared before
 * it echoes, and its state carries over from call to call.
 */
#include "dsp/CombVoice.h"
#include "dsp/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr int lengthAt44100 = 44100 / 25 + 8; // 1772

    CombVoice preparedVoice (int length = lengthAt44100)
    {
        CombVoice v;
        v.prepare (length);
        return v;
    }

    // The voice is taken by reference, so its line and index keep what the run leaves; a
    // comparison between settings needs a fresh voice for each.
    std::vector<float> run (CombVoice& v, const std::vector<float>& input, double d, float g, float a)
    {
        std::vector<float> out;
        out.reserve (input.size());
        for (auto x : input)
            out.push_back (v.process (x, d, g, a));
        return out;
    }
}

TEST (CombVoice, PrepareClearsAndSizesTheLine)
{
    auto v = preparedVoice (100);
    // Leaves 1.0 in slot 0 and the write index at 1, so a second prepare that kept old contents
    // would show.
    v.process (1.0f, 10.0, 0.5f, 0.3f);
    v.prepare (lengthAt44100);
    EXPECT_EQ (v.buffer.size(), (size_t) lengthAt44100);
    EXPECT_EQ (v.writeIndex, 0);
    EXPECT_EQ (v.dampState, 0.0f);
    for (auto s : v.buffer)
        ASSERT_EQ (s, 0.0f);
}

TEST (CombVoice, ZeroGainPassesTheInputStraightThrough)
{
    // 4000 samples go round the 1772-sample line more than twice, so even the 1769 delay has
    // echoes that a zero gain must silence.
    const auto input = testsignals::whiteNoise (4000, 7);

    for (double d : { 2.0, 10.5, 200.45, 1769.0 })
        for (float a : { 0.0f, 0.45f, 0.9f })
        {
            auto v = preparedVoice();
            EXPECT_EQ (run (v, input, d, 0.0f, a), input) << "d " << d << ", a " << a;
        }
}

TEST (CombVoice, ImpulseEchoesAtTheDelayWithTheLoopGainsSign)
{
    struct Case
    {
        float gain;
        float echoes[4];
    };
    const Case cases[] = {
        { 0.5f, { 1.0f, 0.5f, 0.25f, 0.125f } },
        { -0.5f, { 1.0f, -0.5f, 0.25f, -0.125f } },
    };

    for (const auto& c : cases)
    {
        auto v = preparedVoice();
        // 35 samples hold the echoes at 0, 10, 20 and 30, which keeps n / 10 within the four
        // expected values.
        const auto out = run (v, testsignals::impulse (35), 10.0, c.gain, 0.0f);

        // An integer delay reads exactly the sample written d steps earlier, and nothing between.
        for (size_t n = 0; n < out.size(); ++n)
            EXPECT_EQ (out[n], n % 10 == 0 ? c.echoes[n / 10] : 0.0f) << "gain " << c.gain << ", sample " << n;
    }
}

TEST (CombVoice, DelayIsLimitedToTheUsableRange)
{
    const auto input = testsignals::whiteNoise (6000, 3);

    struct Case
    {
        double asked, used;
    };
    const Case cases[] = {
        { 1.2, 2.0 }, { -50.0, 2.0 }, { 1770.0, 1769.0 }, { 1.0e9, 1769.0 }, // L - 3 at 44100 Hz
    };

    for (const auto& c : cases)
    {
        auto asked = preparedVoice(), used = preparedVoice();
        EXPECT_EQ (run (asked, input, c.asked, 0.7f, 0.2f), run (used, input, c.used, 0.7f, 0.2f)) << c.asked;
    }
}

TEST (CombVoice, FractionalReadAtTheStartOfTheLineWrapsToItsEnd)
{
    auto v = preparedVoice();
    const auto L = (int) v.buffer.size();
    // With the write index at 0, a delay of 2.5 reads at 1772 - 2.5 = 1769.5, between slots 1769
    // and 1770: 0.5 * 1 + 0.5 * 3 = 2.
    v.buffer[(size_t) (L - 3)] = 1.0f;
    v.buffer[(size_t) (L - 2)] = 3.0f;

    // Position L - 2.5: half of each tap, through a unity loop so the read shows unaltered.
    EXPECT_EQ (v.process (0.0f, 2.5, 1.0f, 0.0f), 2.0f);
    // The line stores the output, feedback included, not the bare input; that is what makes echoes
    // repeat.
    EXPECT_EQ (v.buffer[0], 2.0f);
    EXPECT_EQ (v.writeIndex, 1);
}

TEST (CombVoice, WriteIndexWrapsFromTheLastSampleToTheFirst)
{
    auto v = preparedVoice (48);
    for (int n = 0; n < 47; ++n)
        v.process (0.0f, 5.0, 0.5f, 0.0f);
    EXPECT_EQ (v.writeIndex, 47);
    v.process (0.25f, 5.0, 0.5f, 0.0f);
    EXPECT_EQ (v.writeIndex, 0);
    EXPECT_EQ (v.buffer[47], 0.25f);
}

TEST (CombVoice, ReadPositionRoundingUpToTheLineLengthReadsSampleZero)
{
    // writeIndex - d is a tiny negative number; adding L rounds it to exactly L in double.
    auto v = preparedVoice();
    const auto L = (double) v.buffer.size();
    v.writeIndex = 5;
    // The next double above 5 is about 8.9e-16 away, while doubles near 1772 are about 2.3e-13
    // apart, so the sum lands on 1772, one past the last slot.
    const auto d = std::nextafter (5.0, 6.0);
    ASSERT_LT (5.0 - d, 0.0);
    ASSERT_EQ ((5.0 - d) + L, L);

    v.buffer[0] = 0.75f;
    // A nonzero neighbour exposes a read that lands on or blends in slot 1; the right result is
    // 0.5 * 0.75 + 0.125 = 0.5.
    v.buffer[1] = -1.0f;
    EXPECT_EQ (v.process (0.125f, d, 0.5f, 0.0f), 0.5f * 0.75f + 0.125f);
    EXPECT_EQ (v.writeIndex, 6);
}

TEST (CombVoice, DcGainIsOneOverOneMinusTheLoopGainWhateverTheDamping)
{
    struct Case
    {
        float gain, damping, settled;
    };
    const Case cases[] = {
        { 0.5f, 0.0f, 2.0f },
        { 0.5f, 0.9f, 2.0f },
        { -0.5f, 0.0f, 2.0f / 3.0f },
        { -0.5f, 0.9f, 2.0f / 3.0f },
    };

    for (const auto& c : cases)
    {
        auto v = preparedVoice();
        // 20000 samples are 500 round trips of 40, so the remaining error of the loop, which
        // halves each trip, is far below the tolerance.
        const auto out = run (v, std::vector<float> (20000, 1.0f), 40.0, c.gain, c.damping);
        EXPECT_NEAR (out.back(), c.settled, 1.0e-4) << c.gain << " " << c.damping;
    }

    // Damping slows the approach: after a few round trips the damped loop is further from 2.0.
    auto plain = preparedVoice(), damped = preparedVoice();
    // The last sample has had four round trips: undamped it is 1 + 0.5 + 0.25 + 0.125 + 0.0625 =
    // 1.9375.
    const auto early = std::vector<float> (200, 1.0f);
    EXPECT_LT (run (damped, early, 40.0, 0.5f, 0.9f).back(), run (plain, early, 40.0, 0.5f, 0.0f).back());
}

TEST (CombVoice, UnpreparedVoicePassesTheInputThrough)
{
    CombVoice v;
    // With an empty line there is nothing to read or index, so gain and damping have no effect.
    EXPECT_EQ (v.process (0.3f, 10.0, 0.9f, 0.5f), 0.3f);
    EXPECT_TRUE (v.buffer.empty());
}
