// Writes the demo input (tools/demo/DemoInput.h) as a 24-bit WAV file.

#include "tools/demo/DemoInput.h"
#include "tools/vorl/WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

// Renders the whole signal in memory, writes it to a temporary file and moves that over the target
// last, so a run that stops early leaves an existing OUT.wav as it was.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: vorl_demo_source OUT.wav" << std::endl;
        return 2;
    }

    // Two bars of 2.4 s plus 2 s of tail make 6.8 s; the fixed random seed repeats the same noise
    // every run.
    const auto audio = demo::makeInput();
    const auto sampleRate = demo::sampleRate;

    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    juce::TemporaryFile temp (file);
    {
        auto stream = temp.getFile().createOutputStream();
        if (stream == nullptr)
        {
            std::cerr << "vorl_demo_source: cannot write " << file.getFullPathName() << std::endl;
            return 1;
        }
        auto writer = vorl::createWavWriter (std::move (stream), sampleRate, 2, 24);
        if (writer == nullptr)
            return 1;
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // The scope above has destroyed the writer, completing the WAV header and closing the file
    // before it is moved.
    if (! temp.overwriteTargetFileWithTemporary())
    {
        std::cerr << "vorl_demo_source: cannot write " << file.getFullPathName() << std::endl;
        return 1;
    }

    return 0;
}
