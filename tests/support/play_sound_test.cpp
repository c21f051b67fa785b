// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/play_sound.h"

#include <gtest/gtest.h>

#include "testing/scripted_console.h"

namespace tolmir {
namespace {

struct SoundCase {
    int sequence;
    std::uint64_t ticks;
};

class PlaySoundTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(PlaySoundTest, PausesForTheSequencesLength) {
    testing::ScriptedConsole console;
    playSound(GetParam().sequence);
    EXPECT_EQ(console.clock.ticksWaited(), GetParam().ticks);
    EXPECT_EQ(console.backend.bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sequences, PlaySoundTest,
                         ::testing::Values(SoundCase{1, 12}, SoundCase{2, 25}, SoundCase{3, 10},
                                           SoundCase{11, 2}, SoundCase{0, 0}, SoundCase{12, 0}));

}  // namespace
}  // namespace tolmir
