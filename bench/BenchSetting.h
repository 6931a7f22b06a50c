#pragma once

#include "dsp/CombEngine.h"

// The setting every speed figure is measured with (the benchmark and the instruction counts):
// root A3, feedback 85 %, damping 30 %, a 0.4 Hz LFO with the right channel 90 degrees ahead,
// 60 % wet; the chord and the LFO depth (in percent) vary.
inline CombParams benchParams (int chord, float depthPercent)
{
    CombParams p;
    p.pitch = 57.0f;
    p.chord = chord;
    p.feedback = 0.85f;
    p.damping = 0.3f;
    p.lfoRate = 0.4f;
    p.lfoDepth = depthPercent * 0.01f;
    p.stereo = 0.25f;
    p.mix = 0.6f;
    p.outputDb = 0.0f;
    return p;
}
