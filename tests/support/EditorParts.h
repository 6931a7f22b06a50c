#pragma once

#include "plugin/ParameterSpec.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>
#include <vector>

// The editor's parts as a host, the framework or an accessibility client finds them: child
// components by their IDs (the display, the chord selector "chord", each knob by its parameter's
// ID with its caption as ID + "Label", the meters "meterLeft" and "meterRight").
namespace editorParts
{
    template <typename Part = juce::Component>
    Part& find (juce::Component& editor, const juce::String& id)
    {
        if (auto* part = dynamic_cast<Part*> (editor.findChildWithID (id)))
            return *part;
        throw std::runtime_error ("the editor has no part " + id.toStdString() + " of the expected type");
    }

    // The IDs of the knobs' parameters, left to right: every parameter but the chord, in host order.
    inline std::vector<juce::String> knobIDs()
    {
        std::vector<juce::String> ids;
        for (const auto& p : ParameterSpec::parameters)
            if (p.kind != ParameterSpec::Kind::choice)
                ids.emplace_back (juce::String (p.id.data(), p.id.size()));
        return ids;
    }
}
