#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <utility>

// What the editor's controls share for people who work them from the keyboard or through a
// screen reader.

// One parameter's change gesture as the host hears it, shared by everything in a control that
// changes that parameter (a drag, the keys): the first to begin opens it and the last to end closes
// it. A key pressed during a drag joins the drag's gesture and a drag started while a key is held
// joins the key's, so the host never sees one gesture inside another. One still open when the
// control goes is closed.
class SharedGesture
{
public:
    explicit SharedGesture (juce::RangedAudioParameter& p) noexcept : parameter (p) {}

    ~SharedGesture()
    {
        if (holders > 0)
            parameter.endChangeGesture();
    }

    void begin()
    {
        if (holders++ == 0)
            parameter.beginChangeGesture();
    }

    void end()
    {
        if (holders > 0 && --holders == 0)
            parameter.endChangeGesture();
    }

    juce::RangedAudioParameter& parameter;

private:
    int holders = 0;

    JUCE_DECLARE_NON_COPYABLE (SharedGesture)
};

// One parameter's changes from the keyboard as the host sees them: the first set() that changes
// the value takes part in the control's gesture and end() lets it go, so a key held down (its
// repeats included) is recorded as one automation gesture and one undo step, as a mouse drag is.
// A key that leaves the value where it is (Up at the top of the range) sends nothing at all.
class KeyGesture
{
public:
    explicit KeyGesture (SharedGesture& g) noexcept : parameter (g.parameter), gesture (g) {}
    ~KeyGesture() { end(); }

    // The parameter's present value, in its own units.
    float get() const { return parameter.convertFrom0to1 (parameter.getValue()); }

    void set (float value)
    {
        // Far finer than any parameter's step: the value the parameter has, give or take rounding.
        const auto normalised = parameter.convertTo0to1 (value);
        if (std::abs (normalised - parameter.getValue()) < 1.0e-6f)
            return;

        if (! open)
        {
            gesture.begin();
            open = true;
        }
        parameter.setValueNotifyingHost (normalised);
    }

    void end()
    {
        if (open)
        {
            open = false;
            gesture.end();
        }
    }

    juce::RangedAudioParameter& parameter;

private:
    SharedGesture& gesture;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE (KeyGesture)
};

// A value an accessibility client sets, as one complete gesture.
inline void setAsOneGesture (juce::RangedAudioParameter& parameter, float value)
{
    SharedGesture gesture (parameter);
    KeyGesture (gesture).set (value);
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
// A key the control does not take is left to the host (the framework hands it on to the host's
// window, or answers the host's own key call with "not used"), so that space, letters and Ctrl or
// Alt shortcuts keep working in the host after a click on a knob. While the control's value box is
// open every key is the box's.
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
        // While the control's value box is open, every key is the box's: one it does not use
        // (Ctrl+S, F5) must neither reach the host nor work the control behind it.
        if (this->hasKeyboardFocus (true) && ! this->hasKeyboardFocus (false))
            return true;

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

    // A right-click opens the control's menu, and the rest of that click is the menu's. Otherwise
    // the control's own mouse handling comes first, so that a drag it starts on a parameter whose
    // key gesture is still open takes that gesture over before the keys let it go.
    void mouseDown (const juce::MouseEvent& e) override
    {
        menuClick = e.mods.isPopupMenu() && showMenu();
        showRing (false);
        if (! menuClick)
            Base::mouseDown (e);
        endNow();
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! menuClick)
            Base::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! std::exchange (menuClick, false))
            Base::mouseUp (e);
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (! e.mods.isPopupMenu())
            Base::mouseDoubleClick (e);
    }

protected:
    // Acts on a key and returns true, or returns false to leave it to the base class.
    virtual bool keyCommand (const juce::KeyPress&) = 0;
    virtual void endGestures() = 0;

    // Opens the control's menu for a right-click (ParameterMenu); false when it has none.
    virtual bool showMenu() { return false; }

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
    bool menuClick = false; // the button held now was pressed to open the menu
};
