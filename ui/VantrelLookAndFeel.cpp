/*
 * Draws buttons, sliders, combo boxes, focus rings and tooltips with colours from Palette and
 * typefaces loaded once from embedded data. The constructor writes the accents into Palette, then
 * registers the colours that JUCE components look up by themselves; the draw methods read Palette
 * directly on each paint. Tooltip sizing and tooltip drawing share one layout function, so they
 * agree on the line breaks. Slider text boxes all get the same listener, which widens a
 * double-click to the whole value.
 */
#include "ui/VantrelLookAndFeel.h"
#include "ui/Fonts.h"
#include "ui/KeyboardControl.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
    // A point at an angle in the rotary convention: 0 is straight up, angles grow clockwise.
    juce::Point<float> onCircle (float cx, float cy, float distance, float angle)
    {
        // Screen y grows downwards, hence the minus: an angle of pi / 2 lands directly to the
        // right of the centre, as it does in JUCE's own arcs.
        return { cx + distance * std::sin (angle), cy - distance * std::cos (angle) };
    }

    // A component takes part by also deriving from FocusRingOwner; one that doesn't gets no ring,
    // whatever its keyboard focus.
    bool showsFocusRing (const juce::Component& c)
    {
        auto* owner = dynamic_cast<const FocusRingOwner*> (&c);
        return owner != nullptr && owner->showsFocusRing();
    }
}

VantrelLookAndFeel::VantrelLookAndFeel (AccentColours accents)
{
    // The accents live in Palette, not in this object, so the look constructed last sets them for
    // all code that reads them. They have to be written before the setColour calls below, which
    // copy Palette::accent for the highlighted menu row.
    Palette::accentBright = accents.bright;
    Palette::accent = accents.main;
    Palette::accentSoft = accents.soft;

    regularFace = Fonts::load (BinaryData::ChakraPetchRegular_ttf, (size_t) BinaryData::ChakraPetchRegular_ttfSize);
    boldFace = Fonts::load (BinaryData::ChakraPetchBold_ttf, (size_t) BinaryData::ChakraPetchBold_ttfSize);
    monoFace = Fonts::load (BinaryData::VT323Regular_ttf, (size_t) BinaryData::VT323Regular_ttfSize);

    // These are copies: a later change to Palette reaches the draw methods but not these entries.
    // The reverse holds for combo boxes, whose background and outline drawComboBox takes from
    // Palette, not from the colours set here.
    setColour (juce::ResizableWindow::backgroundColourId, Palette::bg);
    setColour (juce::Label::textColourId, Palette::text);
    setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    setColour (juce::ComboBox::textColourId, Palette::text);
    setColour (juce::ComboBox::outlineColourId, Palette::dim);
    setColour (juce::PopupMenu::backgroundColourId, Palette::panel);
    setColour (juce::PopupMenu::textColourId, Palette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accent);
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::Slider::textBoxBackgroundColourId, Palette::panel);
    setColour (juce::Slider::textBoxOutlineColourId, Palette::dim);
    setColour (juce::TextButton::textColourOffId, Palette::text);
    setColour (juce::TextButton::textColourOnId, Palette::bg);
}

VantrelLookAndFeel::~VantrelLookAndFeel()
{
    monoFace = {};
    boldFace = {};
    regularFace = {};
}

juce::Font VantrelLookAndFeel::makeFont (const Fonts::Face& face, float height) { return Fonts::make (face, height); }

juce::Font VantrelLookAndFeel::getMonoFont (float height) const { return makeFont (monoFace, height); }
juce::Font VantrelLookAndFeel::getTextButtonFont (juce::TextButton&, int) { return makeFont (monoFace, 18.0f); }
juce::Font VantrelLookAndFeel::getComboBoxFont (juce::ComboBox&) { return makeFont (monoFace, 20.0f); }

// Every label, whatever font it was given, is set in the regular face at 15 px.
juce::Font VantrelLookAndFeel::getLabelFont (juce::Label&) { return makeFont (regularFace, 15.0f); }

