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

constexpr Tone kSeq1[] = {{300, 3}, {250, 1}, {200, 3}, {300, 5}};
constexpr Tone kSeq2[] = {{50, 7}, {32000, 2}, {70, 4}, {110, 4}, {50, 8}};
constexpr Tone kSeq3[] = {{136, 10}};
constexpr Tone kSeq4[] = {{500, 4}, {32000, 1}, {400, 6}};
constexpr Tone kSeq5[] = {{680, 1}, {530, 1}, {680, 1}, {580, 1}};
constexpr Tone kSeq6[] = {{150, 6}};
constexpr Tone kSeq7[] = {{350, 6}};
constexpr Tone kSeq8[] = {{550, 6}};
constexpr Tone kSeq9[] = {{750, 6}};
constexpr Tone kSeq10[] = {{850, 6}};
constexpr Tone kSeq11[] = {{884, 1}, {702, 1}};

constexpr std::span<const Tone> kSequences[] = {kSeq1, kSeq2, kSeq3, kSeq4,  kSeq5, kSeq6,
                                                kSeq7, kSeq8, kSeq9, kSeq10, kSeq11};

// Tones below what the speaker's timer can make are skipped.
constexpr int kLowestFrequency = 19;

}  // namespace

int soundTicks(int sequence) {
    if (sequence < 1 || sequence > 11) return 0;
    int ticks = 0;
    for (const Tone& t : kSequences[sequence - 1]) {
        if (t.frequency >= kLowestFrequency) ticks += t.ticks;
    }
    return ticks;
}

void playSound(int sequence) {
    libraryErrorCode() = 0;
    if (sequence < 1 || sequence > 11) return;
    // The pause is heard with the screen that it answers.
    if (soundTicks(sequence) > 0) presentScreen(Frame::mustShow);
    for (const Tone& t : kSequences[sequence - 1]) {
        if (t.frequency < kLowestFrequency) continue;
        platform().clock->waitTicks(static_cast<std::uint32_t>(t.ticks));
    }
}

}  // namespace tolmir
