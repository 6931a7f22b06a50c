// Speed of the comb bank: the engine alone, the whole processBlock, and the straightforward
// reference form of the same algorithm as a baseline measured in the same run.
//
// Arguments of every benchmark: chord index, LFO depth in percent, sample rate, block size.
// Counters: frames/s (stereo frames per second of CPU) and realtime (seconds of audio per second).

#include "BenchSetting.h"
#include "dsp/CombEngine.h"
#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "reference/FromCombParams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
    struct Setting
    {
        int chord;
        float depth, rate;
        int block;
    };

    Setting settingFrom (const benchmark::State& state)
    {
        return { (int) state.range (0), (float) state.range (1), (float) state.range (2), (int) state.range (3) };
    }

    CombParams paramsFor (const Setting& s) { return benchParams (s.chord, s.depth); }

    std::vector<float> noise (size_t n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        std::vector<float> v (n);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    void report (benchmark::State& state, const Setting& s)
    {
        const auto frames = (double) state.iterations() * s.block;
        state.counters["frames/s"] = benchmark::Counter (frames, benchmark::Counter::kIsRate);
        state.counters["realtime"] = benchmark::Counter (frames / s.rate, benchmark::Counter::kIsRate);
    }

    // Processes fresh copies of one second of noise block by block, so the input is never the
    // decaying output of the previous pass.
    template <typename Process>
    void runBlocks (benchmark::State& state, const Setting& s, Process&& process)
    {
        const auto source = (size_t) s.rate;
        const auto inL = noise (source, 1), inR = noise (source, 2);
        std::vector<float> left ((size_t) s.block), right ((size_t) s.block);
        size_t pos = 0;

        for (auto _ : state)
        {
            if (pos + (size_t) s.block > source)
                pos = 0;
            std::copy_n (inL.begin() + (std::ptrdiff_t) pos, s.block, left.begin());
            std::copy_n (inR.begin() + (std::ptrdiff_t) pos, s.block, right.begin());
            process (left.data(), right.data(), s.block);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            pos += (size_t) s.block;
        }

        report (state, s);
    }

    void engine (benchmark::State& state)
    {
        const auto s = settingFrom (state);
        const auto p = paramsFor (s);
        auto e = std::make_unique<CombEngine>();
        e->prepare (s.rate);
        runBlocks (state, s, [&] (float* l, float* r, int n) { e->process (l, r, n, p); });
    }

    void straightforward (benchmark::State& state)
    {
        const auto s = settingFrom (state);
        const auto p = reference::fromCombParams (paramsFor (s));
        auto e = std::make_unique<reference::Engine>();
        e->prepare (s.rate);
        runBlocks (state, s, [&] (float* l, float* r, int n) { e->process (l, r, n, p); });
    }

    void processBlock (benchmark::State& state)
    {
        const auto s = settingFrom (state);
        VantrelVorlProcessor processor;
        auto set = [&] (const juce::String& id, float raw)
        {
            auto* prm = processor.apvts.getParameter (id);
            prm->setValueNotifyingHost (prm->convertTo0to1 (raw));
        };
        set (ParamIDs::chord, (float) s.chord);
        set (ParamIDs::lfoDepth, s.depth);
        set (ParamIDs::stereo, 90.0f);
        processor.prepareToPlay (s.rate, s.block);

        juce::AudioBuffer<float> buffer (2, s.block);
        juce::MidiBuffer midi;
        runBlocks (state, s,
                   [&] (float* l, float* r, int n)
                   {
                       buffer.copyFrom (0, 0, l, n);
                       buffer.copyFrom (1, 0, r, n);
                       processor.processBlock (buffer, midi);
                       std::copy_n (buffer.getReadPointer (0), n, l);
                   });
    }

    void allSettings (benchmark::internal::Benchmark* b)
    {
        for (int chord = 0; chord < 7; ++chord)
            for (int depth : { 0, 100 })
                for (int rate : { 44100, 48000, 96000 })
                    for (int block : { 64, 512 })
                        b->Args ({ chord, depth, rate, block });
        b->ArgNames ({ "chord", "depth", "rate", "block" });
    }
}

BENCHMARK (straightforward)->Apply (allSettings);
BENCHMARK (engine)->Apply (allSettings);
BENCHMARK (processBlock)->Apply (allSettings);

// The framework's GUI environment (message manager, fonts) lives for the whole run and goes
// before the program's static objects do.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
