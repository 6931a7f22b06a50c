/*
 * Tests a stereo comb-filter engine in three ways: sample by sample against a second
 * implementation, against results known in closed form, and by the resonances in its impulse
 * response. Each engine that runs is prepared for a sample rate first; process then overwrites
 * both channel buffers in place, so a test that needs its input afterwards works on a copy. State
 * persists between process calls, and several tests read it directly (smoothed delays, LFO phase,
 * delay lines), since snapping, gliding and freezing are hard to pin down from audio alone.
 * Bit-exact comparison is used where two runs must do the same arithmetic, and a tolerance
 * elsewhere.
 */
#include "dsp/CombEngine.h"
#include "dsp/TestSignals.h"
#include "reference/FromCombParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    // A mid-range starting point from which tests override just the settings they study. Chord 2
    // uses three combs, feedback and LFO depth are non-zero, and 0 dB output means a gain of 1.
    // Changing a value here shifts the conditions of tests that don't set it themselves, such as
    // the glide and reset tests.
    CombParams defaults()
    {
        CombParams p;
        p.pitch = 57.0f;
        p.chord = 2;
        p.feedback = 0.6f;
        p.damping = 0.2f;
        p.lfoRate = 0.4f;
        p.lfoDepth = 0.3f;
        p.stereo = 0.25f;
        p.mix = 0.5f;
        p.outputDb = 0.0f;
        return p;
    }

    struct Stereo
    {
        std::vector<float> left, right;
    };

    // The right channel takes its seed 1000 above the left, so the channels differ but remain
    // repeatable from run to run. Calls whose seeds lie exactly 1000 apart would share a channel's
    // seed.
    Stereo noise (size_t n, uint32_t seed, float amplitude = 0.5f)
    {
        return { testsignals::whiteNoise (n, seed, amplitude), testsignals::whiteNoise (n, seed + 1000, amplitude) };
    }

    // The engine lives on the heap in every test, as it does inside the processor: its eight
    // voices are small, but the processor owns it by value and tests should not depend on stack size.
    std::unique_ptr<CombEngine> preparedEngine (double rate)
    {
        auto e = std::make_unique<CombEngine>();
        e->prepare (rate);
        return e;
    }

    // Expected delays go through the same note conversion that is pinned to known frequencies in
    // the tuning test. A failure in a delay test therefore points at the choice of note or the
    // division, not at the tuning.
    double frequencyOf (double note) { return noteToFrequency (note); }
}

TEST (CombEngine, ConstructionAndPrepare)
{
    CombEngine fresh;
    // An engine that has not been prepared already has a usable sample rate. Its smoothed delays
    // are 0 at this stage; prepare changes them to -1, which is checked below.
    EXPECT_EQ (fresh.sampleRate, 48000.0);
    EXPECT_EQ (fresh.lfoPhase, 0.0);
    for (auto& channel : fresh.smoothedDelay)
        for (auto d : channel)
            EXPECT_EQ (d, 0.0);

    struct Case
    {
        double hostRate, engineRate;
        size_t length;
    };
    // The expected lengths fit rate / 25 + 8 with the fraction dropped: 44100 / 25 + 8 = 1772, and
    // 1000.5 / 25 + 8 = 48.02 gives 48. The pair 1000.0 and 1000.5 pins the boundary: a rate of
    // exactly 1000 is replaced by 44100, while anything just above it is kept.
    const Case cases[] = {
        { 44100.0, 44100.0, 1772 },   { 48000.0, 48000.0, 1928 },  { 96000.0, 96000.0, 3848 },
        { 192000.0, 192000.0, 7688 }, { 1000.0, 44100.0, 1772 }, // a bogus host rate gets a usable one
        { 0.0, 44100.0, 1772 },       { -48000.0, 44100.0, 1772 }, { 1000.5, 1000.5, 48 },
    };

    for (const auto& c : cases)
    {
        auto e = preparedEngine (c.hostRate);
        EXPECT_EQ (e->sampleRate, c.engineRate) << c.hostRate;
        EXPECT_EQ (e->lfoPhase, 0.0);
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t k = 0; k < 4; ++k)
            {
                EXPECT_EQ (e->combs[ch][k].buffer.size(), c.length) << c.hostRate;
                // A negative delay marks a slot that has not run yet. The first processed sample
                // replaces it with the target outright, so a freshly prepared engine doesn't glide
                // up from a meaningless length.
                EXPECT_EQ (e->smoothedDelay[ch][k], -1.0);
            }
    }
}

