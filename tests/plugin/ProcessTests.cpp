#include "dsp/TestSignals.h"
#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ReferenceParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>

namespace
{
    void setRaw (VantrelVorlProcessor& p, const juce::String& id, float value)
    {
        auto* prm = p.apvts.getParameter (id);
        prm->setValueNotifyingHost (prm->convertTo0to1 (value));
    }

    void process (VantrelVorlProcessor& p, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }

    juce::AudioBuffer<float> noise (int channels, int samples, int seed)
    {
        juce::AudioBuffer<float> b (channels, samples);
        juce::Random rng (seed);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                b.setSample (c, i, rng.nextFloat() * 2.0f - 1.0f);
        return b;
    }

    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }
}

TEST (DisplayFeed, LevelsArePeaksInDecibels)
{
    VantrelVorlProcessor p;
    EXPECT_EQ (p.levelLeftDb.load(), -100.0f);
    EXPECT_EQ (p.levelRightDb.load(), -100.0f);
    EXPECT_EQ (p.displayLfoPhase.load(), 0.0f);

    p.prepareToPlay (48000.0, 512);
    setRaw (p, ParamIDs::mix, 0.0f); // dry only at 0 dB: the output is the input, so its peak is known

    struct Case
    {
        float peakLeft, peakRight, expectedLeftDb, expectedRightDb;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, -100.0f, -100.0f },
        { 1.0f, 0.5f, 0.0f, -6.0206f },
        { 2.0f, -0.25f, 6.0206f, -12.0412f },
        { 1.0e-6f, 0.0f, -100.0f, -100.0f }, // below the floor
    };

    for (const auto& c : cases)
    {
        p.prepareToPlay (48000.0, 512); // forget the last case's peaks
        juce::AudioBuffer<float> b (2, 256);
        b.clear();
        b.setSample (0, 100, c.peakLeft);
        b.setSample (1, 17, c.peakRight);
        process (p, b);
        EXPECT_NEAR (p.levelLeftDb.load(), c.expectedLeftDb, 1.0e-3) << c.peakLeft;
        EXPECT_NEAR (p.levelRightDb.load(), c.expectedRightDb, 1.0e-3) << c.peakRight;
    }
}

// The editor reads the levels once a frame (30 Hz). However the host cuts the audio into blocks, a
// single full-scale sample must show as 0 dB in one of the two frames after it was processed, and
// leave the reading once the window has passed.
TEST (DisplayFeed, ASingleSamplePeakReachesTheMeterAtEveryBlockSize)
{
    constexpr double rate = 48000.0;
    constexpr int frame = 1600; // samples between two of the editor's frames at 48 kHz
    const auto window = (int) (PeakWindow::holdSeconds * rate);

    for (const auto blockSize : { 32, 64, 512, 4096 })
    {
        for (const auto offset : { 0, 7, 13 }) // where in its block the sample falls
        {
            SCOPED_TRACE (juce::String (blockSize) + "-sample blocks, the peak " + juce::String (offset) + " samples in");
            VantrelVorlProcessor p;
            p.prepareToPlay (rate, blockSize);
            setRaw (p, ParamIDs::mix, 0.0f); // the output is the input

            // The sample sits in a block well after the start, among many silent ones.
            const auto peakAt = blockSize * (12000 / blockSize) + std::min (offset, blockSize - 1);
            const auto total = peakAt + window + 3 * std::max (blockSize, frame);

            // Frames read what the last finished block published.
            std::vector<std::pair<int, float>> frames; // (time in samples, level)
            auto published = -100.0f;
            int nextFrame = frame;
            juce::AudioBuffer<float> b (2, blockSize);

            for (int start = 0; start < total; start += blockSize)
            {
                b.clear();
                if (peakAt >= start && peakAt < start + blockSize)
                    b.setSample (0, peakAt - start, 1.0f);
                process (p, b);

                for (; nextFrame < start + blockSize; nextFrame += frame)
                    frames.emplace_back (nextFrame, published);
                published = p.levelLeftDb.load();
            }

            // The first two frames after the block with the peak was processed.
            const auto blockEnd = (peakAt / blockSize + 1) * blockSize;
            const auto firstAfter = std::find_if (frames.begin(), frames.end(), [&] (const auto& f) { return f.first >= blockEnd; });
            ASSERT_LT (std::distance (firstAfter, frames.end()), (long) frames.size());
            ASSERT_GE (std::distance (firstAfter, frames.end()), 2);
            EXPECT_TRUE (firstAfter->second > -0.01f || std::next (firstAfter)->second > -0.01f)
                << "frames read " << firstAfter->second << " and " << std::next (firstAfter)->second << " dB";

            // Nothing before it; silence again once the window and the block that held it are over.
            for (const auto& [time, level] : frames)
            {
                if (time < blockEnd || time >= blockEnd + window + 2 * blockSize + frame)
                {
                    EXPECT_EQ (level, -100.0f) << "at " << time;
                }
            }
        }
    }
}

