// Runs one form of the comb bank over a fixed stretch of noise, for instruction counting under
// callgrind (bench/instructions.sh): the counts are repeatable where wall time on a shared
// machine is not.
//
//   vorl_engine_run engine|straightforward CHORD DEPTH_PERCENT RATE BLOCK FRAMES

#include "BenchSetting.h"
#include "dsp/CombEngine.h"
#include "reference/FromCombParams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
    bool parseInt (const char* text, long low, long high, long& out)
    {
        char* end = nullptr;
        out = std::strtol (text, &end, 10);
        return end != text && *end == '\0' && out >= low && out <= high;
    }

    // Kept out of line so callgrind can attribute the processing to one function.
#if defined(_MSC_VER)
#define VORL_NOINLINE __declspec(noinline)
#else
#define VORL_NOINLINE __attribute__ ((noinline))
#endif
    template <typename Engine, typename Params>
    VORL_NOINLINE void runBlocks (Engine& e, const Params& p, std::vector<float>& left, std::vector<float>& right, int block)
    {
        for (size_t pos = 0; pos + (size_t) block <= left.size(); pos += (size_t) block)
            e.process (left.data() + pos, right.data() + pos, block, p);
    }
}

int main (int argc, char** argv)
{
    long chord, depth, rate, block, frames;

    if (argc != 7 || (std::strcmp (argv[1], "engine") != 0 && std::strcmp (argv[1], "straightforward") != 0)
        || ! parseInt (argv[2], 0, 6, chord) || ! parseInt (argv[3], 0, 100, depth) || ! parseInt (argv[4], 1001, 768000, rate)
        || ! parseInt (argv[5], 1, 16384, block) || ! parseInt (argv[6], 1, 100000000, frames))
    {
        std::fprintf (stderr, "usage: vorl_engine_run engine|straightforward CHORD(0-6) DEPTH(0-100) RATE BLOCK FRAMES\n");
        return 2;
    }

    const auto p = benchParams ((int) chord, (float) depth);

    std::mt19937 rng (1);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> left ((size_t) frames), right ((size_t) frames);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = dist (rng);
        right[i] = dist (rng);
    }

    if (std::strcmp (argv[1], "engine") == 0)
    {
        auto e = std::make_unique<CombEngine>();
        e->prepare ((double) rate);
        runBlocks (*e, p, left, right, (int) block);
    }
    else
    {
        auto e = std::make_unique<reference::Engine>();
        e->prepare ((double) rate);
        runBlocks (*e, reference::fromCombParams (p), left, right, (int) block);
    }

    // Keeps the work observable.
    double check = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
        check += (double) left[i] + (double) right[i];
    std::printf ("%.9g\n", check);
    return 0;
}
