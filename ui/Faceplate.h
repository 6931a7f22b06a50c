#pragma once

#include <juce_graphics/juce_graphics.h>

// The hardware faceplate the editor paints first: the plate, a slotted rail on each side, four
// screws and the rounded panels that frame each section. Stateless; only drawPanel reads the
// process-wide accent.
void drawFaceplate (juce::Graphics&, juce::Rectangle<float> area, float cornerSize);
void drawSideRails (juce::Graphics&, juce::Rectangle<float> area);
void drawCornerScrews (juce::Graphics&, juce::Rectangle<float> area, float inset);
void drawPanel (juce::Graphics&, juce::Rectangle<float> area, bool accented, float cornerSize);