TEST (DisplayFeed, PhaseAdvancesPerBlockAtTheHostRateAndWraps)
{
    VantrelVorlProcessor p;
    p.prepareToPlay (48000.0, 512);
    setRaw (p, ParamIDs::lfoRate, 0.4f);

    const double step = 0.4 * juce::MathConstants<double>::twoPi * 512.0 / 48000.0;
    EXPECT_NEAR (step, 0.0268, 1.0e-4);

    double expected = 0.0;
    juce::AudioBuffer<float> b (2, 512);
    bool wrapped = false;

    for (int block = 0; block < 300; ++block)
    {
        b.clear();
        process (p, b);
        expected = std::fmod (expected + step, juce::MathConstants<double>::twoPi);
        const auto phase = p.displayLfoPhase.load();
        ASSERT_NEAR (phase, expected, 1.0e-5) << block;
        ASSERT_GE (phase, 0.0f);
        ASSERT_LT (phase, juce::MathConstants<float>::twoPi);
        wrapped = wrapped || (block > 0 && phase < step);
    }
    EXPECT_TRUE (wrapped);

    // A new prepare keeps the display phase running; it is never reset.
    const auto before = p.displayLfoPhase.load();
    p.prepareToPlay (96000.0, 512);
    EXPECT_EQ (p.displayLfoPhase.load(), before);
    b.clear();
    process (p, b);
    EXPECT_NEAR (p.displayLfoPhase.load(), std::fmod (before + step / 2.0, juce::MathConstants<double>::twoPi), 1.0e-5);
}

TEST (ProcessBlock, EmptyAndOneChannelBuffersAreLeftAloneAndPublishNothing)
{
    VantrelVorlProcessor touched, untouched;
    for (auto* p : { &touched, &untouched })
    {
        p->prepareToPlay (44100.0, 512);
        setRaw (*p, ParamIDs::feedback, 90.0f);
        setRaw (*p, ParamIDs::lfoDepth, 100.0f);
    }

    auto first = noise (2, 300, 1);
    auto firstCopy = first;
    process (touched, first);
    process (untouched, firstCopy);

    const auto levels = std::make_tuple (touched.levelLeftDb.load(), touched.levelRightDb.load(), touched.displayLfoPhase.load());

    auto mono = noise (1, 300, 2);
    const auto monoBefore = mono;
    process (touched, mono);
    EXPECT_TRUE (identical (mono, monoBefore));

    juce::AudioBuffer<float> empty (2, 0);
    process (touched, empty);

    EXPECT_EQ (std::make_tuple (touched.levelLeftDb.load(), touched.levelRightDb.load(), touched.displayLfoPhase.load()), levels);

    // The engine did not move either: both processors go on to produce the same audio.
    auto next = noise (2, 1000, 3);
    auto nextCopy = next;
    process (touched, next);
    process (untouched, nextCopy);
    EXPECT_TRUE (identical (next, nextCopy));
}

TEST (ProcessBlock, ChannelsBeyondTheSecondAreNeitherProcessedNorCleared)
{
    VantrelVorlProcessor p;
    p.prepareToPlay (48000.0, 256);
    auto b = noise (3, 256, 4);
    const auto before = b;
    process (p, b);
    EXPECT_EQ (std::memcmp (b.getReadPointer (2), before.getReadPointer (2), 256 * sizeof (float)), 0);
    EXPECT_NE (std::memcmp (b.getReadPointer (0), before.getReadPointer (0), 256 * sizeof (float)), 0);
}