// What each chord sounds like is checked in audio through the plug-in's chord parameter
// (Chords.EachChoiceRingsAtTheNotesOfItsChord); here, the lookups' guards and the tuning.
TEST (CombEngine, ChordLookupsClampTheirIndicesAndNotesAreEqualTempered)
{
    // Out-of-range indices are clamped, not trusted.
    EXPECT_EQ (getChordCombCount (-3), 1);
    // Chord 99 falls back to the last chord, 6, which has three combs, just as -3 above falls back
    // to chord 0 with one.
    EXPECT_EQ (getChordCombCount (99), 3);
    // Slot 9 is limited to the last slot of chord 5, whose interval is 10 semitones. The next line
    // does the same at the low end, where slot -1 becomes slot 0 with interval 0.
    EXPECT_EQ (getChordInterval (5, 9), 10);
    EXPECT_EQ (getChordInterval (6, -1), 0);

    // Note 69 is the reference at 440 Hz and 12 notes double the frequency. Note 120 matters
    // because it is the upper limit for a comb's note: 440 × 2^(51/12) is about 8372.018 Hz.
    EXPECT_DOUBLE_EQ (noteToFrequency (69.0), 440.0);
    EXPECT_NEAR (noteToFrequency (60.0), 261.6256, 1.0e-4);
    EXPECT_NEAR (noteToFrequency (120.0), 8372.018, 1.0e-3);
}

