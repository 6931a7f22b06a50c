#pragma once

#include "dsp/CombEngine.h"
#include "plugin/WholeNumber.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <string_view>

// The ten parameters as plain data, in host order: the processor builds its parameters from this
// table, and programs that host the built bundle read it too, since a VST 3 host sees numeric IDs
// and normalised values only. No framework code, so a host needs nothing of the plug-in's own.
namespace ParameterSpec
{
    enum class Kind
    {
        number, // a float with a unit
        note,   // a whole MIDI note, shown as its name
        choice  // an index into chordNames
    };

    struct Parameter
    {
        std::string_view id; // also the `id` attribute of the saved state, so it never changes
        std::string_view name;
        Kind kind;
        float start, end, interval, skew; // the normalisable range
        float defaultValue;
        std::string_view unit;
    };

    // The chord parameter's choices, in the order of the rows of dsp/Chords.h.
    inline constexpr const char* chordNames[numChords] { "UNISONO", "QUINTA", "MAYOR", "MENOR", "SUS4", "SEPTIMA", "OCTAVAS" };

    // Positions in host order.
    enum Index : std::size_t
    {
        note,
        fine,
        chord,
        feedback,
        damping,
        lfoRate,
        lfoDepth,
        stereo,
        mix,
        output,
        count
    };

