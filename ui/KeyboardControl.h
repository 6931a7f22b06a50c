#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What the editor's controls share for people who work them from the keyboard or through a
// screen reader.

// One parameter's changes from the keyboard as the host sees them: the first set() opens a change
// gesture and end() closes it, so a key held down (its repeats included) is recorded as one
// automation gesture and one undo step, as a mouse drag is.
class KeyGesture
{
public:
    explicit KeyGesture (juce::RangedAudioParameter& p) noexcept : parameter (p) {}
    ~KeyGesture() { end(); }

    // The parameter's present value, in its own units.
    float get() const { return parameter.convertFrom0to1 (parameter.getValue()); }

    void set (float value)
    {
        if (! open)
        {
            parameter.beginChangeGesture();
            open = true;
        }
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }

    void end()
    {
        if (open)
        {
            open = false;
            parameter.endChangeGesture();
        }
    }

    juce::RangedAudioParameter& parameter;

private:
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE (KeyGesture)
};

// A value an accessibility client sets, as one complete gesture.
inline void setAsOneGesture (juce::RangedAudioParameter& parameter, float value)
{
    KeyGesture gesture (parameter);
    gesture.set (value);
}

// A parameter's value as the host shows it: its text and its unit ("85 %", "A3", "MAYOR").
inline juce::String textWithUnit (const juce::RangedAudioParameter& parameter)
{
    const auto text = parameter.getCurrentValueAsText(), unit = parameter.getLabel();
    return unit.isEmpty() ? text : text + " " + unit;
}

// A parameter as an accessibility client reads and sets it: its value in its own units, its text
// as the host shows it (or as `describe` tells it), and its range and step. A value set goes
// through the parameter as one gesture, as a host's own edit would.
class ParameterValueInterface : public juce::AccessibilityValueInterface
{
public:
    explicit ParameterValueInterface (juce::RangedAudioParameter& p, std::function<juce::String()> describe = {})
        : parameter (p),
          description (std::move (describe))
    {
    }

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return parameter.convertFrom0to1 (parameter.getValue()); }
    void setValue (double value) override { setAsOneGesture (parameter, (float) value); }
    juce::String getCurrentValueAsString() const override { return description != nullptr ? description() : textWithUnit (parameter); }

    void setValueAsString (const juce::String& text) override
    {
        setAsOneGesture (parameter, parameter.convertFrom0to1 (parameter.getValueForText (text)));
    }

    AccessibleValueRange getRange() const override
    {
        const auto& range = parameter.getNormalisableRange();
        return { { range.start, range.end }, range.interval };
    }

private:
    juce::RangedAudioParameter& parameter;
    std::function<juce::String()> description;
};

// Whether a control shows its focus ring; the look and feel asks.
class FocusRingOwner
{
public:
    virtual ~FocusRingOwner() = default;
    virtual bool showsFocusRing() const = 0;
};

// A control the keyboard can work: Tab stops on it, and it shows a focus ring while the keyboard put
// focus there or has worked it since (a mouse press puts the ring away, so mouse users never see
// one). A derived control turns keys into parameter changes through KeyGestures, which end shortly
// after a key is released, and at once when focus leaves or the mouse takes over.
//
// The wait after a release is for X11, where a held key repeats as pairs of release and press with
// one timestamp; the framework drops the release of a pair only when the press is already queued
// behind it, which on a busy machine it sometimes is not. A press within the wait carries on the
// same gesture.
template <typename Base>
class KeyboardControl : public Base, public FocusRingOwner
{
public:
    template <typename... Args>
    explicit KeyboardControl (Args&&... args) : Base (std::forward<Args> (args)...)
    {
        this->setWantsKeyboardFocus (true);
        this->setMouseClickGrabsKeyboardFocus (true);
    }

    bool showsFocusRing() const override { return fromKeyboard && this->hasKeyboardFocus (false); }

    static constexpr int releaseWaitMs = 100;

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (! keyCommand (key))
            return Base::keyPressed (key);

        release.stopTimer();
        showRing (true);
        return true;
    }

    bool keyStateChanged (bool isKeyDown) override
    {
        if (! isKeyDown)
            release.startTimer (releaseWaitMs);
        return Base::keyStateChanged (isKeyDown);
    }

    void focusGained (juce::Component::FocusChangeType cause) override
    {
        // Focus given back directly (the window reactivated) keeps the ring it had.
        showRing (cause == juce::Component::focusChangedByTabKey || (cause == juce::Component::focusChangedDirectly && fromKeyboard));
        Base::focusGained (cause);
    }

    void focusLost (juce::Component::FocusChangeType cause) override
    {
        endNow();
        this->repaint();
        Base::focusLost (cause);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        endNow();
        showRing (false);
        Base::mouseDown (e);
    }

protected:
    // Acts on a key and returns true, or returns false to leave it to the base class.
    virtual bool keyCommand (const juce::KeyPress&) = 0;
    virtual void endGestures() = 0;

private:
    void endNow()
    {
        release.stopTimer();
        endGestures();
    }

    struct ReleaseWait : juce::Timer
    {
        explicit ReleaseWait (KeyboardControl& c) : control (c) {}

        void timerCallback() override
        {
            stopTimer();
            control.endGestures();
        }

        KeyboardControl& control;
    };

    ReleaseWait release { *this };

    void showRing (bool fromKeys)
    {
        fromKeyboard = fromKeys;
        this->repaint();
    }

    bool fromKeyboard = false;
};