// The product engine against the plain second implementation, sample for sample, through
// settings that exercise every branch: chords (including out-of-range indices), both signs of
// feedback, clamped inputs, LFO extremes, odd block sizes and parameter changes between blocks.
TEST (CombEngine, MatchesThePlainImplementationSampleForSample)
{
    struct Case
    {
        const char* name;
        double rate;
        std::vector<CombParams> blocks; // one snapshot per block, cycled
    };

    // Builds a snapshot by letting the caller edit a fresh copy of the defaults, so each case
    // lists only what differs and no edit leaks into another snapshot.
    auto with = [] (auto change)
    {
        auto p = defaults();
        change (p);
        return p;
    };

    // Cases with several snapshots switch settings at block boundaries while delay lines, LFO
    // phase and smoothed delays carry over. This covers transitions as well as steady settings; in
    // the automation case, slots that chord 0 leaves idle come back into use in later blocks.
    const std::vector<Case> cases = {
        { "defaults 48k", 48000.0, { defaults() } },
        { "septima, strong negative feedback, 96k",
          96000.0,
          { with (
              [] (CombParams& p)
              {
                  p.chord = 5;
                  p.feedback = -0.95f;
                  p.damping = 0.7f;
                  p.lfoDepth = 1.0f;
                  p.lfoRate = 7.0f;
              }) } },
        { "octavas high, clamped note, 192k",
          192000.0,
          { with (
              [] (CombParams& p)
              {
                  // The intervals reach 24 semitones, so the highest comb would sit at 96.5 + 24 =
                  // 120.5 and is held at 120.
                  p.chord = 6;
                  p.pitch = 96.5f;
                  p.feedback = 0.99f;
                  p.lfoDepth = 1.0f;
                  p.stereo = 0.5f;
              }) } },
        { "low note, full lfo, 44.1k",
          44100.0,
          { with (
              [] (CombParams& p)
              {
                  p.chord = 1;
                  // Note 24 is about 32.7 Hz, a delay of roughly 1349 of the line's 1772 samples
                  // before the LFO moves it. This makes the read position range far back in the
                  // line.
                  p.pitch = 24.0f;
                  p.feedback = 0.9f;
                  p.lfoRate = 20.0f;
                  p.lfoDepth = 1.0f;
              }) } },
        { "clamps beyond the parameter ranges, bogus rate",
          500.0,
          { with (
                [] (CombParams& p)
                {
                    // Both snapshots leave the valid ranges, one upwards and one downwards, and
                    // alternate block by block. The two implementations have to agree on the
                    // limits themselves, not only on the sound between them.
                    p.chord = 42;
                    p.feedback = 3.0f;
                    p.damping = 5.0f;
                    p.lfoRate = 100.0f;
                    p.pitch = 150.0f;
                }),
            with (
                [] (CombParams& p)
                {
                    p.chord = -4;
                    p.feedback = -3.0f;
                    p.damping = -1.0f;
                    p.lfoRate = 0.0f;
                    p.pitch = -20.0f;
                }) } },
        { "chord and pitch automation",
          48000.0,
          { with (
                [] (CombParams& p)
                {
                    p.chord = 5;
                    p.pitch = 50.3f;
                }),
            with (
                [] (CombParams& p)
                {
                    p.chord = 0;
                    p.pitch = 62.0f;
                    p.mix = 1.0f;
                }),
            with (
                [] (CombParams& p)
                {
                    p.chord = 3;
                    p.pitch = 45.77f;
                    p.outputDb = -12.0f;
                }),
            with (
                [] (CombParams& p)
                {
                    p.chord = 5;
                    p.pitch = 50.3f;
                    p.feedback = -0.5f;
                    p.outputDb = 6.0f;
                }) } },
    };

    // One round of these sizes is 1038 samples. The single-sample block checks that state carries
    // over at the finest grain, and the odd lengths keep block edges away from regular positions.
    // With two snapshots, sizes 1, 441 and 512 meet the first and 64, 17 and 3 the second, so
    // changing the number of sizes changes the pairing.
    const int blockSizes[] = { 1, 64, 441, 17, 512, 3 };

    for (const auto& c : cases)
    {
        const size_t total = 24000;
        const Stereo inputs[] = {
            noise (total, 5),
            { testsignals::impulse (total, 0.9f), testsignals::impulse (total, -0.4f, 3) },
            { testsignals::sineSweep (total, c.rate, 30.0, 12000.0), testsignals::sineSweep (total, c.rate, 12000.0, 30.0, 0.3f) },
        };

        for (const auto& signal : inputs)
        {
            // Both engines start afresh for each signal, so a mismatch can't be inherited from the
            // previous one. They work on separate copies, and the original signal stays intact for
            // the final comparison.
            auto engine = preparedEngine (c.rate);
            auto plain = std::make_unique<reference::Engine>();
            plain->prepare (c.rate);
            auto input = signal;
            auto expected = input;

            size_t pos = 0;
            for (int block = 0; pos < total; ++block)
            {
                // The last block is cut to what remains. Twenty-three rounds cover 23874 of the
                // 24000 samples, then blocks of 1 and 64 leave 61, so the 441 becomes 61 instead
                // of running past the buffers.
                const auto n = std::min ((size_t) blockSizes[(size_t) block % std::size (blockSizes)], total - pos);
                const auto& p = c.blocks[(size_t) block % c.blocks.size()];
                engine->process (input.left.data() + pos, input.right.data() + pos, (int) n, p);
                plain->process (expected.left.data() + pos, expected.right.data() + pos, (int) n, reference::fromCombParams (p));
                pos += n;
            }

            float worst = 0.0f;
            for (size_t i = 0; i < total; ++i)
                worst = std::max ({ worst, std::abs (input.left[i] - expected.left[i]), std::abs (input.right[i] - expected.right[i]) });

            // The tolerance is about 17 float steps just below 1.0: room for rounding differences
            // between the implementations, but not for a different algorithm.
            EXPECT_LE (worst, 1.0e-6f) << c.name << ", input " << (&signal - inputs);
            // Agreement alone would also hold if both engines did nothing. These two checks
            // require that the channels differ and that the left output is not simply the input.
            EXPECT_NE (input.left, input.right) << c.name;
            EXPECT_NE (input.left, signal.left) << c.name;
        }
    }
}