TEST (RealTime, ProcessBlockNeverAllocates)
{
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    const int blockSizes[] = { 1, 2, 31, 64, 480, 512, 1024, 4096, 8192 };

    for (auto rate : rates)
    {
        VantrelVorlProcessor p;
        p.prepareToPlay (rate, 8192);
        juce::AudioBuffer<float> b (2, 8192);
        juce::Random rng (11);

        for (int round = 0; round < 3; ++round)
        {
            for (auto size : blockSizes)
            {
                // A parameter change every block, as automation would send.
                for (auto* param : p.getParameters())
                    param->setValueNotifyingHost (rng.nextFloat());

                b.setSize (2, size, false, false, true);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < size; ++i)
                        b.setSample (c, i, rng.nextFloat() - 0.5f);

                juce::MidiBuffer midi;
                allocation::Scope scope;
                p.processBlock (b, midi);
                ASSERT_EQ (scope.allocations(), 0u) << "rate " << rate << ", block " << size;
            }
        }
    }
}

TEST (ProcessBlock, RunsTheCombBankWithTheParametersOfEachBlock)
{
    VantrelVorlProcessor p;
    p.prepareToPlay (96000.0, 512);
    reference::Engine plain;
    plain.prepare (96000.0);

    struct Setting
    {
        const char* id;
        float value;
    };
    const std::vector<std::vector<Setting>> automation = {
        { { "note", 45.0f },
          { "chord", 3.0f },
          { "feedback", 88.0f },
          { "damping", 35.0f },
          { "lfoDepth", 30.0f },
          { "lfoRate", 0.25f },
          { "stereo", 120.0f },
          { "mix", 55.0f },
          { "output", -3.0f } },
        { { "fine", -37.0f }, { "chord", 5.0f }, { "feedback", -62.0f } },
        { { "note", 71.0f }, { "chord", 6.0f }, { "lfoDepth", 100.0f }, { "lfoRate", 9.5f }, { "mix", 100.0f } },
    };

    for (int block = 0; block < 30; ++block)
    {
        for (const auto& s : automation[(size_t) block % automation.size()])
            setRaw (p, s.id, s.value);

        auto b = noise (2, 100 + 37 * block, block);
        auto expected = b;
        process (p, b);
        plain.process (expected.getWritePointer (0), expected.getWritePointer (1), expected.getNumSamples(), referenceParamsFrom (p.apvts));

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                ASSERT_NEAR (b.getSample (c, i), expected.getSample (c, i), 1.0e-6f) << "block " << block << ", channel " << c;
    }

    // The settings above really were in force (not left at their defaults).
    EXPECT_EQ (referenceParamsFrom (p.apvts).chord, 6);
    EXPECT_FLOAT_EQ (referenceParamsFrom (p.apvts).pitch, 70.63f);
}

// Everything a hostile host can do to the audio thread, with the allocation and lock counters armed
// around every processBlock: odd and absurd sample rates, block sizes changing every block with
// empty blocks between, prepare again mid-stream, release then process, automation with random
// and non-finite values every block. The output stays finite and within (1 + |input|) x +12 dB.
TEST (RealTime, TortureSequenceNeverAllocatesLocksOrGoesNonFinite)
{
    const double rates[] = { 0.0, 1.0, 1000.0, 1001.0, 8000.0, 44100.0, 96000.0, 192000.0, 384000.0 };
    const auto maxGain = juce::Decibels::decibelsToGain (12.0f);
    juce::Random rng (2024);
    int blocks = 0;

    for (auto rate : rates)
    {
        VantrelVorlProcessor p;
        p.prepareToPlay (rate, 16384);
        juce::AudioBuffer<float> buffer (2, 16384);
        juce::MidiBuffer midi;

        for (int i = 0; i < 150; ++i)
        {
            if (i == 60)
                p.prepareToPlay (rate, 16384); // the host restarts playback
            if (i == 100)
                p.releaseResources(); // and carries on without preparing again

            for (auto* param : p.getParameters())
            {
                const auto pick = rng.nextInt (20);
                param->setValueNotifyingHost (pick == 0   ? std::numeric_limits<float>::quiet_NaN()
                                              : pick == 1 ? std::numeric_limits<float>::infinity()
                                                          : rng.nextFloat());
            }

            const auto size = i % 3 == 0 ? 0 : 1 + rng.nextInt (i % 7 == 0 ? 16384 : 600);
            buffer.setSize (2, size, false, false, true);
            float loudestIn = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < size; ++s)
                {
                    const auto x = (rng.nextFloat() - 0.5f) * (i % 11 == 0 ? 8.0f : 1.0f);
                    buffer.setSample (c, s, x);
                    loudestIn = std::max (loudestIn, std::abs (x));
                }

            {
                allocation::Scope scope;
                p.processBlock (buffer, midi);
                ASSERT_EQ (scope.allocations(), 0u) << "rate " << rate << ", block " << i;
                ASSERT_EQ (scope.locks(), 0u) << "rate " << rate << ", block " << i;
            }

            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < size; ++s)
                {
                    const auto y = buffer.getSample (c, s);
                    ASSERT_TRUE (std::isfinite (y)) << "rate " << rate << ", block " << i;
                    ASSERT_LE (std::abs (y), (1.0f + loudestIn) * maxGain * 1.0001f) << "rate " << rate << ", block " << i;
                }

            EXPECT_TRUE (std::isfinite (p.levelLeftDb.load()) && std::isfinite (p.displayLfoPhase.load()));
            ++blocks;
        }
    }

    EXPECT_EQ (blocks, 9 * 150);
}

