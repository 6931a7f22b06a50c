#include "ui/VorlDisplay.h"
#include "dsp/Chords.h"
#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <cmath>

namespace
{
    constexpr float plotLeft = 16.0f, plotTop = 12.0f;
    constexpr float firstRowY = 46.0f, rowSpacing = 16.0f;
    constexpr int gridFrequencies[] = { 250, 500, 1000, 1500, 2000 };

    juce::String noteName (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 4); }
}

VorlDisplay::VorlDisplay (VantrelVorlProcessor& p)
    : font (Fonts::make (nullptr, 12.0f)),
      captionFont (Fonts::make (nullptr, 16.0f)),
      processorRef (p)
{
    for (auto f : gridFrequencies)
        gridLabels.add (f >= 1000 ? juce::String (f / 1000.0, 1) + "k" : juce::String (f));
}

bool VorlDisplay::Inputs::operator!= (const Inputs& o) const noexcept
{
    auto differs = [] (float a, float b) { return a < b || a > b; };
    return chord != o.chord || differs (pitch, o.pitch) || differs (feedback, o.feedback) || differs (damping, o.damping)
           || differs (lfoDepth, o.lfoDepth) || differs (lfoPhase, o.lfoPhase);
}

VorlDisplay::Inputs VorlDisplay::readInputs() const noexcept
{
    const auto params = readCombParams (processorRef.parameters);
    Inputs in;
    in.pitch = params.pitch;
    in.chord = (int) params.chord;
    in.feedback = params.feedback;
    in.damping = params.damping;
    in.lfoDepth = params.lfoDepth;
    in.lfoPhase = params.lfoDepth > 0.0f ? processorRef.displayLfoPhase.load() : 0.0f;
    return in;
}

void VorlDisplay::refresh()
{
    if (! painted || readInputs() != shown)
        repaint();
}

void VorlDisplay::setBackdrop (std::function<void (juce::Graphics&)> drawBackdrop)
{
    backdrop = std::move (drawBackdrop);
    setOpaque (backdrop != nullptr);
    repaint();
}

void VorlDisplay::resized()
{
    const auto plot = plotFor ((float) getWidth(), (float) getHeight());
    const auto cx = plotLeft + plot.width / 2.0f;
    handleGradient = juce::ColourGradient (juce::Colour (0xff8a6a44), cx - 5.0f, 0.0f, juce::Colour (0xff5a4128), cx + 5.0f, 0.0f, false);

    // The root's bar is opaque, the others are drawn at alpha 140.
    for (size_t j = 0; j < barGradients.size(); ++j)
    {
        const auto rowY = firstRowY + rowSpacing * (float) j;
        const auto alpha = (juce::uint8) (j == 0 ? 255 : 140);
        barGradients[j] = juce::ColourGradient (juce::Colour (0xffc9ced8).withAlpha (alpha), 0.0f, rowY - 7.0f,
                                                juce::Colour (0xff5c6270).withAlpha (alpha), 0.0f, rowY + 5.0f, false);
    }
}

VorlDisplay::Plot VorlDisplay::plotFor (float width, float height) noexcept
{
    const auto innerH = juce::jmax (height - 24.0f, 0.0f);
    const auto rowH = juce::jmin (innerH, 18.0f);
    return { juce::jmax (width - 32.0f, 0.0f), plotTop + innerH - rowH, rowH };
}

float VorlDisplay::xForFrequency (double hz, float plotWidth) noexcept { return (float) (plotLeft + hz / maxFrequency * plotWidth); }

double VorlDisplay::toothFrequency (int k, double combHz, float feedback) noexcept
{
    return feedback >= 0.0f ? k * combHz : (k - 0.5) * combHz;
}

float VorlDisplay::toothLength (double hz, float damping, float toothBase) noexcept
{
    return std::pow (1.0f - 0.85f * damping, (float) (hz / 600.0)) * toothBase;
}

int VorlDisplay::dragTarget (int startNote, int distanceX) noexcept
{
    return juce::jlimit (24, 96, startNote + distanceX / pixelsPerSemitone);
}

juce::String VorlDisplay::captionFor (float root, int chord, float feedback)
{
    const auto rootHz = noteToFrequency ((double) root);
    const auto& names = getChordNames();

    auto text = noteName (juce::roundToInt (std::round (root))) + "  " + juce::String (rootHz, 1) + " Hz  -  "
                + (juce::isPositiveAndBelow (chord, names.size()) ? names[chord] : juce::String());

    if (feedback < 0.0f)
        text << "  -  FEEDBACK NEGATIVO (HUECO)";

    return text;
}

