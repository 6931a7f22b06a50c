#pragma once

#include "plugin/WholeNumber.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The editor's size as an instance remembers it and saves it with its state: the size the window
// last had, so that it reopens, and a project reloads, as the user left it. Saved as one attribute
// of the state's root ("1200x800"); a state without it (every state saved before) opens at the
// default size.
namespace EditorSize
{
    inline constexpr int defaultWidth = 980, defaultHeight = 600;
    inline constexpr int minWidth = 860, minHeight = 540;
    inline constexpr int maxWidth = 1600, maxHeight = 1000;

    inline constexpr const char* attribute = "editorSize";

    struct Size
    {
        int width = defaultWidth, height = defaultHeight;

        constexpr bool operator== (const Size& o) const noexcept { return width == o.width && height == o.height; }
    };

    // Within the editor's limits.
    constexpr Size limited (Size s) noexcept
    {
        return { std::clamp (s.width, minWidth, maxWidth), std::clamp (s.height, minHeight, maxHeight) };
    }

    // "WIDTHxHEIGHT", two whole numbers, limited to the editor's limits; nothing for any other text
    // (a saved state comes from outside and is never trusted).
    constexpr std::optional<Size> parse (std::string_view text) noexcept
    {
        const auto x = text.find ('x');
        if (x == std::string_view::npos)
            return {};

        const auto width = parseWholeNumber (text.substr (0, x)), height = parseWholeNumber (text.substr (x + 1));
        if (! width || ! height)
            return {};

        return limited ({ *width, *height });
    }

    inline std::string format (Size s) { return std::to_string (s.width) + "x" + std::to_string (s.height); }

    // One atomic word for a size, so that the host's thread saving the state and the editor's
    // thread resizing need no lock; 0 is no size.
    constexpr std::uint32_t pack (Size s) noexcept { return ((std::uint32_t) s.width << 16) | (std::uint32_t) s.height; }
    constexpr Size unpack (std::uint32_t word) noexcept { return { (int) (word >> 16), (int) (word & 0xffffu) }; }

    static_assert (parse ("1200x800") == Size { 1200, 800 } && parse ("99999999999x1") == Size { maxWidth, minHeight });
    static_assert (! parse ("1200") && ! parse ("-5x600") && ! parse ("1200x") && ! parse (" 1200x800") && ! parse ("1e3x800"));
}