juce::Label* VantrelLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base class builds the label and the slider takes ownership of it. The label keeps only a
    // raw pointer to the listener, a member of this object, so the look has to outlive the text
    // boxes it made.
    auto* box = LookAndFeel_V4::createSliderTextBox (slider);
    box->addListener (&wholeValueSelection);
    return box;
}

// The label opens its editor with the whole text selected; a double-click in it would then leave
// one word selected.
void VantrelLookAndFeel::WholeValueSelection::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // The label creates a new editor each time it opens one, so the listener is attached each time
    // and can't pile up. False leaves out events from the editor's child components.
    editor.addMouseListener (this, false);
}

// Runs after the editor's own double-click, which selected a word.
void VantrelLookAndFeel::WholeValueSelection::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (auto* editor = dynamic_cast<juce::TextEditor*> (e.eventComponent))
        editor->selectAll();
}

void VantrelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto area = button.getLocalBounds().toFloat();

    // Pressed is tested first because a pressed button is normally highlighted too. The button's
    // own background colour is ignored.
    g.setColour (shouldDrawButtonAsDown          ? Palette::accent
                 : shouldDrawButtonAsHighlighted ? Palette::panel.brighter (0.2f)
                                                 : Palette::panel);
    g.fillRect (area);

    g.setColour (Palette::dim);
    g.drawRect (area, 1.0f);
}

// A record lamp and a one-word caption. Off means recording (processing), so the lamp pulses.
void VantrelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto area = button.getLocalBounds().toFloat();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The lamp takes a square at the left, inset by 5 px, and the caption starts 4 px after it: at
    // 80 x 24 the lamp is 14 px across and the text runs from x = 28 for 48 px.
    const auto s = juce::jmin (w, h);
    const auto on = button.getToggleState();

    if (on)
    {
        g.setColour (Palette::dim.withAlpha (1.0f));
    }
    else
    {
        const auto t = juce::Time::getMillisecondCounterHiRes();
        // With t in milliseconds a full pulse lasts 2 pi / 0.003, about 2.1 seconds, and alpha
        // swings between 0.1 and 1. Nothing here asks for a repaint, so the lamp moves only as
        // often as the button is painted.
        g.setColour (Palette::warn.withAlpha ((float) (0.55 + 0.45 * std::sin (0.003 * t))));
    }

    g.fillEllipse (x + 5.0f, y + 5.0f, juce::jmax (s - 10.0f, 0.0f), juce::jmax (h - 10.0f, 0.0f));

    g.setColour (on ? Palette::dim : Palette::text);
    g.setFont (makeFont (monoFace, 18.0f));
    g.drawText (on ? "BYPASS" : "REC", juce::Rectangle<float> (x + s + 4.0f, y, juce::jmax (w - s - 8.0f, 0.0f), h),
                juce::Justification::centredLeft, true);
}

void VantrelLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto area = juce::Rectangle<int> (0, 0, width, height).toFloat();

    g.setColour (Palette::panel);
    g.fillRect (area);

    g.setColour (box.isMouseOver (false) ? Palette::accentSoft : Palette::dim);
    g.drawRect (area, 1.0f);

    if (showsFocusRing (box))
        drawFocusRing (g, area, 0.0f);

    // The arrow is centred in the last 18 px, or in the whole width of a narrower box: a width of
    // 130 puts it at 130 - 18 + 9 = 121.
    const auto zone = (float) juce::jmin (width, 18);
    const auto cx = (float) width - zone + zone / 2.0f;
    const auto cy = (float) height / 2.0f;

    juce::Path arrow;
    arrow.addTriangle (cx - 4.0f, cy - 3.0f, cx + 4.0f, cy - 3.0f, cx, cy + 4.0f);
    g.setColour (Palette::accentBright);
    g.fillPath (arrow);
}