TEST (CombEngine, TargetDelaysFromPitchAndChord)
{
    struct Case
    {
        double rate;
        float pitch;
        int chord;
        // Entries that a case doesn't list are zero. They are not compared, because the loop stops
        // at the chord's comb count.
        double expected[4];
    };

    // The comb note is interval + pitch summed in double, then limited to 12 ... 120.
    const Case cases[] = {
        { 44100.0, 57.0f, 0, { 44100.0 / 220.0 } },
        { 48000.0, 96.5f, 6, { 48000.0 / frequencyOf (96.5), 48000.0 / frequencyOf (108.5), 48000.0 / 8372.018089619156 } },
        { 48000.0, 57.37f, 1, { 48000.0 / frequencyOf ((double) 57.37f), 48000.0 / frequencyOf (7.0 + (double) 57.37f) } },
        { 44100.0, 5.0f, 2, { 44100.0 / frequencyOf (12.0), 44100.0 / frequencyOf (12.0), 44100.0 / frequencyOf (12.0) } },
    };

    // In the last case all three notes fall below 12 and share that limit, giving a delay of about
    // 2697 samples. That is longer than the 1772-sample line, so the smoothed value is not itself
    // bounded by the line length.
    for (const auto& c : cases)
    {
        auto e = preparedEngine (c.rate);
        auto p = defaults();
        p.pitch = c.pitch;
        p.chord = c.chord;
        float l = 0.0f, r = 0.0f;
        e->process (&l, &r, 1, p);

        // The first sample after prepare snaps every used slot to its target.
        for (int k = 0; k < getChordCombCount (c.chord); ++k)
        {
            EXPECT_DOUBLE_EQ (e->smoothedDelay[0][(size_t) k], c.expected[k]) << c.pitch << " slot " << k;
            EXPECT_DOUBLE_EQ (e->smoothedDelay[1][(size_t) k], c.expected[k]);
        }
        // Slots outside the chord must keep the -1 from prepare, which shows that processing
        // doesn't touch them.
        for (int k = getChordCombCount (c.chord); k < 4; ++k)
            EXPECT_EQ (e->smoothedDelay[0][(size_t) k], -1.0);
    }

    EXPECT_NEAR (44100.0 / 220.0, 200.45, 0.01);
}

// Without feedback a comb passes its current input straight through, so delay, chord and LFO must
// drop out of the result. Equality across all seven chords also shows that the combs' sum is
// scaled by their number; otherwise a four-comb chord would drive the tanh harder than a single
// comb. The 1.5 amplitude reaches the curved part of the tanh, where such a scaling error shows.
TEST (CombEngine, ZeroFeedbackFullyWetIsTanhOfTheInput)
{
    const auto input = noise (3000, 9, 1.5f);

    for (int chord = 0; chord < 7; ++chord)
        for (float depth : { 0.0f, 1.0f })
        {
            auto e = preparedEngine (48000.0);
            auto p = defaults();
            p.chord = chord;
            p.feedback = 0.0f;
            p.mix = 1.0f;
            p.lfoDepth = depth;
            p.lfoRate = 13.0f;
            auto io = input;
            e->process (io.left.data(), io.right.data(), (int) io.left.size(), p);

            for (size_t i = 0; i < io.left.size(); ++i)
            {
                ASSERT_FLOAT_EQ (io.left[i], std::tanh (input.left[i])) << chord << " " << i;
                ASSERT_FLOAT_EQ (io.right[i], std::tanh (input.right[i])) << chord << " " << i;
            }
        }
}

