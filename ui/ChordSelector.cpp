/*
 * A combo box for a choice parameter that can be worked by mouse, keyboard and screen reader.
 * attachTo must come first: until then the key, menu and gesture methods do nothing and the
 * accessibility handler is a plain one. Afterwards the attachment keeps box and parameter in step,
 * arrow keys go through the key gesture, and a name set by a screen reader goes to the parameter
 * as one gesture.
 */
#include "ui/ChordSelector.h"
#include "ui/ParameterMenu.h"

ChordSelector::ChordSelector() = default;

void ChordSelector::attachTo (juce::AudioParameterChoice& p)
{
    // One selector serves one parameter for its whole life.
    jassert (parameter == nullptr);
    parameter = &p;
    // Ids start at 1 because a ComboBox keeps 0 for "nothing selected". The items must be in place
    // before the attachment is made, as it selects the current one straight away.
    addItemList (p.choices, 1);
    gesture = std::make_unique<SharedGesture> (p);
    keys = std::make_unique<KeyGesture> (*gesture);
    attachment = std::make_unique<juce::ComboBoxParameterAttachment> (p, *this);
    setTitle (p.getName (128));
}

bool ChordSelector::keyCommand (const juce::KeyPress& key)
{
    if (keys == nullptr)
        return false;

    // Plain keys match without modifiers, so Alt+Down opens the list here while Down alone steps
    // below.
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey
        || key == juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0))
    {
        // Closes a key gesture still under way before the list can change the value.
        endGestures();
        showPopup();
        return true;
    }

    int by = 0;
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
        by = -1;
    else if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
        by = 1;
    else
        return false;

    const auto last = parameter->choices.size() - 1;
    // Stops at both ends without wrapping: Up at index 0 asks for -1 and gets 0. The key still
    // counts as handled.
    keys->set ((float) juce::jlimit (0, last, parameter->getIndex() + by));
    return true;
}

void ChordSelector::endGestures()
{
    if (keys != nullptr)
        keys->end();
}

// The selector's list is its value entry, a left-click away; the menu offers the default.
bool ChordSelector::showMenu()
{
    if (parameter == nullptr)
        return false;

    ParameterMenu::show (*this, *parameter, {});
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> ChordSelector::createAccessibilityHandler()
{
    if (parameter == nullptr)
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::comboBox);

    // The chord's name, settable by name.
    struct Value : juce::AccessibilityTextValueInterface
    {
        explicit Value (juce::AudioParameterChoice& p) : parameter (p) {}

        bool isReadOnly() const override { return false; }
        juce::String getCurrentValueAsString() const override { return parameter.getCurrentChoiceName(); }

        void setValueAsString (const juce::String& name) override
        {
            // Case and outer spaces are ignored. An unknown name gives -1 and leaves the parameter
            // as it is.
            const auto index = parameter.choices.indexOf (name.trim(), true);
            if (index >= 0)
                setAsOneGesture (parameter, (float) index);
        }

        juce::AudioParameterChoice& parameter;
    };

    struct Handler : juce::AccessibilityHandler
    {
        Handler (ChordSelector& box, juce::AudioParameterChoice& p)
            : AccessibilityHandler (box, juce::AccessibilityRole::comboBox,
                                    juce::AccessibilityActions()
                                        .addAction (juce::AccessibilityActionType::press, [&box] { box.showPopup(); })
                                        .addAction (juce::AccessibilityActionType::showMenu, [&box] { box.showPopup(); }),
                                    { std::make_unique<Value> (p) }),
              selector (box)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            // Expandable marks the box as something that opens; the next line adds whether its
            // list is open now.
            const auto state = AccessibilityHandler::getCurrentState().withExpandable();
            return selector.isPopupActive() ? state.withExpanded() : state.withCollapsed();
        }

        juce::String getHelp() const override { return selector.getTooltip(); }

        ChordSelector& selector;
    };

    return std::make_unique<Handler> (*this, *parameter);
}
