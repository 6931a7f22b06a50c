/*
 * Draws a bank of combs as bars with hanging teeth and turns mouse and key input into changes of
 * the root note and its fine tuning. readInputs() samples the parameters and the LFO phase,
 * layOut() turns that sample into a Frame, addChangedAreas() compares it with the picture before,
 * and paint() draws the Frame held in `shown`. Dragging and keys write only to the parameters; the
 * next refresh() picks the change up. Layout, painting and repaint requests share the same
 * geometry functions, so the areas asked for follow what is drawn.
 */
#include "ui/VorlDisplay.h"
#include "dsp/Chords.h"
#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ParameterMenu.h"
#include "ui/VantrelLookAndFeel.h"

#include <cmath>
#include <utility>

namespace
{
    // plotFor() takes off twice these insets, 32 across and 24 down, which leaves equal margins on
    // opposite sides.
    constexpr float plotLeft = 16.0f, plotTop = 12.0f;
    constexpr int gridFrequencies[] = { 250, 500, 1000, 1500, 2000 };

    // The centre line of comb j's bar, from which its teeth hang.
    constexpr float rowY (int comb) noexcept { return 46.0f + 16.0f * (float) comb; }

    // Sharps with the octave number, counted so that note 60 is C4: 45 gives A2 and 37 gives C#2.
    juce::String noteName (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 4); }
}

// Both parameter IDs must exist in the processor's tree, since the looked-up pointers are
// dereferenced at once. The key gestures refer to the shared gestures, so those must stay declared
// before them in the class.
VorlDisplay::VorlDisplay (VantrelVorlProcessor& p)
    : font (Fonts::make (nullptr, 12.0f)),
      captionFont (Fonts::make (nullptr, 16.0f)),
      processorRef (p),
      noteGesture (*p.apvts.getParameter (ParamIDs::note)),
      fineGesture (*p.apvts.getParameter (ParamIDs::fine)),
      noteKeys (noteGesture),
      fineKeys (fineGesture)
{
    setTitle (noteGesture.parameter.getName (128));
    // 250 becomes "250" and 1500 becomes "1.5k". paintStill() looks the labels up by index, so
    // they must stay in the order of gridFrequencies.
    for (auto f : gridFrequencies)
        gridLabels.add (f >= 1000 ? juce::String (f / 1000.0, 1) + "k" : juce::String (f));
}

bool VorlDisplay::Inputs::operator!= (const Inputs& o) const noexcept
{
    // Two orderings stand in for an equality test; a NaN on either side makes both false and so
    // counts as no difference.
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
    // A running LFO with no depth would otherwise make the inputs differ on every tick, and
    // refresh() could not return early.
    in.lfoPhase = params.lfoDepth > 0.0f ? processorRef.displayLfoPhase.load() : 0.0f;
    return in;
}

