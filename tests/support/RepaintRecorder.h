#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Stands in for a window's peer: collects the areas a component and its children ask to repaint,
// in the component's coordinates, instead of painting them. Given to the component with
// setCachedComponentImage, which takes ownership.
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& c) : owner (c) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        dirty.add (owner.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::Component& owner;
    juce::RectangleList<int> dirty;
};