    inline constexpr Parameter parameters[count] {
        { "note", "Note", Kind::note, 24.0f, 96.0f, 1.0f, 1.0f, 57.0f, "" },
        { "fine", "Fine", Kind::number, -50.0f, 50.0f, 1.0f, 1.0f, 0.0f, "ct" },
        { "chord", "Chord", Kind::choice, 0.0f, (float) (numChords - 1), 1.0f, 1.0f, 0.0f, "" },
        { "feedback", "Feedback", Kind::number, -99.0f, 99.0f, 1.0f, 1.0f, 85.0f, "%" },
        { "damping", "Damping", Kind::number, 0.0f, 100.0f, 1.0f, 1.0f, 30.0f, "%" },
        { "lfoRate", "LFO Rate", Kind::number, 0.02f, 10.0f, 0.01f, 0.35f, 0.4f, "Hz" },
        { "lfoDepth", "LFO Depth", Kind::number, 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%" },
        { "stereo", "Stereo", Kind::number, 0.0f, 180.0f, 1.0f, 1.0f, 90.0f, "deg" },
        { "mix", "Mix", Kind::number, 0.0f, 100.0f, 1.0f, 1.0f, 60.0f, "%" },
        { "output", "Output", Kind::number, -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB" },
    };

    static_assert (parameters[note].id == "note" && parameters[fine].id == "fine" && parameters[chord].id == "chord");
    static_assert (parameters[feedback].id == "feedback" && parameters[damping].id == "damping" && parameters[lfoRate].id == "lfoRate");
    static_assert (parameters[lfoDepth].id == "lfoDepth" && parameters[stereo].id == "stereo" && parameters[mix].id == "mix");
    static_assert (parameters[output].id == "output");

    // The parameter with this ID, or nullptr.
    constexpr const Parameter* find (std::string_view id) noexcept
    {
        for (const auto& p : parameters)
            if (p.id == id)
                return &p;
        return nullptr;
    }

    // A note as a person types it or the note parameter shows it: a name, its letter in either case
    // with an optional sharp ('#', U+266F) or flat ('b', 'B', U+266D) and an octave in which middle
    // C is C4 ("A3", "c#4", "Db2", "B#3" is 60, "C-1" is 0); or a number ("57", "+57", "57.4" rounds
    // to 57). Spaces around it are ignored. The result is not limited to the parameter's range;
    // anything else is nothing. The note parameter and vorl both read notes here.
    constexpr std::optional<int> parseNote (std::string_view text) noexcept
    {
        auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };

        while (! text.empty() && isSpace (text.front()))
            text.remove_prefix (1);
        while (! text.empty() && isSpace (text.back()))
            text.remove_suffix (1);

        if (text.empty())
            return {};

        if (const auto first = text.front(); isDigit (first) || first == '+' || first == '-')
        {
            const auto negative = first == '-';
            if (first == '+' || first == '-')
                text.remove_prefix (1);

            const auto point = text.find ('.');
            const auto whole = parseWholeNumber (text.substr (0, point));
            if (! whole)
                return {};

            auto n = *whole;
            if (point != std::string_view::npos)
            {
                // Rounded to the nearest note, halves away from zero.
                const auto fraction = text.substr (point + 1);
                if (! fraction.empty() && ! parseWholeNumber (fraction))
                    return {};
                if (! fraction.empty() && fraction.front() >= '5')
                    ++n;
            }
            return negative ? -n : n;
        }

        constexpr std::string_view letters = "C D EF G A B"; // the pitch class is the position
        const auto letter = (char) (text.front() >= 'a' && text.front() <= 'z' ? text.front() - 'a' + 'A' : text.front());
        const auto pitch = letter == ' ' ? std::string_view::npos : letters.find (letter);
        if (pitch == std::string_view::npos)
            return {};
        text.remove_prefix (1);

        auto note = (int) pitch;
        constexpr std::string_view sharpSign = "\xe2\x99\xaf", flatSign = "\xe2\x99\xad";
        // The accidental, when there is one: how far it moves the note, and how many bytes it takes.
        auto accidental = [&]() -> std::pair<int, std::size_t>
        {
            if (! text.empty() && text.front() == '#')
                return { 1, 1 };
            if (! text.empty() && (text.front() == 'b' || text.front() == 'B'))
                return { -1, 1 };
            if (text.substr (0, sharpSign.size()) == sharpSign)
                return { 1, sharpSign.size() };
            if (text.substr (0, flatSign.size()) == flatSign)
                return { -1, flatSign.size() };
            return { 0, 0 };
        }();
        note += accidental.first;
        text.remove_prefix (accidental.second);

        const auto negativeOctave = ! text.empty() && text.front() == '-';
        if (negativeOctave)
            text.remove_prefix (1);

        const auto octave = parseWholeNumber (text);
        if (! octave || *octave > 1000)
            return {};

        return ((negativeOctave ? -*octave : *octave) + 1) * 12 + note;
    }

    static_assert (parseNote ("A3") == 57 && parseNote ("c#4") == 61 && parseNote ("Db2") == 37 && parseNote ("B#3") == 60);
    static_assert (parseNote ("57") == 57 && parseNote (" 57.5 ") == 58 && ! parseNote ("H2") && ! parseNote ("C#") && ! parseNote ("1e3"));

    // The parameters' values in their own units (note, cents, percent, Hz, degrees, dB), by Index.
    using Values = std::array<float, count>;

    // The engine's units: the note plus cents as a fractional note, percent as fractions, degrees
    // as a fraction of a cycle. The processor, the teeth display and the tests all convert here.
    inline CombParams toCombParams (const Values& v) noexcept
    {
        CombParams p;
        p.pitch = v[note] + v[fine] * 0.01f;
        p.chord = (std::int32_t) v[chord];
        p.feedback = v[feedback] * 0.01f;
        p.damping = v[damping] * 0.01f;
        p.lfoRate = v[lfoRate];
        p.lfoDepth = v[lfoDepth] * 0.01f;
        p.stereo = v[stereo] / 360.0f;
        p.mix = v[mix] * 0.01f;
        p.outputDb = v[output];
        return p;
    }

    // The longest the effect's output can stay above -60 dBFS after its input stops, in seconds:
    // the engine's ringing time at the lowest root the note and fine ranges reach, the LFO's
    // largest depth, the largest feedback magnitude, mix and output gain (the damping at its least,
    // which the engine's bound assumes anyway), for input within full scale.
    inline double longestRingSeconds() noexcept
    {
        auto largest = [] (Index i) { return std::max (std::abs (parameters[i].start), std::abs (parameters[i].end)); };
        Values v {};
        v[note] = parameters[note].start;
        v[fine] = parameters[fine].start;
        v[lfoDepth] = largest (lfoDepth);
        v[feedback] = largest (feedback);
        v[mix] = largest (mix);
        v[output] = parameters[output].end;
        return CombEngine::ringSeconds (toCombParams (v));
    }
}
