#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace vorl
{
    // A WAV writer on `stream` (32 bits per sample means 32-bit float, as in every JUCE release).
    // The writer owns the stream; when no writer can be made, the stream is closed and null returned.
    inline std::unique_ptr<juce::AudioFormatWriter> createWavWriter (std::unique_ptr<juce::OutputStream> stream, double sampleRate,
                                                                     int numChannels, int bitsPerSample)
    {
        if (stream == nullptr)
            return {};

        juce::WavAudioFormat wav;

        // JUCE 8.0.12 replaces the raw-pointer overload, deprecated there, with one taking options.
#if JUCE_MAJOR_VERSION > 8 || (JUCE_MAJOR_VERSION == 8 && (JUCE_MINOR_VERSION > 0 || JUCE_BUILDNUMBER >= 12))
        return wav.createWriterFor (stream, juce::AudioFormatWriterOptions {}
                                                .withSampleRate (sampleRate)
                                                .withNumChannels (numChannels)
                                                .withBitsPerSample (bitsPerSample));
#else
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));
        if (writer != nullptr)
            stream.release(); // the writer owns it now

        return writer;
#endif
    }
}
