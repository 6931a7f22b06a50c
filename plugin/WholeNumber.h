#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

// The digits of a whole number written as text ("1200"), for the readers of text that comes from
// outside (a typed note, a saved editor size): nothing when the text is empty or holds anything
// but the digits 0 to 9. Saturates far beyond any value read here, so long text cannot overflow.
constexpr std::optional<int> parseWholeNumber (std::string_view digits) noexcept
{
    if (digits.empty())
        return {};

    int n = 0;
    for (auto c : digits)
    {
        if (c < '0' || c > '9')
            return {};
        n = std::min (n * 10 + (c - '0'), 1000000);
    }
    return n;
}
