#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's colours, shared by the look and feel, the editor, the teeth display and the meters.
namespace Palette
{
    inline const juce::Colour bg { 0xff06070d };    // window background, text on lit buttons, tooltip body
    inline const juce::Colour panel { 0xff0d0f18 }; // buttons, combo boxes, menus, value boxes
    inline const juce::Colour track { 0xff11131a }; // the well of a fader
    inline const juce::Colour text { 0xffc9d2e0 };  // primary text
    inline const juce::Colour dim { 0xff7a87a3 };   // secondary text, outlines, ticks, grid
    inline const juce::Colour warn { 0xffff5a36 };  // record lamp, negative feedback, top meter segments

    // The accent triple is process-wide and rewritten by every look and feel that is constructed,
    // so paint code reads these variables at paint time rather than copying them. Until a look and
    // feel exists they hold a cool blue triple.
    inline juce::Colour accentBright { 0xffa6f0ff };
    inline juce::Colour accent { 0xff3d7bff };
    inline juce::Colour accentSoft { 0xff7fa8ff };
}

struct AccentColours
{
    juce::Colour bright, main, soft;
};