// Lays out the new state in `next`, requests repaints for the differences from `shown`, then swaps
// the two. Each swap comes with its own requests, so if several ticks pass before a paint, the
// pending areas add up and the paint draws the latest state in all of them.
void VorlDisplay::refresh()
{
    const auto in = readInputs();

    if (shown.width == getWidth() && shown.height == getHeight() && ! (in != shown.in))
        return;

    layOut (in, shown, next);
    changed.clear();
    addChangedAreas (shown, next, changed);
    std::swap (shown, next);

    // A change of size puts the whole bounds in the list, and that repaint does not count as
    // scattered.
    scatteredRepaint = ! changed.containsRectangle (getLocalBounds());

    for (const auto& area : changed)
        repaint (area);

    // What a screen reader reads of the display is its caption.
    if (shown.caption != next.caption)
        if (auto* handler = getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void VorlDisplay::setBackdrop (Backdrop drawBackdrop)
{
    backdrop = std::move (drawBackdrop);
    // An opaque component must fill its whole bounds. paintStill() leaves the rounded corners
    // unpainted, so only a backdrop can justify the flag.
    setOpaque (backdrop != nullptr);
    repaint();
}

void VorlDisplay::resized()
{
    // The handle's gradient runs across it from edge to edge, so its end points move with the
    // width. The bars' gradients run down from a bar's top, 7 px above its centre line, to its
    // bottom, 5 px below.
    const auto handle = handleArea ((float) getWidth(), (float) getHeight());
    handleGradient =
        juce::ColourGradient (juce::Colour (0xff8a6a44), handle.getX(), 0.0f, juce::Colour (0xff5a4128), handle.getRight(), 0.0f, false);

    // The root's bar is opaque, the others are drawn at alpha 140.
    for (int j = 0; j < maxCombsPerChord; ++j)
    {
        // The cast picks the overload of withAlpha() that takes 0 to 255; a float would be read as
        // a proportion from 0 to 1.
        const auto alpha = (juce::uint8) (j == 0 ? 255 : 140);
        barGradients[(size_t) j] = juce::ColourGradient (juce::Colour (0xffc9ced8).withAlpha (alpha), 0.0f, rowY (j) - 7.0f,
                                                         juce::Colour (0xff5c6270).withAlpha (alpha), 0.0f, rowY (j) + 5.0f, false);
    }

    // A new size repaints everything, so the picture may as well show the present state.
    showPresentState();
}

// Requests no repaint and compares nothing, so it suits only callers for which the whole display
// is being painted anyway. Elsewhere, teeth at their old places would stay on screen.
void VorlDisplay::showPresentState()
{
    layOut (readInputs(), shown, next);
    std::swap (shown, next);
}

// At height 200 the inner height is 176, the label row takes 18 and the plot ends at y = 170. From
// height 42 down the label row takes all the inner height and the plot shrinks to nothing, with
// `bottom` equal to plotTop.
VorlDisplay::Plot VorlDisplay::plotFor (float width, float height) noexcept
{
    const auto innerH = juce::jmax (height - 24.0f, 0.0f);
    const auto rowH = juce::jmin (innerH, 18.0f);
    return { juce::jmax (width - 32.0f, 0.0f), plotTop + innerH - rowH, rowH };
}

// With a plot 480 px wide, 1200 Hz is half of the axis and lands at 16 + 240 = 256.
float VorlDisplay::xForFrequency (double hz, float plotWidth) noexcept { return (float) (plotLeft + hz / maxFrequency * plotWidth); }

// Zero feedback counts as positive. A 110 Hz comb has resonances at 110, 220, 330 Hz, or at 55,
// 165, 275 Hz when the feedback is negative.
double VorlDisplay::toothFrequency (int k, double combHz, float feedback) noexcept
{
    return feedback >= 0.0f ? k * combHz : (k - 0.5) * combHz;
}

// Without damping the power's base is 1 and all teeth are equally long. At full damping the base
// is 0.15, so a tooth at 600 Hz keeps 15 % of its length and one at 1200 Hz about 2 %.
float VorlDisplay::toothLength (double hz, float damping, float toothBase) noexcept
{
    return std::pow (1.0f - 0.85f * damping, (float) (hz / 600.0)) * toothBase;
}

// The integer division truncates toward zero, so up to 13 px either way leaves the note alone.
// From note 45, 30 px to the right gives 47 and 27 px to the left gives 44.
int VorlDisplay::dragTarget (int startNote, int distanceX) noexcept
{
    return juce::jlimit (24, 96, startNote + distanceX / pixelsPerSemitone);
}

// Starts 26 px right of the middle, clear of the handle, and ends 14 px before the right edge. A
// display 400 px wide gives x = 226 and a width of 160; a very narrow one gives a width of 0,
// never a negative one.
juce::Rectangle<float> VorlDisplay::captionArea (float width, float height) noexcept
{
    const auto x = width / 2.0f + 26.0f;
    return { x, 8.0f, juce::jmax (juce::jmax (width - 28.0f, 0.0f) + 14.0f - x, 0.0f),
             juce::jmin (juce::jmax (height - 16.0f, 0.0f), 18.0f) };
}

// Reaches 4 px beyond the plot on both sides, so teeth at either end of the axis still hang from
// the bar.
juce::Rectangle<float> VorlDisplay::barArea (float width, float height, int comb) noexcept
{
    return { 12.0f, rowY (comb) - 7.0f, plotFor (width, height).width + 8.0f, 12.0f };
}

// Ends at the root bar's centre line, so the bar, painted after it, covers its last 7 px.
juce::Rectangle<float> VorlDisplay::handleArea (float width, float height) noexcept
{
    const auto cx = plotLeft + plotFor (width, height).width / 2.0f;
    return { cx - 5.0f, 0.0f, 10.0f, rowY (0) };
}

juce::StringArray VorlDisplay::captionParts (float root, int chord, float feedback)
{
    // The name is that of the nearest note, while the frequency keeps the root's fraction.
    // std::round() settles halves first, 44.5 to 45, because roundToInt() alone would take them to
    // the even number. A chord index out of range gives an empty part, which keeps the later parts
    // at their places.
    const auto& names = getChordNames();
    juce::StringArray parts { noteName (juce::roundToInt (std::round (root))), juce::String (noteToFrequency ((double) root), 1) + " Hz",
                              juce::isPositiveAndBelow (chord, names.size()) ? names[chord] : juce::String() };

    if (feedback < 0.0f)
        parts.add ("FEEDBACK NEGATIVO (HUECO)");

    return parts;
}

juce::String VorlDisplay::captionFor (float root, int chord, float feedback)
{
    const auto parts = captionParts (root, chord, feedback);
    return parts[0] + "  " + parts[1] + "  -  " + parts.joinIntoString ("  -  ", 2);
}

juce::String VorlDisplay::spokenCaptionFor (float root, int chord, float feedback)
{
    return captionParts (root, chord, feedback).joinIntoString (", ");
}

juce::String VorlDisplay::spokenCaption() const
{
    // Reads the parameters afresh instead of `shown`, so the spoken value does not wait for the
    // next tick.
    const auto p = readCombParams (processorRef.parameters);
    return spokenCaptionFor (p.pitch, (int) p.chord, p.feedback);
}

void VorlDisplay::layOut (const Inputs& in, const Frame& previous, Frame& frame) const
{
    frame.in = in;
    frame.width = getWidth();
    frame.height = getHeight();

    const auto plot = plotFor ((float) frame.width, (float) frame.height);
    const auto c = clampChordIndex (in.chord);
    const auto fb = in.feedback, damp = in.damping;
    const auto lfo = std::sin (in.lfoPhase);
    // The depth is in semitones: a depth of 1 at the top of the sine multiplies each comb's
    // frequency by 2^(1/12), about 1.059.
    const auto lfoRatio = std::pow (2.0, (double) lfo * (double) in.lfoDepth / 12.0);
    // Teeth keep a fifth of their length without feedback and reach full length at a feedback of 1
    // or -1.
    const auto heightScale = std::abs (fb) * 0.8f + 0.2f;

    frame.combs = getChordCombCount (c);
    frame.negative = fb < 0.0f;
    // Damping blunts the teeth: 3 px wide with a pointed tip at 0, 6.5 px narrowing to 3.25 at
    // 0.5, and straight 10 px blocks at 1.
    frame.topWidth = 3.0f + 7.0f * damp;
    frame.bottomWidth = frame.topWidth * damp;

    for (int j = 0; j < maxCombsPerChord; ++j)
    {
        auto& count = frame.teeth[(size_t) j];
        // Combs outside the chord need a count of zero too, because this Frame is reused and
        // addChangedAreas() goes through all of them. Places and lengths beyond a count are left
        // over from earlier pictures and must not be read.
        count = 0;

        if (j >= frame.combs)
            continue;

        const auto note = (float) getChordInterval (c, j) + in.pitch;
        const auto fj = noteToFrequency ((double) note) * lfoRatio;
        // The 8 px keep the longest tooth clear of the axis labels. In a low display this can go
        // negative, and the tip then lies above the bar.
        const auto toothBase = (plot.bottom - rowY (j) - 8.0f) * heightScale;

        for (int k = 1; k <= maxTeethPerComb; ++k)
        {
            const auto freq = toothFrequency (k, fj, fb);

            // The frequencies rise with k, so the first one beyond the axis ends the row. A comb
            // at 110 Hz gets 21 teeth, the last at 2310 Hz.
            if (freq > maxFrequency)
                break;

            frame.x[(size_t) j][(size_t) count] = xForFrequency (freq, plot.width);
            frame.length[(size_t) j][(size_t) count] = toothLength (freq, damp, toothBase);
            ++count;
        }
    }

    // A Frame not yet laid out has a width of -1 and an empty caption, which must not be taken
    // over even if its default inputs happen to match. Only the feedback's sign counts, and the
    // LFO not at all, so a swaying picture reuses its text.
    const auto sameCaption = previous.width >= 0 && ! (in.pitch < previous.in.pitch || in.pitch > previous.in.pitch)
                             && in.chord == previous.in.chord && frame.negative == previous.negative;
    frame.caption = sameCaption ? previous.caption : captionFor (in.pitch, in.chord, fb);
}

// `tooth` must be below the comb's count in this same Frame.
VorlDisplay::Tooth VorlDisplay::toothOf (const Frame& frame, int comb, int tooth) noexcept
{
    const auto top = rowY (comb);
    return { frame.x[(size_t) comb][(size_t) tooth], top, top + frame.length[(size_t) comb][(size_t) tooth], frame.topWidth,
             frame.bottomWidth };
}

juce::Rectangle<int> VorlDisplay::Tooth::bounds() const noexcept
{
    // Either end may be the higher one, hence the minimum and maximum. A tooth at x = 100, 3 px
    // wide, spans 98.5 to 101.5, which rounds out to 98 to 102 and grows to 97 to 103.
    const auto half = juce::jmax (topWidth, bottomWidth) / 2.0f;

    // Anti-aliasing reaches into the pixels the outline's edges pass through; one more all round
    // keeps the area whole wherever the rasteriser rounds.
    return juce::Rectangle<float>::leftTopRightBottom (x - half, juce::jmin (top, tip), x + half, juce::jmax (top, tip))
        .getSmallestIntegerContainer()
        .expanded (1);
}

void VorlDisplay::Tooth::outline (juce::Path& path) const
{
    path.clear(); // keeps its storage
    path.startNewSubPath (x - topWidth / 2.0f, top);
    path.lineTo (x + topWidth / 2.0f, top);
    path.lineTo (x + bottomWidth / 2.0f, tip);
    path.lineTo (x - bottomWidth / 2.0f, tip);
    path.closeSubPath();
}

// Both frames must have been laid out. The areas may overlap, which does no harm as they only
// become repaint requests.
void VorlDisplay::addChangedAreas (const Frame& before, const Frame& after, juce::RectangleList<int>& areas)
{
    if (before.width != after.width || before.height != after.height)
    {
        // The axis scale and the tooth lengths depend on the size, so comparing teeth one by one
        // would gain nothing.
        areas.addWithoutMerging ({ 0, 0, after.width, after.height });
        return;
    }

    auto same = [] (float a, float b) { return ! (a < b || a > b); };

    // A bar comes or goes with its comb; the handle and the bars never move.
    for (int j = 0; j < maxCombsPerChord; ++j)
        if ((j < before.combs) != (j < after.combs))
            areas.addWithoutMerging (barArea ((float) after.width, (float) after.height, j).getSmallestIntegerContainer().expanded (1));

    // A tooth looks the same when its place, its length, the teeth's widths and their colour are.
    const auto sameLook =
        before.negative == after.negative && same (before.topWidth, after.topWidth) && same (before.bottomWidth, after.bottomWidth);

    for (int j = 0; j < maxCombsPerChord; ++j)
    {
        // Going up to the larger count also covers teeth that slid on or off the end of the axis
        // and those of a comb that came or went.
        const auto was = before.teeth[(size_t) j], is = after.teeth[(size_t) j];

        for (int k = 0; k < juce::jmax (was, is); ++k)
        {
            if (k < was && k < is)
            {
                if (sameLook && same (before.x[(size_t) j][(size_t) k], after.x[(size_t) j][(size_t) k])
                    && same (before.length[(size_t) j][(size_t) k], after.length[(size_t) j][(size_t) k]))
                    continue;

                // A tooth that moved a little is one area from where it was to where it is.
                const auto from = toothOf (before, j, k).bounds(), to = toothOf (after, j, k).bounds();
                // The margin joins areas with a gap of less than 2 px as well. A longer jump stays
                // two areas, so the untouched strip between them is not repainted.
                if (from.expanded (2).intersects (to))
                {
                    areas.addWithoutMerging (from.getUnion (to));
                }
                else
                {
                    areas.addWithoutMerging (from);
                    areas.addWithoutMerging (to);
                }
            }
            else
            {
                // The tooth exists in one picture only, and its place must be read from that one.
                areas.addWithoutMerging (k < was ? toothOf (before, j, k).bounds() : toothOf (after, j, k).bounds());
            }
        }
    }

    // The text may reach a little beyond its box.
    if (before.caption != after.caption)
        areas.addWithoutMerging (captionArea ((float) after.width, (float) after.height).getSmallestIntegerContainer().expanded (4));
}

void VorlDisplay::paintStill (juce::Graphics& g) const
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    g.setColour (juce::Colour (0xff0a0c10));
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, 6.0f);
    g.setFont (font);

    const auto plot = plotFor (W, H);

    for (int i = 0; i < (int) std::size (gridFrequencies); ++i)
    {
        const auto x = xForFrequency (gridFrequencies[i], plot.width);

        // Without this test a display too low for a plot would still go through the motions of
        // drawing grid lines of no height.
        if (plot.bottom > plotTop)
        {
            g.setColour (Palette::dim.withAlpha ((juce::uint8) 31));
            g.drawVerticalLine ((int) x, plotTop, plot.bottom);
        }

        g.setColour (Palette::dim);
        g.drawText (gridLabels[i], juce::Rectangle<float> (x - 24.0f, plot.bottom, 48.0f, plot.labelRowHeight),
                    juce::Justification::centred, true);
    }
}

