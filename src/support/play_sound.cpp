// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/play_sound.h"

#include <span>

#include "console/frames.h"
#include "console/platform.h"
#include "support/library_error.h"

namespace tolmir {

namespace {

struct Tone {
    int frequency;  // hertz
    int ticks;
};

constexpr Tone seq1[] = {{300, 3}, {250, 1}, {200, 3}, {300, 5}};
constexpr Tone seq2[] = {{50, 7}, {32000, 2}, {70, 4}, {110, 4}, {50, 8}};
constexpr Tone seq3[] = {{136, 10}};
constexpr Tone seq4[] = {{500, 4}, {32000, 1}, {400, 6}};
constexpr Tone seq5[] = {{680, 1}, {530, 1}, {680, 1}, {580, 1}};
constexpr Tone seq6[] = {{150, 6}};
constexpr Tone seq7[] = {{350, 6}};
constexpr Tone seq8[] = {{550, 6}};
constexpr Tone seq9[] = {{750, 6}};
constexpr Tone seq10[] = {{850, 6}};
constexpr Tone seq11[] = {{884, 1}, {702, 1}};

constexpr std::span<const Tone> toneSequences[] = {seq1, seq2, seq3, seq4,  seq5, seq6,
                                                   seq7, seq8, seq9, seq10, seq11};

// Tones below what the speaker's timer can make are skipped.
constexpr int lowestFrequency = 19;

}  // namespace

int soundTicks(int sequence) {
    if (sequence < 1 || sequence > 11) return 0;
    int ticks = 0;
    for (const Tone& t : toneSequences[sequence - 1]) {
        if (t.frequency >= lowestFrequency) ticks += t.ticks;
    }
    return ticks;
}

void playSound(int sequence) {
    libraryErrorCode() = 0;
    if (sequence < 1 || sequence > 11) return;
    // The pause is heard with the screen that it answers.
    if (soundTicks(sequence) > 0) presentScreen(Frame::mustShow);
    for (const Tone& t : toneSequences[sequence - 1]) {
        if (t.frequency < lowestFrequency) continue;
        platform().clock->waitTicks(static_cast<std::uint32_t>(t.ticks));
    }
}

}  // namespace tolmir
