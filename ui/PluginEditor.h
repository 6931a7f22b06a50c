#pragma once

#include "plugin/ParameterSpec.h"
#include "ui/ChordSelector.h"
#include "ui/ParameterKnob.h"
#include "ui/VantrelLadderMeter.h"
#include "ui/VantrelLookAndFeel.h"
#include "ui/VorlDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

class VantrelVorlProcessor;

// The plug-in window: a hardware faceplate with a header, the teeth display, the chord selector
// and nine knobs bound to the parameters, and two output meters fed by a 30 Hz timer. It holds no
// parameter state of its own.
//
// Linux hosts paint in software, on the user's CPU, so the editor paints as little as it can: the
// faceplate, the display's plate, grid and labels, and everything else that only changes with the
// size are drawn once per size (and display scale) into an image; the display and the meters fill
// their bounds, so repainting them never repaints the faceplate; and the timer asks them to
// repaint only what changed: a meter when its lit segments do, the display where its teeth moved
// or its caption changed.
//
// Without a mouse: Tab and Shift+Tab go from the chord selector to the display and on through the
// knobs, left to right; each control takes its own keys and shows a focus ring while the keyboard
// works it, and a screen reader finds each one under its parameter's name, with the meters as
// read-only levels.
class VantrelVorlEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit VantrelVorlEditor (VantrelVorlProcessor&);
    ~VantrelVorlEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // What each tick of the editor's 30 Hz timer does: the meters take the processor's published
    // levels, and the display follows the parameters and the LFO, each asking to repaint only what
    // changed.
    void refresh();

    // The faceplate and everything else that changes only with the size, painted directly;
    // paint() draws the same from an image made once per size and display scale.
    void paintBackground (juce::Graphics&);

    static constexpr int numKnobs = (int) ParameterSpec::count - 1; // a knob for every parameter but the chord

    // A text painted on the faceplate, in the mono face.
    struct Caption
    {
        juce::String text;
        juce::Rectangle<int> area;
        float height;
        juce::Justification justification;
        juce::Colour colour;
    };

    // Where everything sits in an editor of this size: the four panels, the header's pictures and
    // the faceplate's texts, which are painted, and the places of the child components.
    struct Layout
    {
        juce::Rectangle<int> header, title, displayPanel, controls, meterPanel, mascot, wordmark;
        juce::Rectangle<int> display, chordBox, meterLeft, meterRight;
        std::array<juce::Rectangle<int>, numKnobs> knobCells; // each knob with its caption above it
        std::vector<Caption> captions;
    };

    static Layout layoutFor (juce::Rectangle<int> bounds);

private:
    // One rotary control, bound to its parameter, with its caption.
    struct Knob
    {
        ParameterKnob slider;
        juce::Label label;
    };

    void timerCallback() override;

    void drawCachedBackground (juce::Graphics&, juce::Point<int> origin, bool scattered);

    void setupKnob (size_t index); // the knob's parameter, caption and tooltip come from a table
    static void layoutKnob (Knob&, juce::Rectangle<int> cell);

    VantrelVorlProcessor& processorRef;
    bool remembersSize = false; // from the end of the constructor on
    VantrelLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow;
    juce::Image wordmark, mascot;
    Layout layout;

    // The background at the physical pixel scale it was last painted at; empty when stale.
    juce::Image background;
    float backgroundScale = 0.0f;

    VorlDisplay display;
    std::array<Knob, numKnobs> knobs; // left to right
    ChordSelector chordBox;
    VantrelLadderMeter meterLeft, meterRight;

#if JUCE_WINDOWS
    // When the window last had a vertical blank (see timerCallback).
    juce::uint32 lastVBlankMs = juce::Time::getMillisecondCounter();
    juce::VBlankAttachment vblankWatch { this, [this] { lastVBlankMs = juce::Time::getMillisecondCounter(); } };
#endif

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelVorlEditor)
};
