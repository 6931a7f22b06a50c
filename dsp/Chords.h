#pragma once

#include <array>
#include <cmath>
#include <cstdint>

// The chord tables and the pitch rule are shared by the audio engine and the teeth display, so
// they live in this header alone and need nothing beyond the standard library.

inline constexpr int32_t numChords = 7;
inline constexpr int32_t maxCombsPerChord = 4;

// Rows follow the order of the "chord" parameter's choices: UNISONO, QUINTA, MAYOR, MENOR, SUS4,
// SEPTIMA, OCTAVAS.
inline constexpr std::array<int32_t, numChords> chordCombCounts { 1, 2, 3, 3, 3, 4, 3 };

// Semitone offsets above the root, one per comb slot. Cells beyond a chord's comb count are
// never read; they are 0 so that a careless reader still lands on the root.
inline constexpr std::array<std::array<int32_t, maxCombsPerChord>, numChords> chordIntervals { {
    { 0, 0, 0, 0 },
    { 0, 7, 0, 0 },
    { 0, 4, 7, 0 },
    { 0, 3, 7, 0 },
    { 0, 5, 7, 0 },
    { 0, 4, 7, 10 },
    { 0, 12, 24, 0 },
} };

// Callers hand in whatever the host or the UI gave them, so every lookup limits its indices
// rather than trusting them.
constexpr int32_t clampChordIndex (int32_t chord) noexcept { return chord < 0 ? 0 : (chord > numChords - 1 ? numChords - 1 : chord); }

constexpr int32_t clampSlotIndex (int32_t slot) noexcept
{
    return slot < 0 ? 0 : (slot > maxCombsPerChord - 1 ? maxCombsPerChord - 1 : slot);
}

constexpr int32_t getChordCombCount (int32_t chord) noexcept { return chordCombCounts[(std::size_t) clampChordIndex (chord)]; }

constexpr int32_t getChordInterval (int32_t chord, int32_t slot) noexcept
{
    return chordIntervals[(std::size_t) clampChordIndex (chord)][(std::size_t) clampSlotIndex (slot)];
}

// Equal temperament around A4 = 440 Hz; the note may be fractional (fine tune, LFO).
inline double noteToFrequency (double midiNote) noexcept { return 440.0 * std::pow (2.0, (midiNote - 69.0) / 12.0); }
