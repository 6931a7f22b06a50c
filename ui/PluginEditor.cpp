#include "ui/PluginEditor.h"
#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "plugin/Version.h"
#include "ui/Faceplate.h"

#include "BinaryData.h"

namespace
{
    // Each knob's parameter, its caption and its tooltip (UTF-8), left to right.
    struct KnobFace
    {
        ParameterSpec::Index parameter;
        const char* caption;
        const char* tooltip;
    };

    constexpr KnobFace knobFaces[] = {
        { ParameterSpec::note, "NOTA", "Nota en la que resuena el peine (y sus arm\xc3\xb3nicos)." },
        { ParameterSpec::fine, "FINO", "Ajuste fino de la afinaci\xc3\xb3n, en cents." },
        { ParameterSpec::feedback, "FEEDBACK",
          "Cu\xc3\xa1nto resuena. Positivo: tubular. Negativo: hueco, como una octava m\xc3\xa1s abajo." },
        { ParameterSpec::damping, "DAMPING",
          "Apaga los arm\xc3\xb3nicos agudos: m\xc3\xa1s met\xc3\xa1lico abajo, m\xc3\xa1s blando arriba." },
        { ParameterSpec::lfoRate, "LFO RATE", "Velocidad del vaiv\xc3\xa9n de la afinaci\xc3\xb3n." },
        { ParameterSpec::lfoDepth, "LFO DEPTH",
          "Cu\xc3\xa1nto se mueve la afinaci\xc3\xb3n (hasta un semitono): de flanger suave a algo m\xc3\xa1s loco." },
        { ParameterSpec::stereo, "EST\xc3\x89REO", "Desfase del LFO entre izquierda y derecha: abre la imagen." },
        { ParameterSpec::mix, "MIX",
          "Cu\xc3\xa1nto peine se mezcla con la se\xc3\xb1"
          "al original." },
        { ParameterSpec::output, "OUTPUT", "Volumen de salida." },
    };
    static_assert (std::size (knobFaces) == VantrelVorlEditor::numKnobs);
    static_assert (knobFaces[0].parameter == ParameterSpec::note); // the display's menu types into the first knob

    const AccentColours amber { juce::Colour (0xffffc46a), juce::Colour (0xffd9862b), juce::Colour (0xffe8a65c) };

    // The vendor's address, at the right of the footer.
    const char* const vendorAddress = "vantrel.audio";

    // Whether the host may resize the editor's window itself, or only the editor's corner may.
    // Ardour on Linux (7.3, as Debian ships it) makes the editor's size when its window opens the
    // window's minimum and never lowers it while the plug-in lets the host resize: there the editor
    // could grow and never shrink again. Told that only the editor resizes itself, it follows every
    // size the corner asks for, smaller ones too; its window's edges then resize nothing.
    bool hostMayResize()
    {
#if JUCE_LINUX || JUCE_BSD
        return ! juce::PluginHostType().isArdour();
#else
        return true;
#endif
    }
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
    display.setComponentID ("display");
    addAndMakeVisible (display);

    for (size_t k = 0; k < knobs.size(); ++k)
        setupKnob (k);
    display.enterNote = [this] { knobs[0].slider.showTextBox(); };

    if (auto* chord = dynamic_cast<juce::AudioParameterChoice*> (processorRef.apvts.getParameter (ParamIDs::chord)))
        chordBox.attachTo (*chord);
    chordBox.setTooltip (juce::String::fromUTF8 ("Cu\xc3\xa1ntos peines y en qu\xc3\xa9 acorde: el sonido pasa a 'tocar' esas notas."));
    chordBox.setComponentID (ParamIDs::chord);
    addAndMakeVisible (chordBox);

    // Tab's order: the chord selector, the display, then the knobs left to right.
    chordBox.setExplicitFocusOrder (1);
    display.setExplicitFocusOrder (2);
    for (size_t k = 0; k < knobs.size(); ++k)
        knobs[k].slider.setExplicitFocusOrder (3 + (int) k);

    meterLeft.setComponentID ("meterLeft");
    meterRight.setComponentID ("meterRight");
    meterLeft.setTitle ("Level L");
    meterRight.setTitle ("Level R");
    addAndMakeVisible (meterLeft);
    addAndMakeVisible (meterRight);

    // The size this instance's editor last had, or the default.
    const auto size = processorRef.getEditorSize().value_or (EditorSize::Size {});
    setSize (size.width, size.height);
    setResizeLimits (EditorSize::minWidth, EditorSize::minHeight, EditorSize::maxWidth, EditorSize::maxHeight);
    setResizable (hostMayResize(), true); // after the limits, which let any host resize

    // The resize corner is for the mouse: it says nothing a screen reader could use.
    if (resizableCorner != nullptr)
        resizableCorner->setAccessible (false);

    startTimerHz (30);
    remembersSize = true;
}

VantrelVorlEditor::~VantrelVorlEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void VantrelVorlEditor::setupKnob (size_t index)
{
    auto& knob = knobs[index];
    const auto& face = knobFaces[index];
    const auto paramID = juce::String (ParameterSpec::parameters[face.parameter].id.data());

    knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 16);
    knob.slider.setTooltip (juce::String::fromUTF8 (face.tooltip));
    knob.slider.setComponentID (paramID);
    addAndMakeVisible (knob.slider);

    knob.label.setText (juce::String::fromUTF8 (face.caption), juce::dontSendNotification);
    knob.label.setJustificationType (juce::Justification::centred);
    knob.label.setColour (juce::Label::textColourId, Palette::dim);
    knob.label.setComponentID (paramID + "Label");
    knob.label.setAccessible (false); // the knob carries the parameter's name
    addAndMakeVisible (knob.label);

    knob.slider.attachTo (*processorRef.apvts.getParameter (paramID));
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

