#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // Distance in representable floats between two finite floats of the same sign.
    int64_t floatStepsApart (float a, float b)
    {
        int32_t ia, ib;
        std::memcpy (&ia, &a, sizeof ia);
        std::memcpy (&ib, &b, sizeof ib);
        return std::abs ((int64_t) ia - (int64_t) ib);
    }
}

// Over the LFO's phases, and at the quadrant edges where the argument reduction switches.
TEST (FastMath, SineAndCosineAgreeWithTheLibraryToDoubleRounding)
{
    auto worstSin = 0.0, worstCos = 0.0;

    auto check = [&] (double x)
    {
        const auto sc = fastmath::sinCos (x);
        worstSin = std::max (worstSin, std::abs (sc.sin - std::sin (x)));
        worstCos = std::max (worstCos, std::abs (sc.cos - std::cos (x)));
    };

    for (int i = 0; i <= 2000000; ++i)
        check (4.0 * pi * i / 2000000.0);

    for (int k = 0; k <= 16; ++k)
        for (const double nudge : { -1e-12, 0.0, 1e-12 })
        {
            check (k * pi / 4.0 + nudge);
            check (std::nextafter (k * pi / 4.0, 0.0));
            check (std::nextafter (k * pi / 4.0, 100.0));
        }

    // Within two spacings of the doubles just below 1 (1.1e-16 each).
    EXPECT_LE (worstSin, 2.3e-16);
    EXPECT_LE (worstCos, 2.3e-16);

    EXPECT_EQ (fastmath::sinCos (0.0).sin, 0.0);
    EXPECT_EQ (fastmath::sinCos (0.0).cos, 1.0);
}

TEST (FastMath, PowerOfTwoOfSmallArgumentsAgreesWithTheLibrary)
{
    auto worst = 0.0;

    for (int i = -1000000; i <= 1000000; ++i)
    {
        const auto u = i / 8000000.0;
        worst = std::max (worst, std::abs (fastmath::exp2Small (u) / std::exp2 (u) - 1.0));
    }

    EXPECT_LE (worst, 3.4e-16);
    EXPECT_EQ (fastmath::exp2Small (0.0), 1.0);
    EXPECT_EQ (fastmath::exp2Small (-0.0), 1.0); // LFO depth 0 leaves every delay exactly as it is
}

// Every 97th float from 0 to 12 and its negative: within one step of the correctly rounded value,
// and nearly always equal to it; zeros keep their sign, and everything beyond 9.1 is exactly 1.
TEST (FastMath, TanhIsTheCorrectlyRoundedFloatNearlyAlways)
{
    int64_t checked = 0, exact = 0, worstSteps = 0;

    for (uint32_t bits = 0; bits <= 0x41400000u; bits += 97) // 0x41400000 is 12.0f
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);

        for (const float v : { x, -x })
        {
            const auto expected = (float) std::tanh ((double) v);
            const auto got = fastmath::tanh (v);
            const auto steps = floatStepsApart (got, expected);
            worstSteps = std::max (worstSteps, steps);
            exact += steps == 0 ? 1 : 0;
            ++checked;
        }
    }

    EXPECT_LE (worstSteps, 1);
    EXPECT_GE ((double) exact / (double) checked, 0.9999) << exact << " of " << checked;

    EXPECT_TRUE (std::signbit (fastmath::tanh (-0.0f)));
    EXPECT_EQ (fastmath::tanh (0.0f), 0.0f);
    EXPECT_EQ (fastmath::tanh (1.0e-30f), 1.0e-30f);
    EXPECT_EQ (fastmath::tanh (std::numeric_limits<float>::denorm_min()), std::numeric_limits<float>::denorm_min());

    for (const float big : { 9.1f, 9.5f, 40.0f, 1.0e30f, std::numeric_limits<float>::max() })
    {
        EXPECT_EQ (fastmath::tanh (big), 1.0f) << big;
        EXPECT_EQ (fastmath::tanh (-big), -1.0f) << big;
    }
}
