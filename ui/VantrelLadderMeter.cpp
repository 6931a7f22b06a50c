#include "ui/VantrelLadderMeter.h"
#include "ui/Palette.h"

VantrelLadderMeter::VantrelLadderMeter() { setOpaque (true); }

int VantrelLadderMeter::litSegments (float levelDb) noexcept
{
    const auto fraction = juce::jlimit (0.0f, 1.0f, (levelDb + 48.0f) / 48.0f);
    return juce::roundToInt (fraction * (float) numSegments);
}

int VantrelLadderMeter::segmentHeight (int componentHeight) noexcept { return juce::jmax (1, (componentHeight - 15) / numSegments); }

void VantrelLadderMeter::setLevelDb (float newLevelDb)
{
    const auto was = litSegments (levelDb), is = litSegments (newLevelDb);
    levelDb = newLevelDb;

    if (was != is)
        repaint (segmentsArea (juce::jmin (was, is), juce::jmax (was, is), getWidth(), getHeight()));
}

juce::Rectangle<int> VantrelLadderMeter::segmentsArea (int first, int end, int width, int height) noexcept
{
    // Segment i spans `segment` rows from height + 1 - (i + 1) * (segment + 1), counted upwards.
    const auto pitch = segmentHeight (height) + 1;
    const auto top = height + 1 - end * pitch, bottom = height - first * pitch;
    return juce::Rectangle<int>::leftTopRightBottom (0, top, width, bottom).getIntersection ({ width, height });
}

void VantrelLadderMeter::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    const auto width = getWidth(), height = getHeight();
    const auto lit = litSegments (levelDb);
    const auto unlit = Palette::dim.withAlpha (0.15f);

    // Bottom up: accent to -15 dB, yellow to -6 dB, warning red above.
    for (int i = 0; i < numSegments; ++i)
    {
        const auto colour = i >= lit ? unlit : i <= 10 ? Palette::accentBright : i <= 13 ? juce::Colours::yellow : Palette::warn;
        g.setColour (colour);
        g.fillRect (segmentsArea (i, i + 1, width, height));
    }
}