// The combs run with strong feedback here, yet at mix 0 none of it may reach the output. Equality
// is exact, so the gain must be computed in float as the engine's result implies; a
// double-precision gain could differ in the last bit.
TEST (CombEngine, DryOnlyIsTheInputTimesTheOutputGain)
{
    const auto input = noise (2000, 13);

    for (float db : { -24.0f, 0.0f, 6.0f })
    {
        auto e = preparedEngine (44100.0);
        auto p = defaults();
        p.feedback = 0.95f;
        p.mix = 0.0f;
        p.outputDb = db;
        auto io = input;
        e->process (io.left.data(), io.right.data(), (int) io.left.size(), p);

        const auto gain = std::pow (10.0f, db / 20.0f);
        for (size_t i = 0; i < io.left.size(); ++i)
        {
            ASSERT_EQ (io.left[i], input.left[i] * gain) << db;
            ASSERT_EQ (io.right[i], input.right[i] * gain) << db;
        }
    }
    EXPECT_NEAR (std::pow (10.0f, -24.0f / 20.0f), 0.063f, 0.001f);
}

TEST (CombEngine, LfoDepthAndStereoOffset)
{
    // The same signal on both channels shows the channels' LFO relation directly.
    const auto mono = testsignals::whiteNoise (20000, 21, 0.5f);

    // Each render uses a new engine, so the LFO starts at phase 0 and two renders differ only
    // through the three arguments.
    auto render = [&] (float depth, float rate, float stereo)
    {
        auto e = preparedEngine (48000.0);
        auto p = defaults();
        p.feedback = 0.9f;
        p.lfoDepth = depth;
        p.lfoRate = rate;
        p.stereo = stereo;
        Stereo io { mono, mono };
        e->process (io.left.data(), io.right.data(), (int) mono.size(), p);
        return io;
    };

    // Depth 0: the ratio is exactly 1, so neither rate nor stereo offset changes a sample.
    const auto still = render (0.0f, 0.4f, 0.0f);
    EXPECT_EQ (still.left, still.right);
    const auto stillOther = render (0.0f, 17.0f, 0.5f);
    EXPECT_EQ (stillOther.left, still.left);
    EXPECT_EQ (stillOther.right, still.left);

    // Stereo 0 moves both channels together; any offset pulls them apart.
    const auto together = render (1.0f, 5.0f, 0.0f);
    EXPECT_EQ (together.left, together.right);
    EXPECT_NE (together.left, still.left);
    const auto opposite = render (1.0f, 5.0f, 0.5f);
    // The left channel is unchanged by the stereo setting, which means the offset is applied to
    // the right channel's LFO alone.
    EXPECT_EQ (opposite.left, together.left);
    EXPECT_NE (opposite.right, opposite.left);
}

TEST (CombEngine, LfoPhaseWrapsOnceAndStaysInRange)
{
    auto e = preparedEngine (44100.0);
    auto p = defaults();
    p.lfoRate = 20.0f;
    const auto twoPi = 2.0 * std::acos (-1.0);
    const auto increment = 20.0 * twoPi / 44100.0;

    // 44000 samples at 20 Hz: 19.95 cycles, so the phase ends well inside a cycle.
    std::vector<float> l (44000), r (44000);
    e->process (l.data(), r.data(), (int) l.size(), p);
    EXPECT_GT (e->lfoPhase, 0.0);
    EXPECT_LE (e->lfoPhase, twoPi);
    // 44000 × 20 / 44100 is about 19.955 cycles, so after 19 wraps the phase should be 0.955 of a
    // turn, near 6.0 radians. The small tolerance allows for rounding built up over 44000
    // additions.
    EXPECT_NEAR (e->lfoPhase, std::fmod (44000 * increment, twoPi), 1.0e-6);
}