TEST (RealTime, TheLockCounterSeesLocks)
{
    // The counters must be able to fail: a lock and an allocation taken in a scope are seen.
    juce::CriticalSection lock;
    allocation::Scope scope;
    {
        const juce::ScopedLock sl (lock);
    }
    void* volatile block = std::malloc (16); // volatile: the pair must not be optimised away
    std::free (block);
    EXPECT_GE (scope.locks(), 1u);
    EXPECT_GE (scope.allocations(), 1u);
}

// Each chord, chosen by its name as a host or the chord box chooses it, rings at the notes of that
// chord above the root (in semitones; the musical definitions) and nowhere else in the two octaves
// above it. With negative feedback a comb tuned to f rings at f/2, 3f/2, 5f/2 ..., so each comb is
// found at half its note's frequency, where no other comb's lowest resonance can sit; the only
// other resonance on that grid is a comb's 3f/2, which lies 19 semitones (and 2 cents) above its note.
TEST (Chords, EachChoiceRingsAtTheNotesOfItsChord)
{
    const std::pair<const char*, std::set<int>> chords[] = {
        { "UNISONO", { 0 } },    { "QUINTA", { 0, 7 } },         { "MAYOR", { 0, 4, 7 } },     { "MENOR", { 0, 3, 7 } },
        { "SUS4", { 0, 5, 7 } }, { "SEPTIMA", { 0, 4, 7, 10 } }, { "OCTAVAS", { 0, 12, 24 } },
    };
    ASSERT_EQ (getChordNames().size(), (int) std::size (chords));

    const double rate = 48000.0;
    const int block = 512, length = 128 * block;
    const float root = 48.0f;

    for (const auto& [name, notes] : chords)
    {
        VantrelVorlProcessor p;
        p.prepareToPlay (rate, block);
        auto& chord = *p.apvts.getParameter (ParamIDs::chord);
        chord.setValueNotifyingHost (chord.getValueForText (name));
        ASSERT_EQ (chord.getCurrentValueAsText(), name);
        setRaw (p, ParamIDs::note, root);
        setRaw (p, ParamIDs::feedback, -97.0f);
        setRaw (p, ParamIDs::damping, 0.0f);
        setRaw (p, ParamIDs::lfoDepth, 0.0f);
        setRaw (p, ParamIDs::mix, 100.0f);

        // A small impulse, so the saturation stays linear.
        std::vector<float> response ((size_t) length, 0.0f);
        juce::AudioBuffer<float> buffer (2, block);
        for (int pos = 0; pos < length; pos += block)
        {
            buffer.clear();
            if (pos == 0)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, 0, 1.0e-3f);
            process (p, buffer);
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + block, response.begin() + pos);
        }

        auto at = [&] (double semitones) { return testsignals::magnitudeAt (response, 0.5 * noteToFrequency (root + semitones), rate); };
        for (int s = 0; s <= 24; ++s)
        {
            const bool rings = notes.count (s) + notes.count (s - 19) > 0;
            const auto here = at (s), around = std::max (at (s - 0.5), at (s + 0.5));
            if (rings)
                EXPECT_GT (here, 4.0 * around) << name << ": no comb rings " << s << " semitones above the root";
            else
                EXPECT_LT (here, 2.0 * around) << name << ": a comb rings " << s << " semitones above the root";
        }
    }
}
