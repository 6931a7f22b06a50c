/*
 * Brings the mouse, typed values, keys and accessibility clients to one parameter. Slider edits
 * pass through Attachment and keys through KeyGesture, both holding the same SharedGesture; an
 * accessibility client's edits are gestures of their own. Changes from the host come back through
 * Attachment::show, flagged so that they are not sent out again. attachTo builds all of this;
 * before it runs, the knob acts on no parameter keys and opens no menu.
 */
#include "ui/ParameterKnob.h"
#include "ui/ParameterMenu.h"

// The slider's side of its parameter, set up as the framework's slider attachment sets it up (the
// parameter's range, steps and skew, its texts both ways, its default on a double-click; the
// slider follows the host), except that the slider's drags, wheel turns, double-clicks and typed
// values take part in the knob's shared gesture rather than opening gestures of their own.
class ParameterKnob::Attachment : private juce::Slider::Listener
{
public:
    // The text functions and the range are in place before the first value is shown, and the
    // listener joins last, so nothing done during set-up is sent to the parameter as an edit.
    Attachment (juce::RangedAudioParameter& p, juce::Slider& s, SharedGesture& g)
        : slider (s),
          gesture (g),
          follower (
              p, [this] (float value) { show (value); }, nullptr)
    {
        slider.valueFromTextFunction = [&p] (const juce::String& text) { return (double) p.convertFrom0to1 (p.getValueForText (text)); };
        slider.textFromValueFunction = [&p] (double value) { return p.getText (p.convertTo0to1 ((float) value), 0); };
        slider.setDoubleClickReturnValue (true, p.convertFrom0to1 (p.getDefaultValue()));

        // The parameter's own mapping, in double precision for the slider.
        auto range = p.getNormalisableRange();
        // Each lambda below holds its own copy of the parameter's range and gives it the ends the
        // slider passes in, so a custom mapping stays in use. On a linear range of 0 to 100, 0.25
        // becomes 25.
        auto within = [range] (double start, double end) mutable -> juce::NormalisableRange<float>&
        {
            range.start = (float) start;
            range.end = (float) end;
            return range;
        };
        juce::NormalisableRange<double> sliderRange (
            range.start, range.end,
            [within] (double a, double b, double v) mutable { return (double) within (a, b).convertFrom0to1 ((float) v); },
            [within] (double a, double b, double v) mutable { return (double) within (a, b).convertTo0to1 ((float) v); },
            [within] (double a, double b, double v) mutable { return (double) within (a, b).snapToLegalValue ((float) v); });
        sliderRange.interval = range.interval;
        sliderRange.skew = range.skew;
        sliderRange.symmetricSkew = range.symmetricSkew;
        slider.setNormalisableRange (sliderRange);

        follower.sendInitialUpdate();
        // Setting a value the slider already has notifies nobody, so this call makes sure
        // valueChanged runs at least once.
        slider.valueChanged();
        slider.addListener (this);
    }

    ~Attachment() override
    {
        // Drags cut short still hold the gesture; the loop gives up only their holds, so a key's
        // is left to KeyGesture.
        slider.removeListener (this);
        for (; drags > 0; --drags)
            gesture.end();
    }

private:
    void show (float value)
    {
        // The notification has to be synchronous: it arrives while the flag is set, where a later
        // one would send the host's value back to it.
        const juce::ScopedValueSetter<bool> following (ignoreChanges, true);
        slider.setValue (value, juce::sendNotificationSync);
    }

    void sliderValueChanged (juce::Slider*) override
    {
        if (! ignoreChanges)
            follower.setValueAsPartOfGesture ((float) slider.getValue());
    }

    void sliderDragStarted (juce::Slider*) override
    {
        ++drags;
        gesture.begin();
    }

    void sliderDragEnded (juce::Slider*) override
    {
        // An end without a start must not release the hold that a key has on the gesture.
        if (drags > 0)
        {
            --drags;
            gesture.end();
        }
    }

    juce::Slider& slider;
    SharedGesture& gesture;
    juce::ParameterAttachment follower;
    bool ignoreChanges = false;
    int drags = 0;
};

ParameterKnob::ParameterKnob()
{
    // The value box is reached with the mouse; Tab stops once per knob.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

// Defined here, where Attachment is complete. Members go in reverse order, so attachment and keys
// let go before the gesture they refer to.
ParameterKnob::~ParameterKnob() = default;

void ParameterKnob::attachTo (juce::RangedAudioParameter& p)
{
    jassert (gesture == nullptr);
    // Comes first because the other two keep a reference to it.
    gesture = std::make_unique<SharedGesture> (p);
    keys = std::make_unique<KeyGesture> (*gesture);
    attachment = std::make_unique<Attachment> (p, *this, *gesture);
    setTitle (p.getName (128));
}

std::optional<float> ParameterKnob::valueForKey (const juce::KeyPress& key, const juce::RangedAudioParameter& p, float value)
{
    const auto& range = p.getNormalisableRange();
    const auto code = key.getKeyCode();
    // May include mouse buttons, which the mask below leaves out so that keys work during a drag.
    const auto mods = key.getModifiers();

    // Shift is the only modifier a knob's keys take; the others belong to the host's shortcuts.
    if ((mods.getRawFlags() & ~juce::ModifierKeys::shiftModifier & juce::ModifierKeys::allKeyboardModifiers) != 0)
        return std::nullopt;

    if (code == juce::KeyPress::homeKey)
        return range.start;
    if (code == juce::KeyPress::endKey)
        return range.end;
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        return p.convertFrom0to1 (p.getDefaultValue());

    const auto step = range.interval > 0.0f ? range.interval : (range.end - range.start) / 100.0f;
    const auto fine = range.interval > 0.0f ? range.interval : step / 10.0f;

    float steps = 0.0f;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        steps = 1.0f;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        steps = -1.0f;
    else if (code == juce::KeyPress::pageUpKey)
        steps = 10.0f;
    else if (code == juce::KeyPress::pageDownKey)
        steps = -10.0f;
    else
        return std::nullopt;

    // With no interval on 0 to 100, Up takes 50 to 51 and Shift+Up takes it to 50.1; Page Up from
    // 95 stops at 100.
    const auto by = steps * (mods.isShiftDown() ? fine : step);
    return juce::jlimit (range.start, range.end, range.snapToLegalValue (value + by));
}

bool ParameterKnob::keyCommand (const juce::KeyPress& key)
{
    if (keys == nullptr)
        return false;

    const auto target = valueForKey (key, keys->parameter, keys->get());
    if (! target.has_value())
        return false;

    // At the end of the range this sends nothing, yet the key still counts as taken and is kept
    // from the host.
    keys->set (*target);
    return true;
}

void ParameterKnob::endGestures()
{
    if (keys != nullptr)
        keys->end();
}

// The value entry is the knob's own value box.
bool ParameterKnob::showMenu()
{
    if (gesture == nullptr)
        return false;

    // The menu calls back only if the knob still exists, which is what allows the lambda to
    // capture this.
    ParameterMenu::show (*this, gesture->parameter, [this] { showTextBox(); });
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> ParameterKnob::createAccessibilityHandler()
{
    if (gesture == nullptr)
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider);

    struct Handler : juce::AccessibilityHandler
    {
        Handler (ParameterKnob& k, juce::RangedAudioParameter& p)
            : AccessibilityHandler (k, juce::AccessibilityRole::slider, {}, { std::make_unique<ParameterValueInterface> (p) }),
              knob (k)
        {
        }

        juce::String getHelp() const override { return knob.getTooltip(); }

        ParameterKnob& knob;
    };

    return std::make_unique<Handler> (*this, gesture->parameter);
}
