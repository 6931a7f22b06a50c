#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// What a host hears from a plug-in's parameters, in order: the begin and end of each change
// gesture and each value sent, by parameter name. Works on the plug-in's own processor and on a
// hosted instance alike. Values arrive on the thread that set them; read the events on that thread.
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    enum class Kind
    {
        begin,
        value,
        end
    };

    struct Event
    {
        juce::String parameter;
        Kind kind;
    };

    explicit GestureRecorder (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void clear() { events.clear(); }

    // The events as one line: "Note: begin value value end" for each parameter that was touched,
    // in the order they came, parameters joined by "; ".
    juce::String summary() const
    {
        juce::String line, current;
        for (const auto& e : events)
        {
            if (e.parameter != current)
            {
                line << (line.isEmpty() ? "" : "; ") << e.parameter << ":";
                current = e.parameter;
            }
            line << (e.kind == Kind::begin ? " begin" : e.kind == Kind::value ? " value" : " end");
        }
        return line;
    }

    std::vector<Event> events;

private:
    void parameterValueChanged (int index, float) override { add (index, Kind::value); }
    void parameterGestureChanged (int index, bool starting) override { add (index, starting ? Kind::begin : Kind::end); }

    void add (int index, Kind kind)
    {
        if (auto* parameter = processor.getParameters()[index])
            events.push_back ({ parameter->getName (128), kind });
    }

    juce::AudioProcessor& processor;
};
