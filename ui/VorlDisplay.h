#pragma once

#include "dsp/Chords.h"
#include "plugin/ParameterSpec.h"
#include "ui/KeyboardControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VantrelVorlProcessor;

// The comb bank as the user hears it: a bar per comb of the chord, each with a row of teeth at its
// resonances on a linear 0 ... 2400 Hz axis, swaying with the LFO. Dragging it sideways retunes the
// root note in semitone steps; from the keyboard, Left and Right retune it by a semitone, Up and
// Down by a cent (the fine parameter), and Home returns both to their defaults, each held key one
// host gesture. A screen reader finds a slider titled with the note parameter's name whose value
// reads the caption ("A2, 110.0 Hz, MENOR"). Everything it shows is read from the parameters and
// the published LFO phase; it holds no parameter state of its own.
//
// The owner calls refresh() on every tick of its timer. The display then reads the parameters and
// the LFO's phase, works out where its moving parts (the teeth, the bars, the caption) now stand,
// and asks to repaint only where they differ from what it last asked to show: the old and new
// places of the teeth that moved, and the caption when its text changed. A paint draws that state,
// so whatever part of it the window repaints matches the rest of the picture.
class VorlDisplay : public KeyboardControl<juce::Component>, public juce::SettableTooltipClient
{
public:
    explicit VorlDisplay (VantrelVorlProcessor&);
    ~VorlDisplay() override = default;

    void refresh();

    // Where typing a note goes, for the right-click menu (the editor points it at the Note knob's
    // value box); none leaves the item out.
    std::function<void()> enterNote;

    // Everything beneath the display's moving parts, drawn in the display's coordinates: what lies
    // under its rounded corners with paintStill() drawn over it. The owner draws that once per size
    // and scale (into an image, say); the display then paints only what moves over it. `scattered`
    // says that what is being repainted is a tick's changed areas, many small pieces, for which
    // copying pixels area by area beats masking one large image. Once given, the display paints its
    // whole bounds and is opaque, so a repaint of the display does not repaint its parent.
    using Backdrop = std::function<void (juce::Graphics&, bool scattered)>;
    void setBackdrop (Backdrop drawBackdrop);

    // The parts that change only with the size: the plate, the grid and the axis labels.
    void paintStill (juce::Graphics&) const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The fonts of the axis labels and of the caption; the editor gives them the mono face (at 13
    // and 16 px). Both come from the look and feel, which sizes its faces alike on every platform.
    juce::Font font, captionFont;

    static constexpr double maxFrequency = 2400.0;

    // The lowest note a comb sounds: the lowest root the note and fine ranges reach, a semitone
    // lower still at the bottom of the LFO's full swing. A0 (note 21, 27.5 Hz) lies below it, so
    // no comb has more resonances under maxFrequency than one at A0 has: k of them with positive
    // feedback (k * f <= max), and with negative feedback, where they fall half a step lower,
    // k with (k - 1/2) * f <= max.
    static constexpr float lowestCombNote = ParameterSpec::parameters[ParameterSpec::note].start
                                            + ParameterSpec::parameters[ParameterSpec::fine].start * 0.01f
                                            - ParameterSpec::parameters[ParameterSpec::lfoDepth].end * 0.01f;
    static_assert (lowestCombNote >= 21.0f);
    static constexpr int maxTeethPerComb = (int) (maxFrequency / 27.5 + 0.5);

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

    // The caption text for a root note, its chord index and the feedback sign, as painted
    // ("A2  110.0 Hz  -  MENOR") and as read out ("A2, 110.0 Hz, MENOR").
    static juce::String captionFor (float root, int chord, float feedback);
    static juce::String spokenCaptionFor (float root, int chord, float feedback);

    // Where the caption is drawn in a display of this size.
    static juce::Rectangle<float> captionArea (float width, float height) noexcept;

    // The bar of comb `comb` (0 is the root's, at the top) in a display of this size, and the
    // handle the root's bar hangs from.
    static juce::Rectangle<float> barArea (float width, float height, int comb) noexcept;
    static juce::Rectangle<float> handleArea (float width, float height) noexcept;

private:
    bool keyCommand (const juce::KeyPress&) override;
    void endGestures() override;
    bool showMenu() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // The caption's parts: the note's name, its frequency, the chord, and a warning when the
    // feedback is negative.
    static juce::StringArray captionParts (float root, int chord, float feedback);

    // The caption of the parameters' present values, as read out.
    juce::String spokenCaption() const;

    // The inputs of one picture.
    struct Inputs
    {
        float pitch = 0.0f, feedback = 0.0f, damping = 0.0f, lfoDepth = 0.0f;
        int chord = 0;
        float lfoPhase = 0.0f; // 0 whenever the depth is 0, since the picture then ignores it

        bool operator!= (const Inputs&) const noexcept;
    };

    Inputs readInputs() const noexcept;

    // Where everything that moves stands in one picture: the inputs it was worked out from, the
    // size, and each comb's teeth (their places and lengths), colours and caption.
    struct Frame
    {
        Inputs in;
        int width = -1, height = -1;
        int combs = 0;
        bool negative = false;
        float topWidth = 0.0f, bottomWidth = 0.0f;
        std::array<int, maxCombsPerChord> teeth {};
        std::array<std::array<float, maxTeethPerComb>, maxCombsPerChord> x {}, length {};
        juce::String caption;
    };

    // Works out `frame` for these inputs at the display's current size; `previous` lends its
    // caption when the caption's inputs are unchanged.
    void layOut (const Inputs&, const Frame& previous, Frame& frame) const;

    // Lays out the parameters' present values as what is shown, for a paint of everything.
    void showPresentState();

    // The areas that look different in `after` than in `before`.
    static void addChangedAreas (const Frame& before, const Frame& after, juce::RectangleList<int>& areas);

    // One tooth: a trapezium hanging from its bar, `topWidth` wide where it meets the bar and
    // `bottomWidth` at its tip. What a paint fills and what a repaint asks for both come from here.
    struct Tooth
    {
        float x, top, tip, topWidth, bottomWidth;

        juce::Rectangle<int> bounds() const noexcept; // every pixel the tooth touches
        void outline (juce::Path&) const;
    };

    static Tooth toothOf (const Frame&, int comb, int tooth) noexcept;

    VantrelVorlProcessor& processorRef;
    int dragStartNote = 0;
    SharedGesture noteGesture, fineGesture; // the drag and the keys share the note's
    KeyGesture noteKeys, fineKeys;
    bool dragging = false;

    Backdrop backdrop;
    bool scatteredRepaint = false; // the changed areas of a tick are waiting to be painted

    // `shown` is what the display paints and what its last repaint requests were for; `next` is
    // where a tick works out the new state before the two are swapped.
    Frame shown, next;
    juce::RectangleList<int> changed;

    // The picture is repainted up to 30 times a second, so what does not change from one paint to
    // the next is made once: the axis labels, the bars' gradients (rebuilt on resize), the caption
    // (rebuilt when its inputs change) and the tooth outline's storage.
    juce::StringArray gridLabels;
    juce::ColourGradient handleGradient;
    std::array<juce::ColourGradient, maxCombsPerChord> barGradients;
    juce::Path tooth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorlDisplay)
};
