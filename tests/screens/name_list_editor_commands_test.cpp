// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/name_list_editor_commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doubles/screen_dump.h"
#include "list_screen_fixture.h"

namespace tolmir {
namespace {

using testing::ListScreenTest;
using testing::NameRow;
using Records = std::vector<std::pair<std::int32_t, std::int32_t>>;

struct Placed {
    int row;
    int column;
    std::string text;
};

const std::vector<Placed> rootLines = {{21, 25, "Sorry"},
                                       {22, 25, "NAME is a special case in the PAF database."},
                                       {23, 25, "Therefore, you can not change it in anyway."},
                                       {24, 45, "Hit any key to continue."}};
const std::vector<Placed> slatedLines = {
    {21, 25, "Sorry"},
    {22, 25, "This name is already slated for replacement or editing."},
    {23, 25, "Therefore, you can not delete it."},
    {24, 45, "Hit any key to continue."}};
const std::vector<Placed> reminderLines = {
    {21, 25, "Reminder"},
    {22, 25, "Any name with a zero (0) count will be deleted"},
    {23, 25, "from NAME2.DAT without any action on your part."},
    {24, 45, "Hit any key to continue."}};
const std::vector<Placed> replacementRefusedLines = {
    {21, 25, "Sorry"},
    {22, 25, "The replacement name is marked for replacement or"},
    {23, 25, "deletion.  You can't do this because it causes errors."},
    {24, 45, "Hit any key to continue."}};

// The table every case starts from, in alphabetical order.
const std::vector<NameRow> names = {
    {"Jones", 0},        // 1: never used
    {"NAME", 3},         // 2: the root name
    {"Smith", 5},        // 3
    {"Smyth", 2},        // 4
    {"Taylor", -4, -1},  // 5: already slated
    {"Young", 7},        // 6
};

struct CommandCase {
    const char* name;
    bool edit;  // else Delete
    std::int32_t position;
    std::optional<std::string> typed;  // what the line editor gets, Enter follows
    std::vector<Placed> shown;         // the message area while the key prompt waits
    PickReaction reaction;
    Records written;
    std::int32_t count;  // the item's count afterwards
    std::int16_t mark;   // the item's editMark afterwards
    std::string nameAfter;
    std::string dictionary;  // TOLMIR.DCT afterwards
};

class NameListCommands : public ListScreenTest,
                         public ::testing::WithParamInterface<CommandCase> {};

TEST_P(NameListCommands, ShowTheirMessagesAndChangeWhatTheySay) {
    const CommandCase& c = GetParam();
    makeTable(names);
    if (c.typed) console.backend.add({text(*c.typed), key(scan::enter, 13)});
    if (!c.shown.empty()) console.backend.add({waitTicks(1), text("x")});

    ListContext list = context();
    PickReaction reaction = PickReaction::none;
    const Status s = c.edit ? editCommand(list, c.position, &reaction)
                            : deleteCommand(list, c.position, &reaction);
    ASSERT_TRUE(s) << s.message();

    EXPECT_EQ(console.backend.pending(), 0u);
    const ScreenBuffer& prompt = console.backend.lastShown();
    for (const Placed& p : c.shown) {
        EXPECT_EQ(cellText(prompt, p.row, p.column, static_cast<int>(p.text.size())), p.text)
            << "row " << p.row;
        EXPECT_EQ(prompt.at(p.row, p.column).attr, 0x07);
    }
    for (int row = 21; row <= 24; ++row) EXPECT_EQ(console.row(row), "") << "row " << row;
    EXPECT_EQ(reaction, c.reaction);
    EXPECT_EQ(records(), c.written);
    const NameEntry after = entry(c.position);
    EXPECT_EQ(after.usageCount, c.count);
    EXPECT_EQ(after.editMark, c.mark);
    EXPECT_EQ(trimmedName(after), c.nameAfter);
    EXPECT_EQ(dir.read("TOLMIR.DCT"), c.dictionary);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, NameListCommands,
    ::testing::Values(
        CommandCase{"DeleteRecordsAndSlates",
                    false,
                    6,
                    {},
                    {},
                    PickReaction::redrawMarked,
                    {{6, 0}},
                    -7,
                    -1,
                    "Young",
                    ""},
        CommandCase{"DeleteZeroCountReminds",
                    false,
                    1,
                    {},
                    reminderLines,
                    PickReaction::none,
                    {},
                    0,
                    -1,
                    "Jones",
                    ""},
        CommandCase{"DeleteSlatedRefused",
                    false,
                    5,
                    {},
                    slatedLines,
                    PickReaction::none,
                    {},
                    -4,
                    -1,
                    "Taylor",
                    ""},
        CommandCase{
            "DeleteRootRefused", false, 2, {}, rootLines, PickReaction::none, {}, 3, 0, "NAME", ""},
        CommandCase{
            "EditRootRefused", true, 2, {}, rootLines, PickReaction::none, {}, 3, 0, "NAME", ""},
        CommandCase{"EditSlatedSignals",
                    true,
                    5,
                    {},
                    {},
                    PickReaction::errorSignal,
                    {},
                    -4,
                    -1,
                    "Taylor",
                    ""},
        CommandCase{
            "EditEmptyChangesNothing", true, 3, "", {}, PickReaction::none, {}, 5, 0, "Smith", ""},
        CommandCase{"EditCaseOnlyLearnsTheSpelling",
                    true,
                    3,
                    "SMITH",
                    {},
                    PickReaction::none,
                    {},
                    5,
                    0,
                    "SMITH",
                    "SMITH\r\n"},
        CommandCase{"EditToANewNameRespells",
                    true,
                    3,
                    "Smithe",
                    {},
                    PickReaction::none,
                    {},
                    5,
                    1,
                    "Smithe",
                    ""},
        CommandCase{"EditToAnExistingNameRecordsTheReplacement",
                    true,
                    4,
                    "smith",
                    {},
                    PickReaction::redrawMarked,
                    {{4, 3}},
                    -2,
                    -1,
                    "Smyth",
                    ""},
        CommandCase{"EditToAZeroCountNameRefused",
                    true,
                    4,
                    "JONES",
                    replacementRefusedLines,
                    PickReaction::none,
                    {},
                    2,
                    0,
                    "Smyth",
                    ""},
        CommandCase{"EditToASlatedNameRefused",
                    true,
                    4,
                    "Taylor",
                    replacementRefusedLines,
                    PickReaction::none,
                    {},
                    2,
                    0,
                    "Smyth",
                    ""}),
    [](const ::testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });

TEST_F(ListScreenTest, EditShowsTheOldNameItsCountAndTheField) {
    makeTable({{"Smith", 123456}});
    // Given: the fields are on screen while the line editor waits for the first key.
    console.backend.add({waitTicks(1), text("Smyth"), key(scan::enter, 13)});
    ListContext list = context();
    PickReaction reaction = PickReaction::none;
    ASSERT_TRUE(editCommand(list, 1, &reaction));

    const ScreenBuffer& shown = console.backend.lastShown();
    EXPECT_EQ(dumpRow(shown, 21), std::string(34, ' ') + "Old Name: Smith");
    EXPECT_EQ(cellText(shown, 21, 45, 16), "Smith           ");
    EXPECT_EQ(dumpRow(shown, 22), std::string(34, ' ') + "Number: 123456");
    EXPECT_EQ(dumpRow(shown, 24), std::string(34, ' ') + "New Name:");
    EXPECT_EQ(shown.cursor.row, 24);
    EXPECT_EQ(shown.cursor.column, 45);
    EXPECT_TRUE(shown.cursor.visible);
    EXPECT_EQ(trimmedName(entry(1)), "Smyth");
}

TEST_F(ListScreenTest, EditRightAlignsASmallCountInSixColumns) {
    makeTable({{"Smith", -5}});
    console.backend.add({waitTicks(1), key(scan::enter, 13)});
    ListContext list = context();
    PickReaction reaction = PickReaction::none;
    ASSERT_TRUE(editCommand(list, 1, &reaction));
    EXPECT_EQ(cellText(console.backend.lastShown(), 22, 35, 14), "Number:     -5");
}

}  // namespace
}  // namespace tolmir
