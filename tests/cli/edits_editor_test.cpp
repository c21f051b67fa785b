#include "cli/edits_editor.h"

#include <gtest/gtest.h>

#include "db/data_directory.h"
#include "support/array_store.h"
#include "support/memory_emulation.h"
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
class EditsEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetMemoryEmulation();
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
        changes.close();
        releaseAllArrays();
        resetMemoryEmulation();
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

}  // namespace
}  // namespace tolmir::cli
