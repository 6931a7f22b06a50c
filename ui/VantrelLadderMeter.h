#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One channel's peak level as a ladder of 16 segments, 3 dB each from -48 dB to 0 dB. The owner
// sets the level on every tick; the meter has no ballistics of its own, and when the number of lit
// segments changes it asks to repaint only the segments that turned on or off. It fills its bounds, so nothing beneath it is
// painted with it. A screen reader finds it as a read-only value in dB under the title its owner
// gives it.
class VantrelLadderMeter : public juce::Component
{
public:
    VantrelLadderMeter();
    ~VantrelLadderMeter() override = default;

    void paint (juce::Graphics&) override;

    void setLevelDb (float newLevelDb);
    float getLevelDb() const noexcept { return levelDb; }

    static constexpr int numSegments = 16;

    // Segments lit for a level: ties round to the even count.
    static int litSegments (float levelDb) noexcept;

    // The height of one segment at a component height; the pitch is one more.
    static int segmentHeight (int componentHeight) noexcept;

    // Where segments first ... end - 1 (0 is the bottom one) lie in a meter of this size.
    static juce::Rectangle<int> segmentsArea (int first, int end, int width, int height) noexcept;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    float levelDb = -100.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelLadderMeter)
};
