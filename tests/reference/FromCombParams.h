#pragma once

#include "dsp/CombEngine.h"
#include "reference/StraightComb.h"

namespace reference
{
    // The same per-block settings for the plain engine, field by field.
    inline Params fromCombParams (const CombParams& c)
    {
        Params r;
        r.pitch = c.pitch;
        r.chord = c.chord;
        r.feedback = c.feedback;
        r.damping = c.damping;
        r.lfoRate = c.lfoRate;
        r.lfoDepth = c.lfoDepth;
        r.stereo = c.stereo;
        r.mix = c.mix;
        r.outputDb = c.outputDb;
        return r;
    }
}
