#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The three transcendental functions the engine needs per sample, written for its argument
// ranges so that they inline, vectorise and cost a fraction of the library calls. Each is as
// accurate as the library's within its domain (a few units in the last place of its result
// type), which the equivalence tests against the straightforward form of the engine rely on.
namespace fastmath
{
    struct SinCos
    {
        double sin, cos;
    };

    // Adding and subtracting 1.5 * 2^52 rounds |x| < 2^51 to an integer (ties to even): the sum
    // has no fraction bits left. Inlines where std::nearbyint may be a library call.
    constexpr double integerShifter = 6755399441055744.0;

    inline double roundToInteger (double x) noexcept { return (x + integerShifter) - integerShifter; }

    // 2^n for an integer n in -1022 ... 1023, given shifted = n + integerShifter: the low bits of
    // shifted hold n, so adding the exponent bias and moving it into the exponent field gives 2^n.
    inline double powerOfTwo (double shifted) noexcept
    {
        uint64_t bits;
        std::memcpy (&bits, &shifted, sizeof bits);
        bits = (bits + 1023) << 52;

        double result;
        std::memcpy (&result, &bits, sizeof result);
        return result;
    }

    // sin and cos of x for 0 <= x <= 4 pi (the LFO's phases).
    // x = k (pi/2) + r with |r| <= pi/4; pi/2 is split into a 33-bit head, whose product with a
    // small k is exact, and a tail, so r keeps full precision. On |r| <= pi/4 the Taylor series
    // of sin to r^15 and of cos to r^16 leave a remainder below 5e-17. No branches, so loops of
    // it vectorise.
    inline SinCos sinCos (double x) noexcept
    {
        constexpr double twoOverPi = 0.63661977236758134308;
        constexpr double halfPiHead = 1.57079632673412561417e+00;
        constexpr double halfPiTail = 6.07710050650619224932e-11;

        const auto k = roundToInteger (x * twoOverPi);
        const auto r = (x - k * halfPiHead) - k * halfPiTail;
        const auto r2 = r * r;

        // clang-format off
        const auto s = r + r * r2 * (-1.0 / 6.0 + r2 * (1.0 / 120.0 + r2 * (-1.0 / 5040.0 + r2 * (1.0 / 362880.0
                       + r2 * (-1.0 / 39916800.0 + r2 * (1.0 / 6227020800.0 + r2 * (-1.0 / 1307674368000.0)))))));
        const auto c = 1.0 + r2 * (-0.5 + r2 * (1.0 / 24.0 + r2 * (-1.0 / 720.0 + r2 * (1.0 / 40320.0
                       + r2 * (-1.0 / 3628800.0 + r2 * (1.0 / 479001600.0 + r2 * (-1.0 / 87178291200.0
                       + r2 * (1.0 / 20922789888000.0))))))));
        // clang-format on

        // Rotate by the quadrant: sin(r + k pi/2) is sin, cos, -sin, -cos of r for k = 0, 1, 2, 3,
        // and cos(r + k pi/2) is cos, -sin, -cos, sin.
        const auto quadrant = (int32_t) k;
        const auto odd = (quadrant & 1) != 0;
        const auto sinValue = odd ? c : s;
        const auto cosValue = odd ? s : c;

        return { (quadrant & 2) != 0 ? -sinValue : sinValue, ((quadrant + 1) & 2) != 0 ? -cosValue : cosValue };
    }

    // 2^u for |u| <= 1/8 (the LFO's delay ratios span one semitone, |u| <= 1/12).
    // 2^u = e^y with y = u ln 2, |y| <= 0.087: the Taylor series to y^9 leaves less than 1e-17.
    inline double exp2Small (double u) noexcept
    {
        constexpr double ln2 = 0.69314718055994530942;
        const auto y = u * ln2;

        // clang-format off
        return 1.0 + y * (1.0 + y * (1.0 / 2.0 + y * (1.0 / 6.0 + y * (1.0 / 24.0 + y * (1.0 / 120.0
                   + y * (1.0 / 720.0 + y * (1.0 / 5040.0 + y * (1.0 / 40320.0 + y * (1.0 / 362880.0)))))))));
        // clang-format on
    }

    // tanh of a finite float, computed in double and rounded once, so the result is the
    // correctly rounded float in all but the rarest cases. No branches, so loops of it vectorise.
    //  - tanh|x| = m / (m + 2) with m = e^(2|x|) - 1, which loses no precision for small x.
    //  - |x| is limited to 9.1 first: beyond it tanh is within 2.5e-8 of 1 and rounds to 1.
    //  - e^t - 1 = 2^n (e^f - 1) + (2^n - 1) with n = round(t / ln 2), |f| <= ln2 / 2; ln 2 is
    //    split into a head whose product with n is exact and a tail. The Taylor series of
    //    e^f - 1 to f^10 is good to 1e-12 of its value; the two terms never cancel badly
    //    (for n >= 1 the sum is at least 0.4).
    inline float tanh (float xf) noexcept
    {
        constexpr double log2e = 1.44269504088896340736;
        constexpr double ln2Head = 6.93147180369123816490e-01;
        constexpr double ln2Tail = 1.90821492927058770002e-10;

        const auto x = (double) xf;
        const auto t = std::min (2.0 * std::fabs (x), 18.2);
        const auto shifted = t * log2e + integerShifter;
        const auto n = shifted - integerShifter;
        const auto f = (t - n * ln2Head) - n * ln2Tail;
        // clang-format off
        const auto expm1f = f + f * f * (1.0 / 2.0 + f * (1.0 / 6.0 + f * (1.0 / 24.0 + f * (1.0 / 120.0
                            + f * (1.0 / 720.0 + f * (1.0 / 5040.0 + f * (1.0 / 40320.0 + f * (1.0 / 362880.0
                            + f * (1.0 / 3628800.0)))))))));
        // clang-format on
        const auto scale = powerOfTwo (shifted);
        const auto m = scale * expm1f + (scale - 1.0);

        return (float) std::copysign (m / (m + 2.0), x);
    }
}
