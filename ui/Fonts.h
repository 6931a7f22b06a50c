#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

// Font construction, the one place where it differs between JUCE 7 (Font constructors) and JUCE 8
// (FontOptions; the old constructors are deprecated there), and the embedded typefaces' sizes.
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

    // The cap height of a TrueType font as a fraction of its line height by its hhea table
    // (ascender - descender): how large the face's capitals are at a font height of 1 where the
    // font scaler reads the font's height from hhea, as FreeType does. Empty when the file lacks
    // the tables.
    inline std::optional<float> capHeightFraction (const void* data, size_t size)
    {
        const auto* bytes = static_cast<const std::uint8_t*> (data);
        auto u16 = [&] (size_t at) -> std::optional<int>
        {
            if (at + 2 > size)
                return {};
            return (bytes[at] << 8) | bytes[at + 1];
        };
        auto s16 = [&] (size_t at) -> std::optional<int>
        {
            auto v = u16 (at);
            return v ? std::optional<int> ((std::int16_t) *v) : std::nullopt;
        };
        auto table = [&] (const char* tag) -> size_t
        {
            const auto count = u16 (4).value_or (0);
            for (size_t i = 0; i < (size_t) count; ++i)
            {
                const auto entry = 12 + 16 * i;
                if (entry + 16 > size)
                    return 0;
                if (std::equal (tag, tag + 4, bytes + entry))
                    return ((size_t) *u16 (entry + 8) << 16) | (size_t) *u16 (entry + 10);
            }
            return 0;
        };

        const auto hhea = table ("hhea"), os2 = table ("OS/2");
        if (hhea == 0 || os2 == 0)
            return {};

        const auto ascender = s16 (hhea + 4), descender = s16 (hhea + 6), version = u16 (os2), capHeight = s16 (os2 + 88);
        if (! ascender || ! descender || ! version || *version < 2 || ! capHeight || *ascender - *descender <= 0 || *capHeight <= 0)
            return {};

        return (float) *capHeight / (float) (*ascender - *descender);
    }

    // A typeface embedded in the plug-in, with the factor its font heights are multiplied by so that
    // its glyphs are the same size on every platform.
    //
    // A font's height is its line height, and platforms take that from different tables of the
    // file: FreeType (Linux) from hhea, GDI (JUCE 7's Windows text when built with MinGW-w64) from
    // OS/2's win ascent and descent, which for Chakra Petch make a line 1.40 times as tall (1814
    // units against 1300) and for VT323 1.28 times. Where the face's capitals come out smaller or
    // larger than the hhea metrics make them, the heights are scaled by the difference.
    struct Face
    {
        juce::Typeface::Ptr typeface;
        float heightScale = 1.0f;
    };

    inline Face load (const void* data, size_t size)
    {
        Face face { juce::Typeface::createSystemTypefaceFor (data, size) };
        const auto expected = capHeightFraction (data, size);
        if (face.typeface == nullptr || ! expected)
            return face;

        constexpr float probeHeight = 100.0f;
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (make (face.typeface, probeHeight), "H", 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        const auto measured = outline.getBounds().getHeight() / probeHeight;

        // Within 2 % the face is drawn as FreeType draws it (the outline and the file's cap height
        // may differ by a unit or so); a platform that reads other metrics is off by far more.
        if (measured > 0.0f && std::abs (*expected / measured - 1.0f) > 0.02f)
            face.heightScale = *expected / measured;

        return face;
    }

    inline juce::Font make (const Face& face, float height) { return make (face.typeface, height * face.heightScale); }
}
