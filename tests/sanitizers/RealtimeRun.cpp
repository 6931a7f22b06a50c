// Built with RealtimeSanitizer, where processBlock is marked nonblocking: processing, automation
// with random and non-finite values, odd block sizes and a state restore on another thread. Any
// allocation, free, lock or blocking call made inside processBlock stops the run with a report.

#include "plugin/PluginProcessor.h"

#include <atomic>
#include <iostream>
#include <limits>
#include <thread>

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    int blocks = 0;

    for (auto rate : { 0.0, 1000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        VantrelVorlProcessor processor;
        processor.prepareToPlay (rate, 4096);

        std::atomic<bool> stop { false };
        std::thread host (
            [&]
            {
                while (! stop)
                {
                    juce::MemoryBlock blob;
                    processor.getStateInformation (blob);
                    processor.setStateInformation (blob.getData(), (int) blob.getSize());
                }
            });

        juce::AudioBuffer<float> buffer (2, 4096);
        juce::MidiBuffer midi;
        juce::Random rng (5);

        for (int i = 0; i < 400; ++i)
        {
            for (auto* param : processor.getParameters())
                param->setValueNotifyingHost (rng.nextInt (30) == 0 ? std::numeric_limits<float>::quiet_NaN() : rng.nextFloat());

            const auto size = i % 5 == 0 ? 0 : 1 + rng.nextInt (4096);
            buffer.setSize (2, size, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < size; ++s)
                    buffer.setSample (c, s, rng.nextFloat() - 0.5f);

            processor.processBlock (buffer, midi);
            ++blocks;
        }

        stop = true;
        host.join();
    }

    std::cout << "realtime: " << blocks << " blocks processed under RealtimeSanitizer, nothing reported" << std::endl;
    return 0;
}
