/*
 * Turns a level in dB into a count of lit segments and draws them as a ladder. Both setLevelDb and
 * paint place segments through segmentsArea, so the strip asked to repaint matches what gets
 * drawn. Screen readers get the same stored level through a small value interface.
 */
#include "ui/VantrelLadderMeter.h"
#include "ui/Palette.h"

VantrelLadderMeter::VantrelLadderMeter() { setOpaque (true); }

int VantrelLadderMeter::litSegments (float levelDb) noexcept
{
    // Levels outside -48 to 0 dB pin to an empty or full ladder. -6 dB gives 42 / 48 = 0.875, so
    // 14 segments.
    const auto fraction = juce::jlimit (0.0f, 1.0f, (levelDb + 48.0f) / 48.0f);
    return juce::roundToInt (fraction * (float) numSegments);
}

// The 15 rows are the gaps between 16 segments: a height of 200 gives 185 / 16 = 11, and the spare
// rows stay black at the top.
int VantrelLadderMeter::segmentHeight (int componentHeight) noexcept { return juce::jmax (1, (componentHeight - 15) / numSegments); }

void VantrelLadderMeter::setLevelDb (float newLevelDb)
{
    // Both counts are needed before levelDb is overwritten. Going from 5 lit to 8 repaints
    // segments 5, 6 and 7.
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
    // Below 31 rows the one-row minimum makes the ladder taller than the meter, so this cut drops
    // the upper segments.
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

namespace
{
    // The peak level in dB, "-INF dB" for silence; over full scale it reads as it is.
    struct MeterLevel : juce::AccessibilityValueInterface
    {
        static constexpr double floorDb = -100.0, ceilingDb = 24.0;

        explicit MeterLevel (const VantrelLadderMeter& m) : meter (m) {}

        bool isReadOnly() const override { return true; }
        // Pinned to stay inside getRange; the text form still gives a level above 24 dB as it is.
        double getCurrentValue() const override { return juce::jlimit (floorDb, ceilingDb, (double) meter.getLevelDb()); }
        void setValue (double) override {}
        juce::String getCurrentValueAsString() const override
        {
            const auto db = meter.getLevelDb();
            return db <= (float) floorDb ? juce::String ("-INF dB") : juce::String (db, 1) + " dB";
        }
        void setValueAsString (const juce::String&) override {}
        AccessibleValueRange getRange() const override { return { { floorDb, ceilingDb }, 0.0 }; }

        const VantrelLadderMeter& meter;
    };
}

std::unique_ptr<juce::AccessibilityHandler> VantrelLadderMeter::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::progressBar, juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<MeterLevel> (*this) });
}
