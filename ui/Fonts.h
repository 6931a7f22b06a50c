#pragma once

#include <juce_graphics/juce_graphics.h>

// The one place where font construction differs between JUCE 7 (Font constructors) and JUCE 8
// (FontOptions; the old constructors are deprecated there).
namespace Fonts
{
    // A font of the given typeface and height; a null typeface gives the default sans-serif face.
    inline juce::Font make (juce::Typeface::Ptr typeface, float height)
    {
#if JUCE_MAJOR_VERSION >= 8
        auto options = juce::FontOptions().withHeight (height);

        if (typeface != nullptr)
            options = options.withTypeface (typeface);

        return juce::Font (options);
#else
        if (typeface == nullptr)
            return juce::Font (height);

        juce::Font font (typeface);
        font.setHeight (height);
        return font;
#endif
    }
}
