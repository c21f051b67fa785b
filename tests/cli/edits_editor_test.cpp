// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/edits_editor.h"

#include <gtest/gtest.h>

#include "db/data_directory.h"
#include "support/array_store.h"
#include "support/memory_emulation.h"
#include "testing/store_test.h"
#include "testing/temp_dir.h"

namespace tolmir::cli {
namespace {

struct Shown : RunView {
    std::vector<std::string> messages;
    void announcePhase(const std::string&) override {}
    void startProgress() override {}
    void showProgress(std::int32_t, std::int32_t) override {}
    void showMessage(const std::vector<std::string>& lines) override {
        messages.insert(messages.end(), lines.begin(), lines.end());
    }
    void reportFailure(const Status&) override {}
};

// The list as the editor shows it: positions 1 to 6 with their counts.
class EditsEditorTest : public testing::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        const char* names[] = {"Adams", "Baker", "Name", "SMITH", "Smith", "Zorn"};
        const std::int32_t counts[] = {5, 0, 0, 4, 2, 3};
        std::vector<std::string> failure;
        ASSERT_TRUE(NameTable::create(cb, 6, &table, &failure));
        for (std::int32_t i = 1; i <= 6; ++i) {
            NameEntry e;
            e.name = paddedName(names[i - 1]);
            e.usageCount = counts[i - 1];
            e.oldNumber = i;
            table.put(i, e);
        }
        ASSERT_TRUE(openChangeList(data, &changes));
    }
    void TearDown() override {
        EXPECT_TRUE(changes.close());
        StoreTest::TearDown();
    }

    Status apply(const std::string& text) {
        std::vector<EditAction> actions;
        Status s = parseEdits(text, "E", TextEncoding::cp437, &actions);
        if (!s) return s;
        ListContext list{table, cb, changes, changeCount, data};
        return applyEditActions(list, actions, "E", TextEncoding::cp437, view);
    }
    std::string nameAt(std::int32_t position) {
        NameEntry e;
        table.get(position, &e);
        return trimmedName(e);
    }

    testing::TempDir dir;
    DataDirectory data{systemFileSystem(), dir.path()};
    ControlBlock cb;
    NameTable table;
    ChangeList changes;
    std::int32_t changeCount = 0;
    Shown view;
};

TEST_F(EditsEditorTest, LaterLinesFindNamesAsEarlierLinesLeftThem) {
    // Given: Adams respelled in place to Adamson, which no entry held.
    ASSERT_TRUE(apply("edit\tadams\tAdamson\ndelete\tADAMSON\n"));
    EXPECT_EQ(nameAt(1), "Adamson");
    EXPECT_EQ(changeCount, 1);

    Status s = apply("delete\tAdams\n");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.message(), "E line 1: delete Adams: no name in the list equals \"Adams\"");
}

TEST_F(EditsEditorTest, ANameRespelledTwiceIsFoundUnderItsLastSpelling) {
    ASSERT_TRUE(
        apply("edit\tZorn\tZander\nedit\tzander\tZorn Jr\nedit\tZORN JR\tZorn\n"
              "delete\tzorn\n"));
    EXPECT_EQ(nameAt(6), "Zorn");
    EXPECT_EQ(changeCount, 1);
    EXPECT_FALSE(apply("delete\tZander\n"));
}

TEST_F(EditsEditorTest, TheFirstOfEqualNamesIsTheOneActedOn) {
    // Position 4 (SMITH) is taken both times, so the second deletion is refused although
    // position 5 (Smith) is still untouched.
    Status s = apply("delete\tsmith\ndelete\tSmith\n");
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("E line 2: delete Smith: This name is already slated"),
              std::string::npos)
        << s.message();
    EXPECT_EQ(changeCount, 1);
}

TEST_F(EditsEditorTest, ZeroCountReminderIsShownAndTheActionsGoOn) {
    ASSERT_TRUE(apply("delete\tBaker\nedit\tZorn\tAdams\n"));
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].rfind("E line 1: delete Baker: Reminder", 0), 0u);
    EXPECT_EQ(changeCount, 1);  // only the replacement of Zorn is a change record
}

TEST_F(EditsEditorTest, ReplacementByAnUnusedNameSaysWhy) {
    Status s = apply("edit\tZorn\tbaker\n");
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("(Baker is used by no record)"), std::string::npos) << s.message();
    EXPECT_EQ(changeCount, 0);
}

TEST_F(EditsEditorTest, PositionsNameItemsSpelledAlikeThatNamesCannotTellApart) {
    // Given: SMITH (4) and Smith (5), spelled alike; typing "Smith" on 5 would only
    // respell it. By position, 5 is replaced by 4 and Adams deleted by its position.
    ASSERT_TRUE(apply("edit\t#5\t#4\ndelete\t#1\n"));
    EXPECT_EQ(changeCount, 2);
    ChangeRecord change;
    ASSERT_TRUE(changes.readChange(1, &change));
    const auto [subject, replacement] = change;
    EXPECT_EQ(subject, 5);
    EXPECT_EQ(replacement, 4);
    EXPECT_EQ(nameAt(5), "Smith");  // not respelled
    // A "#" with other characters than digits is a name like any other.
    Status s = apply("delete\t#5a\n");
    EXPECT_NE(s.message().find("no name in the list equals \"#5a\""), std::string::npos)
        << s.message();
}

TEST_F(EditsEditorTest, PositionsGetEveryRefusalOfTheEditorsReplacement) {
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"edit\t#5\t#5", "(that is the name itself)"},
        {"edit\t#5\t#2", "(Baker is used by no record)"},
        {"edit\t#7\t#4", "the list has no position 7 (it holds 1 to 6)"},
        {"edit\tZorn\t#0", "the list has no position 0 (it holds 1 to 6)"},
        {"delete\t#99999999999", "the list has no position 99999999999"},
        {"edit\t#3\t#4", "NAME is a special case"},
    };
    for (const Case& c : cases) {
        Status s = apply(std::string(c.line) + "\n");
        ASSERT_FALSE(s) << c.line;
        EXPECT_NE(s.message().find(c.says), std::string::npos) << s.message();
        EXPECT_EQ(s.message().rfind("E line 1: ", 0), 0u) << s.message();
    }
    // A slated target: 6 replaced by 1 first, then 5 by 6.
    Status s = apply("edit\t#6\t#1\nedit\t#5\t#6\n");
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("E line 2: edit #5 to #6: The replacement name is marked"),
              std::string::npos)
        << s.message();
    EXPECT_NE(s.message().find("(Zorn is slated)"), std::string::npos) << s.message();
}

}  // namespace
}  // namespace tolmir::cli
