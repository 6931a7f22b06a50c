#include "ui/PluginEditor.h"
#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "ui/Faceplate.h"

#include "BinaryData.h"

namespace
{
    const AccentColours amber { juce::Colour (0xffffc46a), juce::Colour (0xffd9862b), juce::Colour (0xffe8a65c) };

    // The vendor's address, at the right of the footer.
    const char* const vendorAddress = "vantrel.audio";
}

VantrelVorlEditor::VantrelVorlEditor (VantrelVorlProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      lookAndFeel (amber),
      tooltipWindow (this, 600),
      display (p)
{
    setLookAndFeel (&lookAndFeel);

    wordmark = juce::ImageFileFormat::loadFrom (BinaryData::wordmark_png, (size_t) BinaryData::wordmark_pngSize);
    mascot = juce::ImageFileFormat::loadFrom (BinaryData::dog_png, (size_t) BinaryData::dog_pngSize);

    display.font = lookAndFeel.getMonoFont (13.0f);
    display.captionFont = lookAndFeel.getMonoFont (16.0f);
    display.setTooltip (
        juce::String::fromUTF8 ("El rastrillo: cada diente es una frecuencia que resuena. Arrastr\xc3\xa1 a los costados para afinarlo."));
    display.setBackdrop ([this] (juce::Graphics& g, bool scattered) { drawCachedBackground (g, display.getPosition(), scattered); });
    addAndMakeVisible (display);

    setupKnob (noteKnob, ParamIDs::note, "NOTA", "Nota en la que resuena el peine (y sus arm\xc3\xb3nicos).");
    setupKnob (fineKnob, ParamIDs::fine, "FINO", "Ajuste fino de la afinaci\xc3\xb3n, en cents.");
    setupKnob (feedbackKnob, ParamIDs::feedback, "FEEDBACK",
               "Cu\xc3\xa1nto resuena. Positivo: tubular. Negativo: hueco, como una octava m\xc3\xa1s abajo.");
    setupKnob (dampingKnob, ParamIDs::damping, "DAMPING",
               "Apaga los arm\xc3\xb3nicos agudos: m\xc3\xa1s met\xc3\xa1lico abajo, m\xc3\xa1s blando arriba.");
    setupKnob (lfoRateKnob, ParamIDs::lfoRate, "LFO RATE", "Velocidad del vaiv\xc3\xa9n de la afinaci\xc3\xb3n.");
    setupKnob (lfoDepthKnob, ParamIDs::lfoDepth, "LFO DEPTH",
               "Cu\xc3\xa1nto se mueve la afinaci\xc3\xb3n (hasta un semitono): de flanger suave a algo m\xc3\xa1s loco.");
    setupKnob (stereoKnob, ParamIDs::stereo, juce::String::fromUTF8 ("EST\xc3\x89REO"),
               "Desfase del LFO entre izquierda y derecha: abre la imagen.");
    setupKnob (mixKnob, ParamIDs::mix, "MIX",
               "Cu\xc3\xa1nto peine se mezcla con la se\xc3\xb1"
               "al original.");
    setupKnob (outputKnob, ParamIDs::output, "OUTPUT", "Volumen de salida.");

    chordBox.addItemList (getChordNames(), 1);
    chordBox.setTooltip (juce::String::fromUTF8 ("Cu\xc3\xa1ntos peines y en qu\xc3\xa9 acorde: el sonido pasa a 'tocar' esas notas."));
    addAndMakeVisible (chordBox);
    chordAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processorRef.apvts, ParamIDs::chord, chordBox);

    addAndMakeVisible (meterLeft);
    addAndMakeVisible (meterRight);

    setSize (980, 600);
    setResizable (true, true);
    setResizeLimits (860, 540, 1600, 1000);
    startTimerHz (30);
}

