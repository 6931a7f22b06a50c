/*
 * Paints the plate and its fittings as layers of fills, gradients and thin lines, later strokes
 * covering earlier ones. Rails and screws keep fixed thicknesses whatever the rectangle's size.
 * Each function sets the colours it needs, so the order of calls matters only for what covers
 * what.
 */
#include "ui/Faceplate.h"
#include "ui/Palette.h"

namespace
{
    const juce::Colour plateTop { 0xff1c1f2b }, plateBottom { 0xff14161f }, plateEdge { 0xff2a2e3d };

    // Stops cornerSize short of each side to keep clear of the rounded corners: 100 wide with
    // corners of 8 gives a line from 8 to 92.
    void drawTopHighlight (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize)
    {
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.drawLine (r.getX() + cornerSize, r.getY() + 1.0f, r.getRight() - cornerSize, r.getY() + 1.0f, 1.0f);
    }

    void drawRail (juce::Graphics& g, juce::Rectangle<float> s)
    {
        g.setColour (juce::Colour (0xff0a0b10));
        g.fillRoundedRectangle (s, 5.0f);

        g.setColour (plateTop);
        // Slots are 3 high and start every 6: a rail 20 high has them at 3, 9 and 15 from its top.
        for (auto y = s.getY() + 3.0f; y < s.getBottom(); y += 6.0f)
            g.fillRect (juce::Rectangle<float> (s.getX() + 1.0f, y, s.getWidth() - 2.0f, 3.0f));

        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (s, 5.0f, 1.0f);
    }

    void drawScrew (juce::Graphics& g, float x, float y)
    {
        const juce::Rectangle<float> square (x, y, 13.0f, 13.0f);

        juce::ColourGradient metal (juce::Colour (0xff6a7186), x + 4.16f, y + 3.64f, juce::Colour (0xff0e0f14), x + 13.0f, y + 13.0f, true);
        metal.addColour (0.55, juce::Colour (0xff363b4a));
        g.setGradientFill (metal);
        g.fillEllipse (square);

        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawEllipse (square, 1.0f);

        // d is half the cross's extent along each axis; its arms reach 4.16 x 1.414 = 5.9 from the
        // centre, inside the head's radius of 6.5.
        const auto cx = x + 6.5f, cy = y + 6.5f, d = 4.16f;
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawLine (cx - d, cy - d, cx + d, cy + d, 1.0f);
        g.drawLine (cx - d, cy + d, cx + d, cy - d, 1.0f);
    }
}

void drawFaceplate (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize)
{
    juce::ColourGradient base (plateTop, r.getX(), r.getY(), plateBottom, r.getX(), r.getBottom(), false);
    base.addColour (0.6, plateBottom);
    g.setGradientFill (base);
    g.fillRoundedRectangle (r, cornerSize);

    // A faint sheen along the diagonal.
    juce::ColourGradient sheen (juce::Colours::transparentWhite, r.getX(), r.getY(), juce::Colours::transparentWhite, r.getRight(),
                                r.getBottom(), false);
    // The outer stops confine the white to a band from 42 to 58 % of the diagonal; without them it
    // would fade across the whole plate.
    sheen.addColour (0.42, juce::Colours::transparentWhite);
    sheen.addColour (0.5, juce::Colours::white.withAlpha (0.05f));
    sheen.addColour (0.58, juce::Colours::transparentWhite);
    g.setGradientFill (sheen);
    g.fillRoundedRectangle (r, cornerSize);

    g.setColour (plateEdge);
    g.drawRoundedRectangle (r.reduced (0.5f), cornerSize, 1.0f);

    drawTopHighlight (g, r, cornerSize);
}

// Each rail straddles a side edge, so only its inner half shows.
void drawSideRails (juce::Graphics& g, juce::Rectangle<float> r)
{
    drawRail (g, { r.getX() - 8.0f, r.getY() + 10.0f, 16.0f, r.getHeight() - 20.0f });
    drawRail (g, { r.getRight() - 8.0f, r.getY() + 10.0f, 16.0f, r.getHeight() - 20.0f });
}

void drawCornerScrews (juce::Graphics& g, juce::Rectangle<float> r, float inset)
{
    // drawScrew takes a top left corner, so the far sides also subtract the screw's 13: 400 wide
    // with an inset of 10 puts the screws at 10 and 377.
    drawScrew (g, r.getX() + inset, r.getY() + inset);
    drawScrew (g, r.getRight() - inset - 13.0f, r.getY() + inset);
    drawScrew (g, r.getX() + inset, r.getBottom() - inset - 13.0f);
    drawScrew (g, r.getRight() - inset - 13.0f, r.getBottom() - inset - 13.0f);
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, bool accented, float cornerSize)
{
    g.setColour (accented ? Palette::accent.withAlpha (0.1f) : juce::Colours::white.withAlpha (0.015f));
    g.fillRoundedRectangle (r, cornerSize);

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // Shifted down 1, the dark stroke shows beneath the thin outline drawn over it and reaches 1.5
    // below the panel's bottom edge.
    g.drawRoundedRectangle (r.reduced (0.5f).translated (0.0f, 1.0f), cornerSize, 2.0f);

    g.setColour (accented ? Palette::accent.withAlpha (0.3f) : plateEdge);
    g.drawRoundedRectangle (r.reduced (0.5f), cornerSize, 1.0f);

    drawTopHighlight (g, r, cornerSize);
}
