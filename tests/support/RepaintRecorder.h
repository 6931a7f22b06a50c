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

// A window on a desktop at some scale, as far as painting goes: the component shown in it asks for
// repaints, and each flush() paints what was asked for into `screen`, as the window's peer does on
// its next frame: each area scaled to the physical pixels that cover it, cleared (nothing may rely
// on what was there before) and painted over. The window opens painted whole.
struct SimulatedWindow
{
    SimulatedWindow (juce::Component& c, float desktopScale) : component (c), scale (desktopScale)
    {
        component.setVisible (true);
        recorder = new RepaintRecorder (component);
        component.setCachedComponentImage (recorder); // owned by the component
        recorder->dirty.add (component.getLocalBounds());
        flush();
    }

    ~SimulatedWindow() { component.setCachedComponentImage (nullptr); }

    // Paints the areas asked for since the last flush; returns them in physical pixels.
    juce::RectangleList<int> flush()
    {
        const auto width = juce::roundToInt ((float) component.getWidth() * scale);
        const auto height = juce::roundToInt ((float) component.getHeight() * scale);
        if (screen.getWidth() != width || screen.getHeight() != height)
            screen = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

        juce::RectangleList<int> physical;
        for (const auto& area : recorder->dirty)
            physical.add ((area.toFloat() * scale).getSmallestIntegerContainer().getIntersection (screen.getBounds()));
        recorder->dirty.clear();

        for (const auto& area : physical)
            screen.clear (area);

        juce::Graphics g (screen);
        if (g.reduceClipRegion (physical))
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            component.paintEntireComponent (g, true);
        }
        return physical;
    }

    // What the window would show if it were painted whole now.
    juce::Image fullRepaint() const { return component.createComponentSnapshot (component.getLocalBounds(), true, scale); }

    juce::Component& component;
    const float scale;
    RepaintRecorder* recorder = nullptr;
    juce::Image screen;
};