VantrelVorlEditor::Layout VantrelVorlEditor::layoutFor (juce::Rectangle<int> bounds)
{
    Layout l;
    auto work = bounds.reduced (22, 18);
    work.removeFromBottom (8); // with the margin, a 26-px band for the footer

    l.header = work.removeFromTop (54);
    work.removeFromTop (8);
    l.title = l.header.reduced (10, 8);

    // The header: the mascot, the wordmark, then the product's name at the left of what remains
    // and what it is at the right.
    auto title = l.title;
    l.mascot = title.removeFromLeft (title.getHeight());
    title.removeFromLeft (8);
    l.wordmark = title.removeFromLeft (200).reduced (0, 7);
    title.removeFromLeft (18);
    const auto name = title.removeFromLeft (title.getWidth() / 2);
    l.captions.push_back ({ "VORL", name, 22.0f, juce::Justification::centredLeft, Palette::accentBright });
    l.captions.push_back ({ "COMB FILTER", title, 15.0f, juce::Justification::centredRight, Palette::dim });

    // The footer: the product and its version at the left, the vendor's address at the right.
    auto footer = bounds.withTop (bounds.getBottom() - 22).reduced (16, 3);
    const auto version = footer.removeFromLeft (footer.getWidth() / 2);
    l.captions.push_back (
        { juce::String ("VANTREL VORL ") + vorl::versionString, version, 13.0f, juce::Justification::centredLeft, Palette::dim });
    l.captions.push_back ({ vendorAddress, footer, 13.0f, juce::Justification::centredRight, Palette::dim });

    l.meterPanel = work.removeFromRight (90);
    work.removeFromRight (8);

    l.controls = work.removeFromBottom (160);
    work.removeFromBottom (8);

    l.displayPanel = work;
    l.display = l.displayPanel.reduced (10);

    auto strip = l.controls.reduced (10);
    auto chordColumn = strip.removeFromLeft (130);
    const auto chordCaption = chordColumn.removeFromTop (30).withTrimmedLeft (2).withHeight (20);
    l.captions.push_back ({ "ACORDE", chordCaption, 14.0f, juce::Justification::centredLeft, Palette::dim });
    l.chordBox = chordColumn.removeFromTop (30);

    strip.removeFromLeft (8);
    const auto cellWidth = strip.getWidth() / numKnobs;
    for (auto& cell : l.knobCells)
        cell = strip.removeFromLeft (cellWidth);

    l.captions.push_back ({ "L    R", l.meterPanel.reduced (10).removeFromBottom (16), 13.0f, juce::Justification::centred, Palette::dim });
    auto meters = l.meterPanel.reduced (14, 12);
    meters.removeFromBottom (20); // the caption
    l.meterLeft = meters.removeFromLeft (meters.getWidth() / 2 - 3);
    meters.removeFromLeft (6);
    l.meterRight = meters;
    return l;
}

void VantrelVorlEditor::resized()
{
    // Every size the window takes from now on, by the user's hand or the host's, is the instance's.
    if (remembersSize)
        processorRef.setEditorSize ({ getWidth(), getHeight() });

    background = {};
    layout = layoutFor (getLocalBounds());

    display.setBounds (layout.display);
    chordBox.setBounds (layout.chordBox);

    for (size_t k = 0; k < knobs.size(); ++k)
        layoutKnob (knobs[k], layout.knobCells[k]);

    meterLeft.setBounds (layout.meterLeft);
    meterRight.setBounds (layout.meterRight);
}

void VantrelVorlEditor::paint (juce::Graphics& g) { drawCachedBackground (g, {}, false); }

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
    drawPanel (g, layout.header.toFloat(), false, 8.0f);
    drawPanel (g, layout.displayPanel.toFloat(), false, 8.0f);
    drawPanel (g, layout.controls.toFloat(), true, 8.0f);
    drawPanel (g, layout.meterPanel.toFloat(), true, 8.0f);

    // The panels leave a translucent colour behind; the pictures are drawn fully opaque.
    g.setOpacity (1.0f);

    if (mascot.isValid())
        g.drawImage (mascot, layout.mascot.toFloat(), juce::RectanglePlacement::centred);

    if (wordmark.isValid())
        g.drawImage (wordmark, layout.wordmark.toFloat(), juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);

    for (const auto& caption : layout.captions)
    {
        g.setColour (caption.colour);
        g.setFont (lookAndFeel.getMonoFont (caption.height));
        g.drawText (caption.text, caption.area.toFloat(), caption.justification, true);
    }
}

void VantrelVorlEditor::refresh()
{
    meterLeft.setLevelDb (processorRef.levelLeftDb.load());
    meterRight.setLevelDb (processorRef.levelRightDb.load());
    display.refresh();
}

void VantrelVorlEditor::timerCallback()
{
    refresh();

#if JUCE_WINDOWS
    // On Windows the framework (JUCE 7) hands the window what was asked to be repainted only on the
    // vertical blanks of the window's monitor, which it waits for through DXGI. Where none arrive
    // (under Wine, whose WaitForVBlank answers E_NOTIMPL; a display without a DXGI output), nothing
    // asked for after the window's first paint would reach the screen: dark meters, a still
    // display, and after a resize the old picture left standing. When none has come for several
    // frames, the editor hands over its pending repaints itself, at its timer's rate; wherever
    // vertical blanks arrive this never runs. (On Linux the framework makes them from a timer.)
    constexpr juce::uint32 missingVBlanksMs = 250;
    if (auto* peer = getPeer(); peer != nullptr && juce::Time::getMillisecondCounter() - lastVBlankMs > missingVBlanksMs)
        peer->performAnyPendingRepaintsNow();
#endif
}
