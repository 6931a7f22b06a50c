#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VantrelVorlProcessor;

// The comb bank as the user hears it: a bar per comb of the chord, each with a row of teeth at its
// resonances on a linear 0 ... 2400 Hz axis, swaying with the LFO. Dragging it sideways retunes the
// root note in semitone steps. Everything is read from the parameters at paint time.
//
// The owner calls refresh() on every tick of its timer; the display asks to be painted only when
// something it shows has changed since it was last painted (a parameter it reads, or the LFO's
// phase while the LFO has depth).
class VorlDisplay : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit VorlDisplay (VantrelVorlProcessor&);
    ~VorlDisplay() override = default;

    void refresh();

    // What lies beneath the display's rounded corners, drawn in the display's coordinates. Once
    // given, the display paints its whole bounds and is opaque, so a repaint of the display does
    // not repaint its parent.
    void setBackdrop (std::function<void (juce::Graphics&)> drawBackdrop);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The fonts of the axis labels and of the caption; the editor gives them the mono face (at 13
    // and 16 px). Both come from the look and feel, which sizes its faces alike on every platform.
    juce::Font font, captionFont;

    static constexpr double maxFrequency = 2400.0;
    static constexpr int maxTeethPerComb = 399;
    static constexpr int pixelsPerSemitone = 14;

    // The picture's geometry, shared by paint() and the tests.
    struct Plot
    {
        float width;          // from x = 16 to 16 + width
        float bottom;         // from y = 12 to bottom
        float labelRowHeight; // the axis labels' row, directly under the plot
    };

    static Plot plotFor (float width, float height) noexcept;
    static float xForFrequency (double hz, float plotWidth) noexcept;

    // Resonance k (1, 2, ...) of a comb: whole multiples with positive feedback, odd multiples of
    // half the comb frequency with negative feedback.
    static double toothFrequency (int k, double combHz, float feedback) noexcept;

    // How far a tooth hangs below its bar: shorter with frequency as damping rises.
    static float toothLength (double hz, float damping, float toothBase) noexcept;

    // The note a drag sets: whole semitones of 14 px, limited to 24 ... 96.
    static int dragTarget (int startNote, int distanceX) noexcept;

    // The caption text for a root note, its chord index and the feedback sign.
    static juce::String captionFor (float root, int chord, float feedback);

private:
    // The inputs of one picture.
    struct Inputs
    {
        float pitch = 0.0f, feedback = 0.0f, damping = 0.0f, lfoDepth = 0.0f;
        int chord = 0;
        float lfoPhase = 0.0f; // 0 whenever the depth is 0, since the picture then ignores it

        bool operator!= (const Inputs&) const noexcept;
    };

    Inputs readInputs() const noexcept;

    VantrelVorlProcessor& processorRef;
    int dragStartNote = 0;

    std::function<void (juce::Graphics&)> backdrop;
    Inputs shown;
    bool painted = false;
    int paints = 0;

    // The picture is rebuilt about 30 times a second, so what does not change from one paint to
    // the next is made once: the axis labels, the bars' gradients (rebuilt on resize), the
    // caption (rebuilt when its inputs change) and the tooth outline's storage.
    juce::StringArray gridLabels;
    juce::ColourGradient handleGradient;
    std::array<juce::ColourGradient, 4> barGradients;
    juce::Path tooth;

    juce::String caption;
    float captionRoot = -1.0f;
    int captionChord = -1;
    bool captionNegative = false;

    friend struct EditorInspector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorlDisplay)
};