TEST (CombEngine, PitchChangesGlideWithAFiveHundredSampleTimeConstant)
{
    auto e = preparedEngine (48000.0);
    auto p = defaults();
    p.chord = 0;
    p.pitch = 57.0f;
    std::vector<float> l (2300), r (2300);
    // One sample is enough to set the delay to note 57's target. Without this call the next one
    // would snap directly to note 69 and there would be no glide to measure.
    e->process (l.data(), r.data(), 1, p);
    const auto from = 48000.0 / 220.0;
    ASSERT_DOUBLE_EQ (e->smoothedDelay[0][0], from);

    p.pitch = 69.0f;
    const auto to = 48000.0 / 440.0;
    e->process (l.data(), r.data(), 500, p);
    // Each sample covers 0.002 of the remaining distance, so 500 samples cover 1 - 0.998^500,
    // about 0.632. The second call brings the total to 2300 samples and 1 - 0.998^2300, about
    // 0.99. The fraction is measured in delay length, not in pitch.
    EXPECT_NEAR ((from - e->smoothedDelay[0][0]) / (from - to), 0.632, 0.005);
    e->process (l.data(), r.data(), 1800, p);
    EXPECT_NEAR ((from - e->smoothedDelay[0][0]) / (from - to), 0.99, 0.001);
    // Both channels share the same glide although the LFO is running with a stereo offset, so the
    // modulation is not part of the smoothed delay.
    EXPECT_EQ (e->smoothedDelay[1][0], e->smoothedDelay[0][0]);
}

TEST (CombEngine, SlotsLeftOutOfAChordFreezeAndResume)
{
    auto e = preparedEngine (48000.0);
    auto p = defaults();
    p.chord = 5; // SEPTIMA: four combs
    auto io = noise (4000, 31);
    e->process (io.left.data(), io.right.data(), 4000, p);

    // Slot 3's delay has stayed at its target since the first sample, because the pitch was
    // constant: note 57 + 10 = 67, about 122.45 samples.
    const auto frozenDelays = e->smoothedDelay;
    const auto frozenVoice = e->combs[1][3];

    p.chord = 0; // UNISONO: only slot 0 runs
    p.pitch = 64.0f;
    io = noise (4000, 32);
    e->process (io.left.data(), io.right.data(), 4000, p);

    for (size_t ch = 0; ch < 2; ++ch)
    {
        // Slot 0 has to move, since the pitch went from 57 to 64. This proves that the second
        // block really ran while the other slots stood still.
        EXPECT_NE (e->smoothedDelay[ch][0], frozenDelays[ch][0]);
        for (size_t k = 1; k < 4; ++k)
            EXPECT_EQ (e->smoothedDelay[ch][k], frozenDelays[ch][k]) << ch << " " << k;
    }
    EXPECT_EQ (e->combs[1][3].buffer, frozenVoice.buffer);
    EXPECT_EQ (e->combs[1][3].writeIndex, frozenVoice.writeIndex);
    EXPECT_EQ (e->combs[1][3].dampState, frozenVoice.dampState);

    // Back to SEPTIMA at the old pitch: slot 3 glides on from where it stopped (no snap).
    p.chord = 5;
    p.pitch = 60.0f;
    float l = 0.0f, r = 0.0f;
    e->process (&l, &r, 1, p);
    const auto target = 48000.0 / frequencyOf (70.0);
    // Note 60 + 10 = 70 has a target of about 102.97 samples. One step from 122.45 covers 0.002 of
    // the gap, to about 122.41; a snap would land on 102.97 at once.
    EXPECT_DOUBLE_EQ (e->smoothedDelay[1][3], frozenDelays[1][3] + (target - frozenDelays[1][3]) * 0.002);
    // The write position advances by exactly one from where it was frozen, wrapping at the end of
    // the line, so the old contents of the line are picked up again.
    EXPECT_EQ (e->combs[1][3].writeIndex, (frozenVoice.writeIndex + 1) % (int) frozenVoice.buffer.size());
}

TEST (CombEngine, EmptyBlockChangesNothing)
{
    auto e = preparedEngine (48000.0);
    auto p = defaults();
    auto io = noise (100, 41);
    e->process (io.left.data(), io.right.data(), 100, p);

    const auto delays = e->smoothedDelay;
    const auto phase = e->lfoPhase;
    const auto voice = e->combs[0][0];

    // The new pitch would move the smoothed delay if even one sample were processed. Zero and
    // negative lengths must both return before any state or audio is touched.
    p.pitch = 80.0f;
    float l = 0.7f, r = -0.7f;
    e->process (&l, &r, 0, p);
    e->process (&l, &r, -5, p);

    EXPECT_EQ (l, 0.7f);
    EXPECT_EQ (r, -0.7f);
    EXPECT_EQ (e->smoothedDelay, delays);
    EXPECT_EQ (e->lfoPhase, phase);
    EXPECT_EQ (e->combs[0][0].buffer, voice.buffer);
    EXPECT_EQ (e->combs[0][0].writeIndex, voice.writeIndex);
}