VantrelVorlEditor::~VantrelVorlEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void VantrelVorlEditor::setupKnob (Knob& knob, const juce::String& paramID, const juce::String& caption, const char* tooltipUtf8)
{
    knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 16);
    knob.slider.setTooltip (juce::String::fromUTF8 (tooltipUtf8));
    addAndMakeVisible (knob.slider);

    knob.label.setText (caption, juce::dontSendNotification);
    knob.label.setJustificationType (juce::Justification::centred);
    knob.label.setColour (juce::Label::textColourId, Palette::dim);
    addAndMakeVisible (knob.label);

    knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processorRef.apvts, paramID, knob.slider);
}

void VantrelVorlEditor::layoutKnob (Knob& knob, juce::Rectangle<int> cell)
{
    cell.removeFromTop (16);

    const auto knobSize = juce::jmax (36, juce::jmin (cell.getHeight() - 18, cell.getWidth()));
    const auto boxWidth = juce::jmax (56, knobSize);

    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, boxWidth, 16);
    knob.slider.setBounds (cell.withSizeKeepingCentre (boxWidth, knobSize + 18));
    knob.label.setBounds (cell.getX(), knob.slider.getY() - 16, cell.getWidth(), 16);
}

void VantrelVorlEditor::resized()
{
    background = {};

    auto work = getLocalBounds().reduced (22, 18);
    work.removeFromBottom (8); // with the margin, a 26-px band for the footer

    headerArea = work.removeFromTop (54);
    work.removeFromTop (8);
    titleArea = headerArea.reduced (10, 8);

    meterArea = work.removeFromRight (90);
    work.removeFromRight (8);

    controlsArea = work.removeFromBottom (160);
    work.removeFromBottom (8);

    displayArea = work;
    display.setBounds (displayArea.reduced (10));

    auto strip = controlsArea.reduced (10);
    auto chordColumn = strip.removeFromLeft (130);
    chordColumn.removeFromTop (30); // the painted "ACORDE" caption
    chordBox.setBounds (chordColumn.removeFromTop (30));

    strip.removeFromLeft (8);
    const auto cellWidth = strip.getWidth() / 9;

    for (auto* knob :
         { &noteKnob, &fineKnob, &feedbackKnob, &dampingKnob, &lfoRateKnob, &lfoDepthKnob, &stereoKnob, &mixKnob, &outputKnob })
        layoutKnob (*knob, strip.removeFromLeft (cellWidth));

    auto meters = meterArea.reduced (14, 12);
    meters.removeFromBottom (20); // the painted "L    R" caption
    meterLeft.setBounds (meters.removeFromLeft (meters.getWidth() / 2 - 3));
    meters.removeFromLeft (6);
    meterRight.setBounds (meters);
}

void VantrelVorlEditor::paint (juce::Graphics& g)
{
    ++paints;
    drawCachedBackground (g, {}, false);
}

// Draws the background as it lies under a child at `origin`, in the child's coordinates: the
// faceplate with the display's plate, grid and labels on it. The image is painted with the same
// transform the screen would get, and drawn back at one image pixel per screen pixel, so the pixels
// are those of painting it directly.
void VantrelVorlEditor::drawCachedBackground (juce::Graphics& g, juce::Point<int> origin, bool scattered)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (! background.isValid() || scale < backgroundScale || scale > backgroundScale)
    {
        const auto width = juce::jmax (1, juce::roundToInt ((float) getWidth() * scale));
        const auto height = juce::jmax (1, juce::roundToInt ((float) getHeight() * scale));
        background = juce::Image (juce::Image::ARGB, width, height, true);
        backgroundScale = scale;
        ++backgroundRenders;

        juce::Graphics painter (background);
        painter.addTransform (juce::AffineTransform::scale (scale));
        paintBackground (painter);

        // The display's still parts too: it draws them from here and paints only what moves.
        painter.setOrigin (display.getPosition());
        if (painter.reduceClipRegion (display.getLocalBounds()))
            display.paintStill (painter);
    }

    const auto toScreen = juce::AffineTransform::scale (1.0f / scale).translated ((float) -origin.x, (float) -origin.y);

    // An image is drawn through a mask of the whole picture cut to what is being repainted, which
    // for many small areas costs more than their pixels do; a rectangle filled with the image as its
    // pattern is cut area by area, but copies each pixel more slowly. The pixels are the same.
    if (scattered)
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.setFillType (juce::FillType (background, toScreen));
        g.fillRect (g.getClipBounds());
    }
    else
    {
        g.drawImageTransformed (background, toScreen);
    }
}

