// The built bundle through JUCE's VST 3 hosting, treated the way the worst hosts treat plug-ins.
// Bounded in count and time; the checks are that nothing crashes or hangs and that the output
// stays finite and within (1 + |input|) x the +12 dB output gain.

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> load (double rate, int block)
    {
        juce::String error;
        auto loaded = vorl::loadBundle (vorl::defaultBundle(), rate, block, error);
        EXPECT_NE (loaded.instance, nullptr) << error;
        return std::move (loaded.instance);
    }

    const float maxGain = juce::Decibels::decibelsToGain (12.0f);

    struct Figures
    {
        int instances = 0, blocks = 0, restores = 0;
        juce::int64 frames = 0;
        float loudest = 0.0f;
    };

    // One block of noise through the instance; returns false (with a test failure) on bad output.
    bool processOnce (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int size, juce::Random& rng, Figures& figures,
                      float inputScale)
    {
        buffer.setSize (2, size, false, false, true);
        float loudestIn = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < size; ++s)
            {
                const auto x = (rng.nextFloat() - 0.5f) * inputScale;
                buffer.setSample (c, s, x);
                loudestIn = std::max (loudestIn, std::abs (x));
            }

        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        ++figures.blocks;
        figures.frames += size;

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < size; ++s)
            {
                const auto y = buffer.getSample (c, s);
                figures.loudest = std::max (figures.loudest, std::abs (y));
                if (! std::isfinite (y) || std::abs (y) > (1.0f + loudestIn) * maxGain * 1.0001f)
                {
                    ADD_FAILURE() << "sample " << y << " for input up to " << loudestIn;
                    return false;
                }
            }
        return true;
    }
}

TEST (Torture, HostileRatesBlocksAutomationBypassAndConcurrentState)
{
    const double rates[] = { 0.0, 1.0, 1000.0, 1001.0, 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
    juce::Random rng (1);
    Figures figures;
    const auto started = juce::Time::getMillisecondCounter();

    for (auto rate : rates)
    {
        auto plugin = load (rate, 16384);
        ASSERT_NE (plugin, nullptr);
        ++figures.instances;
        plugin->setPlayConfigDetails (2, 2, rate, 16384);
        plugin->prepareToPlay (rate, 16384);

        auto params = plugin->getParameters();
        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);

        // The audio runs on its own thread while this (the message) thread saves and restores the
        // state, as hosts do for autosave and undo. JUCE's hosting takes the message-manager lock for
        // state, prepare and release calls, so this thread makes them; the audio thread pauses while
        // the host restarts playback (prepare again) or stops it (release, then carry on).
        std::atomic<bool> audioDone { false };
        std::atomic<int> request { 0 }; // 1: prepare again, 2: release; reset to 0 when done
        const auto blocksBefore = figures.blocks;
        std::thread audio (
            [&]
            {
                juce::Random r (rng.nextInt());
                juce::AudioBuffer<float> buffer (2, 16384);
                for (int i = 0; i < 120; ++i)
                {
                    if (i == 50 || i == 80 || i == 90)
                    {
                        request = i == 80 ? 2 : 1;
                        while (request != 0)
                            std::this_thread::yield();
                    }

                    // Every parameter the host sees, the wrapper's Bypass included, with now and then a NaN
                    // or a value outside 0 ... 1.
                    for (auto* p : params)
                    {
                        const auto pick = r.nextInt (25);
                        p->setValue (pick == 0 ? std::numeric_limits<float>::quiet_NaN() : pick == 1 ? -3.0f : r.nextFloat());
                    }

                    const auto size = i % 4 == 0 ? 0 : 1 + r.nextInt (i % 9 == 0 ? 16384 : 700);
                    if (! processOnce (*plugin, buffer, size, r, figures, i % 13 == 0 ? 6.0f : 1.0f))
                        break;
                }
                audioDone = true;
            });

        juce::Random r (rng.nextInt());
        while (! audioDone)
        {
            if (const auto asked = request.load(); asked != 0)
            {
                if (asked == 1)
                    plugin->prepareToPlay (rate, 16384);
                else
                    plugin->releaseResources();
                request = 0;
            }

            juce::MemoryBlock blob;
            plugin->getStateInformation (blob);
            const auto& chosen = r.nextBool() ? blob : saved;
            plugin->setStateInformation (chosen.getData(), (int) chosen.getSize());
            ++figures.restores;
        }

        audio.join();
        EXPECT_GT (figures.blocks, blocksBefore) << rate;
        plugin->releaseResources();
    }

    // Many instances alive at once, created, prepared, run and destroyed in a different order.
    {
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> many;
        for (int k = 0; k < 16; ++k)
        {
            many.push_back (load (48000.0, 512));
            ASSERT_NE (many.back(), nullptr);
            many.back()->prepareToPlay (48000.0, 512);
            ++figures.instances;
        }
        juce::AudioBuffer<float> buffer (2, 512);
        for (int round = 0; round < 4; ++round)
            for (auto& plugin : many)
                processOnce (*plugin, buffer, 512, rng, figures, 1.0f);
        for (size_t k = 0; k < many.size(); k += 2)
            many[k].reset();
    }

    const auto seconds = (juce::Time::getMillisecondCounter() - started) / 1000.0;
    std::cout << "torture: " << figures.instances << " instances, " << figures.blocks << " blocks, " << figures.frames << " frames, "
              << figures.restores << " concurrent state restores, " << rates[0] << " ... " << rates[10] << " Hz, loudest output "
              << figures.loudest << ", " << seconds << " s" << std::endl;
    EXPECT_GT (figures.restores, 0);
}