// The first engine is filled with 5000 samples of sound before it is prepared again at the same
// rate. Any leftover in the delay lines, damping, LFO phase or smoothed delays would make its
// output differ from that of a new engine, so the comparison is exact.
TEST (CombEngine, PrepareAgainResetsEverything)
{
    auto first = preparedEngine (48000.0);
    auto p = defaults();
    auto io = noise (5000, 51);
    first->process (io.left.data(), io.right.data(), 5000, p);
    first->prepare (48000.0);

    auto fresh = preparedEngine (48000.0);
    auto a = noise (3000, 52), b = a;
    first->process (a.left.data(), a.right.data(), 3000, p);
    fresh->process (b.left.data(), b.right.data(), 3000, p);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

// The impulse response's spectrum: a comb rings at its own frequency and its harmonics with
// positive feedback, and only at the odd multiples of half its frequency with negative feedback.
// The impulse is small so that the tanh stays in its linear region.
namespace
{
    struct Response
    {
        std::vector<float> left;
        std::vector<double> combFrequencies; // fs / d of each comb in use
    };

    // Damping and LFO depth are zero so that the resonances are sharp and stay put, and the output
    // is fully wet. The comb frequencies are read back from the engine after the run; with a
    // constant pitch they equal the targets set on the first sample.
    Response impulseResponse (double rate, float pitch, int chord, float feedback)
    {
        auto e = preparedEngine (rate);
        auto p = defaults();
        p.pitch = pitch;
        p.chord = chord;
        p.feedback = feedback;
        p.damping = 0.0f;
        p.lfoDepth = 0.0f;
        p.mix = 1.0f;

        Response r { testsignals::impulse (1 << 16, 1.0e-3f), {} };
        auto right = r.left;
        e->process (r.left.data(), right.data(), (int) r.left.size(), p);
        for (int k = 0; k < getChordCombCount (chord); ++k)
            r.combFrequencies.push_back (rate / e->smoothedDelay[0][(size_t) k]);
        return r;
    }
}

TEST (CombEngine, OneCombResonatesAtHarmonicsOrOddHalfHarmonics)
{
    const std::pair<double, float> settings[] = { { 48000.0, 57.0f }, { 44100.0, 64.3f }, { 96000.0, 40.0f }, { 192000.0, 81.0f } };

    for (const auto& [rate, pitch] : settings)
        for (float feedback : { 0.97f, -0.97f })
        {
            const auto r = impulseResponse (rate, pitch, 0, feedback);
            const auto f0 = r.combFrequencies[0];
            EXPECT_NEAR (f0, noteToFrequency (pitch), 1.0e-6 * f0);

            // Peaks at k f0 (positive) or (k - 1/2) f0 (negative); half-way between two peaks, a trough.
            for (int k = 1; k <= 4; ++k)
            {
                // Negative feedback inverts the signal on each pass, so it takes two passes to
                // line up again and the lowest resonance drops to half. For note 57, f0 is 220 Hz:
                // peaks lie at 220, 440, 660 and 880 Hz, or at 110, 330, 550 and 770 Hz when
                // negative. An ideal comb at 0.97 gives 1 / 0.03 at a peak and 1 / 1.97 in a
                // trough, a ratio of about 66, well above the 10 required.
                const auto peak = feedback > 0 ? k * f0 : (k - 0.5) * f0;
                EXPECT_GT (testsignals::magnitudeAt (r.left, peak, rate), 10.0 * testsignals::magnitudeAt (r.left, peak + 0.5 * f0, rate))
                    << rate << " Hz, pitch " << pitch << ", feedback " << feedback << ", resonance at " << peak << " Hz";
            }
        }
}

TEST (CombEngine, EveryCombOfAChordResonatesAtItsOwnNote)
{
    const std::pair<float, int> settings[] = { { 50.0f, 2 }, { 55.0f, 3 }, { 48.0f, 5 }, { 52.0f, 1 } };
    const auto quarterTone = std::pow (2.0, 1.0 / 24.0);

    for (const auto& [pitch, chord] : settings)
        for (float feedback : { 0.97f, -0.97f })
        {
            const auto r = impulseResponse (48000.0, pitch, chord, feedback);

            for (int k = 0; k < getChordCombCount (chord); ++k)
            {
                const auto f = r.combFrequencies[(size_t) k];
                EXPECT_NEAR (f, noteToFrequency (pitch + getChordInterval (chord, k)), 1.0e-6 * f);

                // The lowest resonance: the comb frequency itself, or half of it with negative feedback.
                const auto peak = feedback > 0 ? f : 0.5 * f;
                // The level at the resonance is compared with points a quarter tone, about 2.9
                // percent, to either side. That is half a semitone, so neither point can land on
                // another note of the chord, and a peak on the wrong note would fail.
                const auto atPeak = testsignals::magnitudeAt (r.left, peak, 48000.0);
                EXPECT_GT (atPeak, 5.0 * testsignals::magnitudeAt (r.left, peak * quarterTone, 48000.0))
                    << pitch << " " << chord << " " << k << " " << feedback;
                EXPECT_GT (atPeak, 5.0 * testsignals::magnitudeAt (r.left, peak / quarterTone, 48000.0))
                    << pitch << " " << chord << " " << k << " " << feedback;
            }
        }
}

// A NaN or infinity from the host is heard as silence: the output is what a 0 in its place gives,
// and the delay lines stay clean. Input so large that the loops overflow restarts the lines.
TEST (CombEngine, NonFiniteInputIsHeardAsSilence)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    for (int chord : { 0, 5 })
        for (float feedback : { 0.95f, -0.95f })
        {
            auto p = defaults();
            p.chord = chord;
            p.feedback = feedback;
            p.lfoDepth = 1.0f;

            auto bad = noise (6000, 77), clean = bad;
            // The right channel gets the same values 7 samples later, so each channel meets them
            // at a different moment from the other. The clean copy has zeros in exactly those
            // places.
            for (auto [index, value] : { std::pair { 100, nan }, { 101, inf }, { 2000, -inf } })
            {
                bad.left[(size_t) index] = value;
                bad.right[(size_t) index + 7] = value;
                clean.left[(size_t) index] = 0.0f;
                clean.right[(size_t) index + 7] = 0.0f;
            }

            auto a = preparedEngine (48000.0), b = preparedEngine (48000.0);
            a->process (bad.left.data(), bad.right.data(), 6000, p);
            b->process (clean.left.data(), clean.right.data(), 6000, p);
            // Exact equality covers the thousands of samples after the bad ones too. With feedback
            // at 0.95, a single NaN stored in a delay line would keep coming back and break it.
            EXPECT_EQ (bad.left, clean.left) << chord << " " << feedback;
            EXPECT_EQ (bad.right, clean.right) << chord << " " << feedback;
        }

    // 1e38 overflows the loop; the channel starts afresh and goes on producing finite, bounded audio.
    auto e = preparedEngine (48000.0);
    auto p = defaults();
    p.feedback = 0.99f;
    auto io = noise (4000, 78);
    // These values are finite but close to the largest float, so a test for NaN or infinity on the
    // input alone would not catch them; the overflow arises inside the loop.
    io.left[50] = 3.0e38f;
    io.left[51] = -3.0e38f;
    e->process (io.left.data(), io.right.data(), 4000, p);
    for (size_t i = 0; i < io.left.size(); ++i)
        ASSERT_TRUE (std::isfinite (io.left[i]) && std::isfinite (io.right[i])) << i;
    // Only the left channel's lines are inspected, as that is the channel given the huge samples.
    for (const auto& voice : e->combs[0])
        for (auto s : voice.buffer)
            ASSERT_TRUE (std::isfinite (s));
    EXPECT_LT (std::abs (io.left.back()), 2.0f);
}
