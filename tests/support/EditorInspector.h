#pragma once

#include "ui/PluginEditor.h"

#include <utility>

// Reaches inside the editor for the tests: its children, its painted areas and its timer tick.
struct EditorInspector
{
    VantrelVorlEditor& editor;

    VorlDisplay& display() { return editor.display; }
    juce::ComboBox& chordBox() { return editor.chordBox; }
    VantrelLadderMeter& meterLeft() { return editor.meterLeft; }
    VantrelLadderMeter& meterRight() { return editor.meterRight; }
    juce::Rectangle<int> titleArea() const { return editor.titleArea; }
    juce::Rectangle<int> controlsArea() const { return editor.controlsArea; }
    juce::Rectangle<int> meterArea() const { return editor.meterArea; }
    juce::Rectangle<int> displayArea() const { return editor.displayArea; }
    juce::Rectangle<int> headerArea() const { return editor.headerArea; }

    std::vector<VantrelVorlEditor::Knob*> knobs()
    {
        return { &editor.noteKnob,     &editor.fineKnob,   &editor.feedbackKnob, &editor.dampingKnob, &editor.lfoRateKnob,
                 &editor.lfoDepthKnob, &editor.stereoKnob, &editor.mixKnob,      &editor.outputKnob };
    }

    void tick() { editor.timerCallback(); }

    // How often each part has painted, and how often the editor drew its background from scratch.
    int editorPaints() const { return editor.paints; }
    int backgroundRenders() const { return editor.backgroundRenders; }
    int displayPaints() const { return editor.display.paints; }
    int meterPaints() const { return editor.meterLeft.paints + editor.meterRight.paints; }

    // The whole editor painted layer by layer with nothing cached: the background drawn directly,
    // then every visible child in its place, the display without the backdrop it takes from the
    // editor's cached background.
    juce::Image paintWithoutCaches (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                           juce::roundToInt ((float) editor.getHeight() * scale), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paintBackground (g);

        const auto backdrop = std::exchange (editor.display.backdrop, nullptr);
        for (auto* child : editor.getChildren())
        {
            if (! child->isVisible())
                continue;
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (child->getPosition());
            if (g.reduceClipRegion (child->getLocalBounds()))
                child->paintEntireComponent (g, false);
        }
        editor.display.backdrop = backdrop;
        return image;
    }
    bool timerRunning() const { return editor.isTimerRunning(); }
    int timerInterval() const { return editor.getTimerInterval(); }
    juce::LookAndFeel& lookAndFeel() { return editor.lookAndFeel; }
};
