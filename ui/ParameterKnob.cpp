#include "ui/ParameterKnob.h"

ParameterKnob::ParameterKnob()
{
    // The value box is reached with the mouse; Tab stops once per knob.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

void ParameterKnob::attachTo (juce::RangedAudioParameter& p)
{
    jassert (gesture == nullptr);
    gesture = std::make_unique<KeyGesture> (p);
    attachment = std::make_unique<juce::SliderParameterAttachment> (p, *this);
    setTitle (p.getName (128));
}

std::optional<float> ParameterKnob::valueForKey (const juce::KeyPress& key, const juce::RangedAudioParameter& p, float value)
{
    const auto& range = p.getNormalisableRange();
    const auto code = key.getKeyCode();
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

    const auto by = steps * (mods.isShiftDown() ? fine : step);
    return juce::jlimit (range.start, range.end, range.snapToLegalValue (value + by));
}

bool ParameterKnob::keyCommand (const juce::KeyPress& key)
{
    if (gesture == nullptr)
        return false;

    const auto target = valueForKey (key, gesture->parameter, gesture->get());
    if (! target.has_value())
        return false;

    gesture->set (*target);
    return true;
}

void ParameterKnob::endGestures()
{
    if (gesture != nullptr)
        gesture->end();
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
