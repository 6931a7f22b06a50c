#pragma once

#include "plugin/PluginProcessor.h"

#include <atomic>

// What a host's audio thread does during a session: 256-sample blocks of noise through
// processBlock, with one parameter automated to a random value before every block, until stop is
// set. Counts the blocks it processed.
inline void runAutomatedAudio (VantrelVorlProcessor& processor, const std::atomic<bool>& stop, std::atomic<int>& blocks, int seed)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    juce::Random rng (seed);

    while (! stop)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, rng.nextFloat() - 0.5f);

        processor.getParameters()[rng.nextInt (10)]->setValueNotifyingHost (rng.nextFloat());
        processor.processBlock (buffer, midi);
        ++blocks;
    }
}
