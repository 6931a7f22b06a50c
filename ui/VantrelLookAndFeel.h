#pragma once

#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The instrument look: dark panels, warm accents, a pixel face for buttons and the chord box,
// Chakra Petch for every label. The editor owns one and installs it on itself.
class VantrelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit VantrelLookAndFeel (AccentColours accents);
    ~VantrelLookAndFeel() override;

    // The pixel face at any height, for titles, captions and the teeth display.
    juce::Font getMonoFont (float height) const;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    juce::Font getLabelFont (juce::Label&) override;

    // A slider's value box, which opens with its whole text selected however it is opened: a
    // click, a double-click (whose second click would otherwise select one word of it, "2" of
    // "C#2"), the keyboard or a menu.
    juce::Label* createSliderTextBox (juce::Slider&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

    // The ring around a control that has focus from the keyboard, just inside `area`.
    static void drawFocusRing (juce::Graphics&, juce::Rectangle<float> area, float cornerSize);

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    Fonts::Face regularFace, boldFace, monoFace;

    // Selects a value box's whole text again on every double-click in its editor.
    struct WholeValueSelection : juce::Label::Listener, juce::MouseListener
    {
        void labelTextChanged (juce::Label*) override {}
        void editorShown (juce::Label*, juce::TextEditor&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
    };

    WholeValueSelection wholeValueSelection;

    static juce::Font makeFont (const Fonts::Face& face, float height);
    static juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelLookAndFeel)
};