void VantrelVorlEditor::paintBackground (juce::Graphics& g)
{
    const auto plate = getLocalBounds().toFloat();

    drawFaceplate (g, plate, 14.0f);
    drawSideRails (g, plate);
    drawCornerScrews (g, plate, 12.0f);
    drawPanel (g, headerArea.toFloat(), false, 8.0f);
    drawPanel (g, displayArea.toFloat(), false, 8.0f);
    drawPanel (g, controlsArea.toFloat(), true, 8.0f);
    drawPanel (g, meterArea.toFloat(), true, 8.0f);

    auto title = titleArea;

    // The panels leave a translucent colour behind; the pictures are drawn fully opaque.
    g.setOpacity (1.0f);

    if (mascot.isValid())
    {
        g.drawImage (mascot, title.removeFromLeft (title.getHeight()).toFloat(), juce::RectanglePlacement::centred);
        title.removeFromLeft (8);
    }

    if (wordmark.isValid())
    {
        g.drawImage (wordmark, title.removeFromLeft (200).reduced (0, 7).toFloat(),
                     juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
        title.removeFromLeft (18);
    }

    g.setColour (Palette::accentBright);
    g.setFont (lookAndFeel.getMonoFont (22.0f));
    g.drawText ("VORL", title.toFloat(), juce::Justification::centredLeft, true);

    g.setColour (Palette::dim);
    g.setFont (lookAndFeel.getMonoFont (15.0f));
    g.drawText ("COMB FILTER", title.toFloat(), juce::Justification::centredRight, true);

    g.setFont (lookAndFeel.getMonoFont (14.0f));
    g.drawText ("ACORDE", controlsArea.reduced (12, 10).removeFromTop (20).toFloat(), juce::Justification::centredLeft, true);

    g.setFont (lookAndFeel.getMonoFont (13.0f));
    g.drawText ("L    R", meterArea.reduced (10).removeFromBottom (16).toFloat(), juce::Justification::centred, true);

    const auto footer = getLocalBounds().removeFromBottom (22).reduced (16, 3).toFloat();
    g.drawText ("VANTREL VORL " + juce::String (JucePlugin_VersionString), footer, juce::Justification::centredLeft, true);
    g.drawText (vendorAddress, footer, juce::Justification::centredRight, true);
}

void VantrelVorlEditor::timerCallback()
{
    meterLeft.setLevelDb (processorRef.levelLeftDb.load());
    meterRight.setLevelDb (processorRef.levelRightDb.load());
    display.refresh();

    // On Windows the framework (JUCE 7) hands the window what was asked to be repainted only on the
    // vertical blanks of the window's monitor, which it waits for through DXGI. Where none arrive
    // (under Wine, whose WaitForVBlank answers E_NOTIMPL; a display without a DXGI output), nothing
    // asked for after the window's first paint would reach the screen: dark meters, a still
    // display, and after a resize the old picture left standing. The editor then hands over its
    // pending repaints itself, at its timer's rate. Wherever vertical blanks arrive (Linux, where
    // the framework makes them from a timer; Windows with a display driver) this never runs.
    if (auto* peer = getPeer(); peer != nullptr && juce::Time::getMillisecondCounter() - lastVBlankMs > 250)
        peer->performAnyPendingRepaintsNow();
}
