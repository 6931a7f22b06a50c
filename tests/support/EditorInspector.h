#pragma once

#include "ui/PluginEditor.h"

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
        return { &editor.noteKnob, &editor.fineKnob, &editor.feedbackKnob, &editor.dampingKnob, &editor.lfoRateKnob,
                 &editor.lfoDepthKnob, &editor.stereoKnob, &editor.mixKnob, &editor.outputKnob };
    }

    void tick() { editor.timerCallback(); }
    bool timerRunning() const { return editor.isTimerRunning(); }
    int timerInterval() const { return editor.getTimerInterval(); }
    juce::LookAndFeel& lookAndFeel() { return editor.lookAndFeel; }
};
