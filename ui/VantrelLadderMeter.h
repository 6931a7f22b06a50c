#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One channel's peak level as a ladder of 16 segments, 3 dB each from -48 dB to 0 dB. The owner
// writes levelDb and repaints; the meter has no ballistics of its own.
class VantrelLadderMeter : public juce::Component
{
public:
    VantrelLadderMeter() = default;
    ~VantrelLadderMeter() override = default;

    void paint (juce::Graphics&) override;

    float levelDb = -100.0f;

    static constexpr int numSegments = 16;

    // Segments lit for a level: ties round to the even count.
    static int litSegments (float levelDb) noexcept;

    // The height of one segment at a component height; the pitch is one more.
    static int segmentHeight (int componentHeight) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelLadderMeter)
};
