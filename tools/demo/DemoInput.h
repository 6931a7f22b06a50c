#pragma once

// The demo input: a few bars of plucked notes over soft drum hits, synthesised here so the
// project needs no sample files. The install script renders it through the installed plug-in,
// and the factory presets' levels are matched on it.

#include "dsp/Chords.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace demo
{

    inline constexpr double sampleRate = 48000.0;
    inline constexpr double bpm = 100.0;

    // Karplus-Strong string: a burst of noise circulating in a short averaging delay line.
    inline void addPluck (juce::AudioBuffer<float>& out, double startSeconds, double midiNote, float gain, float pan, juce::Random& rng)
    {
        const auto freq = noteToFrequency (midiNote);
        const auto period = juce::jmax (2, (int) std::lround (sampleRate / freq));
        std::vector<float> line ((size_t) period);
        for (auto& s : line)
            s = rng.nextFloat() * 2.0f - 1.0f;

        const auto start = (int) (startSeconds * sampleRate);
        const auto length = juce::jmin (out.getNumSamples() - start, (int) (2.5 * sampleRate));
        float last = 0.0f;

        for (int i = 0; i < length; ++i)
        {
            const auto idx = (size_t) (i % period);
            const auto s = line[idx];
            line[idx] = 0.996f * 0.5f * (s + last);
            last = s;
            out.addSample (0, start + i, s * gain * (1.0f - pan));
            out.addSample (1, start + i, s * gain * (1.0f + pan));
        }
    }

    // A soft kick: a sine falling from 110 Hz to 45 Hz under a short decay.
    inline void addKick (juce::AudioBuffer<float>& out, double startSeconds, float gain)
    {
        const auto start = (int) (startSeconds * sampleRate);
        const auto length = juce::jmin (out.getNumSamples() - start, (int) (0.4 * sampleRate));
        double phase = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const auto t = i / sampleRate;
            const auto f = 45.0 + 65.0 * std::exp (-t * 30.0);
            phase += juce::MathConstants<double>::twoPi * f / sampleRate;
            const auto s = (float) (std::sin (phase) * std::exp (-t * 9.0)) * gain;
            out.addSample (0, start + i, s);
            out.addSample (1, start + i, s);
        }
    }

    // A closed hat: a few milliseconds of bright noise.
    inline void addHat (juce::AudioBuffer<float>& out, double startSeconds, float gain, juce::Random& rng)
    {
        const auto start = (int) (startSeconds * sampleRate);
        const auto length = juce::jmin (out.getNumSamples() - start, (int) (0.05 * sampleRate));
        float previous = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            const auto n = rng.nextFloat() * 2.0f - 1.0f;
            const auto s = (n - previous) * 0.5f * gain * (float) std::exp (-i / (0.012 * sampleRate));
            previous = n;
            out.addSample (0, start + i, s * 0.8f);
            out.addSample (1, start + i, s);
        }
    }

    // Two bars at 100 bpm and two seconds to ring out, stereo, at 48 kHz.
    inline juce::AudioBuffer<float> makeInput()
    {
        const auto beat = 60.0 / bpm;
        const int bars = 2;
        juce::AudioBuffer<float> audio (2, (int) ((bars * 4 * beat + 2.0) * sampleRate));
        audio.clear();
        juce::Random rng (2026);

        // A minor arpeggio, one pluck per eighth note, a little swing in the level.
        const double notes[] = { 57, 60, 64, 69, 64, 60, 62, 65, 57, 60, 64, 72, 71, 67, 64, 62 };
        for (int i = 0; i < 16; ++i)
            addPluck (audio, i * beat / 2.0, notes[i], i % 2 == 0 ? 0.32f : 0.22f, (i % 4 - 1.5f) * 0.15f, rng);

        for (int b = 0; b < bars * 4; ++b)
        {
            if (b % 2 == 0)
                addKick (audio, b * beat, 0.5f);
            addHat (audio, b * beat + beat / 2.0, 0.25f, rng);
        }
        return audio;
    }
}
