/*
 * Tries the host's menu first, reached through the editor that contains the control, and otherwise
 * builds a PopupMenu. Our own menu is asynchronous: show returns at once and a chosen item runs
 * later, so the parameter, captured by reference, must outlive the menu.
 */
#include "ui/ParameterMenu.h"
#include "ui/KeyboardControl.h"

namespace ParameterMenu
{
    juce::String defaultItemText (const juce::RangedAudioParameter& p)
    {
        // getText expects a normalised value, which is what getDefaultValue returns.
        const auto text = p.getText (p.getDefaultValue(), 0), unit = p.getLabel();
        return juce::String::fromUTF8 ("Valor por defecto: ") + (unit.isEmpty() ? text : text + " " + unit);
    }

    juce::String enterValueItemText() { return juce::String::fromUTF8 ("Escribir un valor\xe2\x80\xa6"); }

    void show (juce::Component& control, juce::RangedAudioParameter& p, std::function<void()> enterValue)
    {
        // No editor, no host context or no menu with items: each falls through to our own.
        if (auto* editor = control.findParentComponentOfClass<juce::AudioProcessorEditor>())
            if (auto* host = editor->getHostContext())
                if (auto menu = host->getContextMenuForParameter (&p); menu != nullptr && menu->getEquivalentPopupMenu().getNumItems() > 0)
                {
                    menu->showNativeMenu (editor->getMouseXYRelative());
                    return;
                }

        juce::PopupMenu own;
        own.addItem (defaultItemText (p), [&p] { setAsOneGesture (p, p.convertFrom0to1 (p.getDefaultValue())); });

        if (enterValue != nullptr)
            own.addItem (enterValueItemText(),
                         [safe = juce::Component::SafePointer<juce::Component> (&control), enterValue]
                         {
                             // The control may have been deleted while the menu was open.
                             if (safe != nullptr)
                                 enterValue();
                         });

        own.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&control).withMousePosition());
    }
}