void VorlDisplay::paint (juce::Graphics& g)
{
    ++paints;
    shown = readInputs();
    painted = true;

    const auto root = shown.pitch;
    const auto chord = shown.chord;
    const auto fb = shown.feedback;
    const auto damp = shown.damping;
    const auto depth = shown.lfoDepth;
    const auto lfo = std::sin (shown.lfoPhase);

    const auto W = (float) getWidth(), H = (float) getHeight();

    // What lies beneath shows through the rounded corners and, where the rasteriser leaves an edge
    // a shade short of opaque, along the edges; the fill below covers everything inside them.
    if (backdrop != nullptr)
    {
        constexpr int corner = 8, edge = 2;
        juce::RectangleList<int> border (getLocalBounds());
        border.subtract (getLocalBounds().reduced (edge));
        for (auto x : { 0, getWidth() - corner })
            for (auto y : { 0, getHeight() - corner })
                border.add ({ x, y, corner, corner });

        juce::Graphics::ScopedSaveState state (g);
        if (g.reduceClipRegion (border))
            backdrop (g);
    }

    g.setColour (juce::Colour (0xff0a0c10));
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, 6.0f);
    g.setFont (font);

    const auto plot = plotFor (W, H);
    const auto plotW = plot.width, plotBottom = plot.bottom, rowH = plot.labelRowHeight;

    auto xOf = [plotW] (double f) { return xForFrequency (f, plotW); };

    for (int i = 0; i < (int) std::size (gridFrequencies); ++i)
    {
        const auto x = xOf (gridFrequencies[i]);

        if (plotBottom > plotTop)
        {
            g.setColour (Palette::dim.withAlpha ((juce::uint8) 31));
            g.drawVerticalLine ((int) x, plotTop, plotBottom);
        }

        g.setColour (Palette::dim);
        g.drawText (gridLabels[i], juce::Rectangle<float> (x - 24.0f, plotBottom, 48.0f, rowH), juce::Justification::centred, true);
    }

    const auto c = clampChordIndex (chord);
    const auto n = getChordCombCount (c);
    const auto lfoRatio = std::pow (2.0, (double) lfo * (double) depth / 12.0);
    const auto baseColour = fb < 0.0f ? Palette::warn : Palette::accentBright;
    const auto heightScale = std::abs (fb) * 0.8f + 0.2f;
    const auto topWidth = 3.0f + 7.0f * damp;
    const auto bottomWidth = topWidth * damp;

    // From the highest comb down, so the root is drawn last, over the others.
    for (int j = n - 1; j >= 0; --j)
    {
        const auto note = (float) getChordInterval (c, juce::jmin (j, 3)) + root;
        const auto fj = noteToFrequency ((double) note) * lfoRatio;
        const auto rowY = firstRowY + rowSpacing * (float) j;
        const auto colour = baseColour.withRotatedHue (0.06f * (float) j).withAlpha ((juce::uint8) (j == 0 ? 255 : 140));

        if (j == 0)
        {
            const auto cx = plotLeft + plotW / 2.0f;
            g.setGradientFill (handleGradient);
            g.fillRoundedRectangle (cx - 5.0f, 0.0f, 10.0f, rowY, 3.0f);
        }

        g.setGradientFill (barGradients[(size_t) j]);
        g.fillRoundedRectangle (12.0f, rowY - 7.0f, plotW + 8.0f, 12.0f, 4.0f);

        g.setColour (colour);
        const auto toothBase = (plotBottom - rowY - 8.0f) * heightScale;

        for (int k = 1; k <= maxTeethPerComb; ++k)
        {
            const auto freq = toothFrequency (k, fj, fb);

            if (freq > maxFrequency)
                break;

            const auto x = xOf (freq);
            const auto len = toothLength (freq, damp, toothBase);

            tooth.clear(); // keeps its storage
            tooth.startNewSubPath (x - topWidth / 2.0f, rowY);
            tooth.lineTo (x + topWidth / 2.0f, rowY);
            tooth.lineTo (x + bottomWidth / 2.0f, rowY + len);
            tooth.lineTo (x - bottomWidth / 2.0f, rowY + len);
            tooth.closeSubPath();
            g.fillPath (tooth);
        }
    }

    if (root < captionRoot || root > captionRoot || chord != captionChord || (fb < 0.0f) != captionNegative)
    {
        captionRoot = root;
        captionChord = chord;
        captionNegative = fb < 0.0f;
        caption = captionFor (root, chord, fb);
    }

    g.setFont (captionFont);
    g.setColour (Palette::text);
    const auto captionX = W / 2.0f + 26.0f;
    g.drawText (caption,
                juce::Rectangle<float> (captionX, 8.0f, juce::jmax (juce::jmax (W - 28.0f, 0.0f) + 14.0f - captionX, 0.0f),
                                        juce::jmin (juce::jmax (H - 16.0f, 0.0f), 18.0f)),
                juce::Justification::centredLeft, true);
}

// Dragging sideways retunes the root in semitones, 14 px each, as one automation gesture.
void VorlDisplay::mouseDown (const juce::MouseEvent&)
{
    dragStartNote = (int) processorRef.parameters.note.load();

    if (auto* note = processorRef.apvts.getParameter (ParamIDs::note))
        note->beginChangeGesture();
}

void VorlDisplay::mouseDrag (const juce::MouseEvent& e)
{
    const auto newNote = dragTarget (dragStartNote, e.getDistanceFromDragStartX());

    if (auto* note = processorRef.apvts.getParameter (ParamIDs::note))
        note->setValueNotifyingHost (note->convertTo0to1 ((float) newNote));
}

void VorlDisplay::mouseUp (const juce::MouseEvent&)
{
    if (auto* note = processorRef.apvts.getParameter (ParamIDs::note))
        note->endChangeGesture();
}