// Always a vertical fader, whatever style the slider asks for.
void VantrelLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    const auto tx = fx + (fw - 6.0f) / 2.0f;
    const juce::Rectangle<float> well (tx, fy, 6.0f, fh);
    g.setColour (Palette::track);
    g.fillRect (well);
    g.setColour (Palette::dim.withAlpha (0.5f));
    g.drawRect (well, 1.0f);

    // Sorting the two ends makes lo the top of the travel and hi the bottom, whichever way round
    // they arrive. The fill then runs from the value down to hi.
    const auto lo = juce::jmin (minSliderPos, maxSliderPos);
    const auto hi = juce::jmax (minSliderPos, maxSliderPos);
    const auto p = juce::jlimit (lo, hi, sliderPos);
    g.setGradientFill (juce::ColourGradient (Palette::accent, tx, hi, Palette::accentBright, tx, lo, false));
    g.fillRect (juce::Rectangle<float> (tx, p, 6.0f, juce::jmax (hi - p, 0.0f)));

    if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
    {
        // The zero mark appears only when the range crosses zero, and goes through the slider's
        // own mapping so that a skewed range places it correctly. A linear -12 to 4 gives v =
        // 0.75; with lo = 10 and hi = 110 the line is at y = 35.
        const auto v = (float) slider.valueToProportionOfLength (0.0);
        const auto zy = hi + v * (lo - hi);
        g.setColour (Palette::dim.withAlpha (0.8f));
        g.drawLine (fx, zy, fx + fw, zy, 1.0f);
    }

    juce::Path thumb;
    thumb.addRoundedRectangle (fx, sliderPos - 5.5f, fw, 11.0f, 2.0f, 2.0f);

    // The shadow goes down before the metal, which covers all of it but the part that sticks out.
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 5, { 0, 2 }).drawForPath (g, thumb);

    const auto end = slider.isMouseOverOrDragging (false) ? Palette::accentSoft : juce::Colour (0xff5a6280);
    juce::ColourGradient metal (juce::Colours::white, fx, sliderPos - 5.5f, end, fx, sliderPos + 5.5f, false);
    // Stops are fractions of the 11 px height. The step from dark to lighter between 0.46 and 0.58
    // falls at the middle, where the grip line is drawn last.
    metal.addColour (0.18, juce::Colour (0xffd7dce6));
    metal.addColour (0.46, juce::Colour (0xff98a3ba));
    metal.addColour (0.58, juce::Colour (0xffb7c0d4));
    g.setGradientFill (metal);
    g.fillPath (thumb);

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (thumb, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (Palette::bg.withAlpha (0.6f));
    g.drawLine (fx + 2.0f, sliderPos, fx + fw - 2.0f, sliderPos, 1.5f);
}

void VantrelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // A 3 px margin is kept on each side for the focus ring, and the size can't go negative. Every
    // radius below is a fraction of r: in a 70 x 60 area r is 27, so the ticks end at 26.5, the
    // arc runs at 21 and the body ends at 17.8.
    const auto w = (float) juce::jmax (width - 6, 0), h = (float) juce::jmax (height - 6, 0);
    const auto r = juce::jmin (w, h) / 2.0f;
    const auto cx = (float) x + 3.0f + w / 2.0f;
    const auto cy = (float) y + 3.0f + h / 2.0f;
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // Scale: 21 ticks over the travel.
    g.setColour (Palette::dim.withAlpha (0.5f));
    for (int i = 0; i <= 20; ++i)
    {
        const auto a = rotaryStartAngle + ((float) i / 20.0f) * (rotaryEndAngle - rotaryStartAngle);
        g.drawLine (juce::Line<float> (onCircle (cx, cy, 0.86f * r, a), onCircle (cx, cy, 0.98f * r, a)), 1.0f);
    }

    juce::Path arc;
    // The arc starts at the low end of the travel even for a parameter with negative values, so
    // its length shows the position, not the distance from zero.
    arc.addCentredArc (cx, cy, 0.78f * r, 0.78f * r, 0.0f, rotaryStartAngle, angle, true);
    g.setGradientFill (juce::ColourGradient (Palette::accent, cx - r, cy, Palette::accentBright, cx + r, cy, false));
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The body, lit from the top left.
    const auto diameter = 1.32f * r;
    const auto bx = cx - 0.66f * r, by = cy - 0.66f * r;
    juce::Path body;
    body.addEllipse (bx, by, diameter, diameter);

    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 8, { 0, 3 }).drawForPath (g, body);

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff454b60), bx, by, juce::Colour (0xff1a1c26), bx + diameter, by + diameter, false));
    g.fillPath (body);

    // A radial highlight: the first point is its centre, up and to the left, and the distance to
    // the second is its radius, 0.49 of the diameter. Filling the body's path keeps it inside the
    // knob.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), bx + 0.32f * diameter, by + 0.26f * diameter,
                                             juce::Colours::transparentWhite, bx + 0.32f * diameter, by + 0.75f * diameter, true));
    g.fillPath (body);

    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.strokePath (body, juce::PathStrokeType (1.0f));

    const juce::Point<float> centre (cx, cy);
    const auto tip = onCircle (cx, cy, 0.6f * r, angle);
    // The same line twice: a wide translucent one as a glow, then the narrow bright pointer over
    // it.
    g.setColour (Palette::accentBright.withAlpha (0.4f));
    g.drawLine (juce::Line<float> (centre, tip), 4.0f);
    g.setGradientFill (juce::ColourGradient (Palette::accentBright, centre, Palette::accentSoft, tip, false));
    g.drawLine (juce::Line<float> (centre, tip), 2.0f);

    // In the margin around the scale.
    if (showsFocusRing (slider))
        drawFocusRing (g, juce::Rectangle<float> (2.0f * r + 5.0f, 2.0f * r + 5.0f).withCentre ({ cx, cy }), r + 2.5f);
}

void VantrelLookAndFeel::drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    constexpr float thickness = 2.0f;
    g.setColour (Palette::accent);
    // A stroke is centred on its path, so pulling the path in by half the thickness keeps the ring
    // inside the area. For the knob with r = 27 it covers radii 27.5 to 29.5, clear of the ticks
    // and within the 3 px margin.
    g.drawRoundedRectangle (area.reduced (thickness / 2.0f), cornerSize, thickness);
}

// Tooltips use the default sans-serif face at 13 px: long Spanish sentences read better in it than
// in the display faces.
juce::TextLayout VantrelLookAndFeel::layoutTooltip (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.append (text, Fonts::make (nullptr, 13.0f), colour);

    juce::TextLayout layout;
    // 340 px is the widest a line may get; balancing evens out the lines instead of leaving a
    // short last one.
    layout.createLayoutWithBalancedLineLengths (s, 340.0f);
    return layout;
}

// The tip opens below and to the right of the pointer in the upper-left part of the area and flips
// to the other side past the centre lines, so it never covers what is under the pointer.
juce::Rectangle<int> VantrelLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText, Palette::text);
    // The padding has to cover the insets in drawTooltip, 18 px across and 12 down. The 2 px to
    // spare and the rounding up keep the text from wrapping differently when drawn.
    const auto w = (int) std::ceil (layout.getWidth()) + 20;
    const auto h = (int) std::ceil (layout.getHeight()) + 14;

    // With a centre at 500 and w = 200, a pointer at 600 puts the tip at 388 to 588, and one at
    // 400 starts it at 424. Exactly on the centre line it stays to the right.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - w - 12 : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - h - 6 : screenPos.y + 8;

    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void VantrelLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float) width, h = (float) height;

    g.setColour (Palette::bg.withAlpha (0.98f));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

    g.setColour (Palette::accentBright.withAlpha (0.75f));
    // The half-pixel inset centres the 1 px border on whole pixels, so it isn't blurred or cut at
    // the edges.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 5.0f, 1.0f);

    layoutTooltip (text, Palette::text).draw (g, { 9.0f, 6.0f, juce::jmax (w - 18.0f, 0.0f), juce::jmax (h - 12.0f, 0.0f) });
}
