#pragma once

#include "dsp/CombEngine.h"
#include "dsp/PeakWindow.h"
#include "plugin/EditorSize.h"
#include "plugin/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// In the RealtimeSanitizer build the audio entry points are marked nonblocking, so any allocation,
// lock or blocking call made while they run is reported. Elsewhere the mark is empty.
#if VORL_REALTIME_SANITIZER
#define VORL_NONBLOCKING [[clang::nonblocking]]
#else
#define VORL_NONBLOCKING
#endif

class VantrelVorlProcessor : public juce::AudioProcessor
{
public:
    VantrelVorlProcessor();
    ~VantrelVorlProcessor() override = default;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) VORL_NONBLOCKING override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The size this instance's editor last had, saved with the state and restored with it (limited
    // to the editor's limits); none until an editor was resized or a state that had one restored.
    std::optional<EditorSize::Size> getEditorSize() const noexcept;
    void setEditorSize (EditorSize::Size) noexcept;

    juce::AudioProcessorValueTreeState apvts;

    // The parameters' raw values, looked up once; the audio thread and the editor read them here.
    const ParameterHandles parameters { apvts };

    // Published once per processed block for the editor; read on the message thread. Each level is
    // the channel's output peak over the last PeakWindow::holdSeconds (or the whole block, when
    // that is longer), so a meter read once a frame misses no peak.
    std::atomic<float> displayLfoPhase { 0.0f };
    std::atomic<float> levelLeftDb { -100.0f };
    std::atomic<float> levelRightDb { -100.0f };

private:
    void startAtExactDefaults();

    std::atomic<std::uint32_t> editorSize { 0 }; // EditorSize::pack, 0 for none

    // Touched only by the audio thread (prepareToPlay, processBlock).
    CombEngine engine;
    double currentSampleRate = 48000.0;
    double blockLfoPhase = 0.0;
    PeakWindow peakLeft, peakRight;

    void publishDisplayFeed (const juce::AudioBuffer<float>&, float lfoRateHz) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelVorlProcessor)
};