// Fills a shape that lies within `bounds` with the clip narrowed to them. The rasteriser works over
// the clip's bounding box for every shape, which for a frame's scattered areas spans most of the
// display; narrowed, a shape costs about what its own pixels cost. Shapes wholly outside what is
// being repainted are skipped.
template <typename Fill>
static void fillWithin (juce::Graphics& g, juce::Rectangle<int> bounds, Fill&& fill)
{
    if (! g.clipRegionIntersects (bounds))
        return;

    // Restores the wide clip for the next shape. It also undoes the colour or gradient set inside
    // fill(), so each fill has to set its own.
    juce::Graphics::ScopedSaveState state (g);
    if (g.reduceClipRegion (bounds))
        fill();
}

void VorlDisplay::paint (juce::Graphics& g)
{
    // Covers a paint that arrives before any layout at this size. Otherwise the parameters are not
    // read here, since a newer state would not match the parts outside the repainted areas.
    if (shown.width != getWidth() || shown.height != getHeight())
        showPresentState();

    // The still parts come from the owner's picture of them when it has one.
    if (backdrop != nullptr)
        backdrop (g, std::exchange (scatteredRepaint, false));
    else
        paintStill (g);

    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto baseColour = shown.negative ? Palette::warn : Palette::accentBright;

    // From the highest comb down, so the root is drawn last, over the others.
    for (int j = shown.combs - 1; j >= 0; --j)
    {
        // Each comb's hue is turned 0.06 of the circle further than the one before, about 22
        // degrees.
        const auto colour = baseColour.withRotatedHue (0.06f * (float) j).withAlpha ((juce::uint8) (j == 0 ? 255 : 140));

        if (j == 0)
        {
            const auto handle = handleArea (W, H);
            const auto bounds = handle.getSmallestIntegerContainer().expanded (1);
            fillWithin (g, bounds,
                        [&]
                        {
                            g.setGradientFill (handleGradient);
                            g.fillRoundedRectangle (handle, 3.0f);
                        });
        }

        const auto bar = barArea (W, H, j);
        const auto barBounds = bar.getSmallestIntegerContainer().expanded (1);
        fillWithin (g, barBounds,
                    [&]
                    {
                        g.setGradientFill (barGradients[(size_t) j]);
                        g.fillRoundedRectangle (bar, 4.0f);
                    });

        for (int k = 0; k < shown.teeth[(size_t) j]; ++k)
        {
            // The clip comes from the same Tooth as the outline, so it cannot cut the shape's
            // edges.
            const auto shape = toothOf (shown, j, k);
            const auto bounds = shape.bounds();
            fillWithin (g, bounds,
                        [&]
                        {
                            shape.outline (tooth);
                            g.setColour (colour);
                            g.fillPath (tooth);
                        });
        }
    }

    g.setFont (captionFont);
    g.setColour (Palette::text);
    g.drawText (shown.caption, captionArea (W, H), juce::Justification::centredLeft, true);

    if (showsFocusRing())
        VantrelLookAndFeel::drawFocusRing (g, getLocalBounds().toFloat(), 6.0f);
}

// Dragging sideways retunes the root in semitones, 14 px each, as one automation gesture, which a
// Left or Right key held at the time shares.
void VorlDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu()) // a right-click opens the menu instead (KeyboardControl)
    {
        dragStartNote = (int) processorRef.parameters.note.load();
        // A press that arrives during a drag takes a new starting note but begins no second
        // gesture, so the single end() in mouseUp() still pairs with begin().
        if (! dragging)
        {
            dragging = true;
            noteGesture.begin();
        }
    }
    KeyboardControl::mouseDown (e);
}

void VorlDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // The target comes from the starting note and the whole distance, not from the last step, so
    // rounding does not build up and moving the pointer back restores the note. The host takes
    // values from 0 to 1, hence the conversion.
    auto& note = noteGesture.parameter;
    note.setValueNotifyingHost (note.convertTo0to1 ((float) dragTarget (dragStartNote, e.getDistanceFromDragStartX())));
}

void VorlDisplay::mouseUp (const juce::MouseEvent&)
{
    // The press that opens the menu never sets `dragging`, so its release does not end a gesture
    // that was not begun.
    if (dragging)
    {
        dragging = false;
        noteGesture.end();
    }
}

// Returns false for keys it has no use for, which leaves them to the caller.
bool VorlDisplay::keyCommand (const juce::KeyPress& key)
{
    // Steps are in the parameter's own units: 1 is a semitone for the note and a cent for the fine
    // tuning.
    auto nudge = [] (KeyGesture& keys, float by) { keys.set (keys.get() + by); };

    if (key == juce::KeyPress::rightKey)
        nudge (noteKeys, 1.0f);
    else if (key == juce::KeyPress::leftKey)
        nudge (noteKeys, -1.0f);
    else if (key == juce::KeyPress::upKey)
        nudge (fineKeys, 1.0f);
    else if (key == juce::KeyPress::downKey)
        nudge (fineKeys, -1.0f);
    else if (key == juce::KeyPress::homeKey)
    {
        // The default root: the note's default, untuned. Only what is off moves, so Home on an
        // untuned root is one gesture on the note alone.
        for (auto* keys : { &noteKeys, &fineKeys })
            keys->set (keys->parameter.convertFrom0to1 (keys->parameter.getDefaultValue()));
    }
    else
        return false;

    return true;
}

bool VorlDisplay::showMenu()
{
    ParameterMenu::show (*this, noteGesture.parameter, enterNote);
    return true;
}

// Ends the keys' gestures only; a drag in progress keeps its own until mouseUp().
void VorlDisplay::endGestures()
{
    noteKeys.end();
    fineKeys.end();
}

std::unique_ptr<juce::AccessibilityHandler> VorlDisplay::createAccessibilityHandler()
{
    struct Handler : juce::AccessibilityHandler
    {
        explicit Handler (VorlDisplay& d)
            : AccessibilityHandler (d, juce::AccessibilityRole::slider, {},
                                    { std::make_unique<ParameterValueInterface> (d.noteGesture.parameter,
                                                                                 [&d] { return d.spokenCaption(); }) }),
              display (d)
        {
        }

        // Asked for on each call, so a tooltip changed later is the one read out.
        juce::String getHelp() const override { return display.getTooltip(); }

        VorlDisplay& display;
    };

    return std::make_unique<Handler> (*this);
}
