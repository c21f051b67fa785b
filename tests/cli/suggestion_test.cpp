// SPDX-License-Identifier: GPL-3.0-or-later
// The EDITS file of --similar --suggest applied whole through the editor: every merge line
// merges, whatever the list order of names spelled alike and whatever the rules fold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/edits_editor.h"
#include "cli/similar_command.h"
#include "db/data_directory.h"
#include "testing/store_test.h"
#include "testing/temp_dir.h"

namespace tolmir::cli {
namespace {

struct Quiet : RunView {
    void announcePhase(const std::string&) override {}
    void startProgress() override {}
    void showProgress(std::int32_t, std::int32_t) override {}
    void showMessage(const std::vector<std::string>&) override {}
    void reportFailure(const Status&) override {}
};

struct Listed {
    const char* name;
    std::int32_t count;
};

class SuggestionTest : public testing::StoreTest {
  protected:
    void list(const std::vector<Listed>& names) {
        std::vector<std::string> failure;
        ASSERT_TRUE(
            NameTable::create(cb, static_cast<std::int32_t>(names.size()), &table, &failure));
        for (std::size_t i = 0; i < names.size(); ++i) {
            NameEntry e;
            e.name = paddedName(names[i].name);
            e.usageCount = names[i].count;
            e.oldNumber = static_cast<std::int32_t>(i + 1);
            table.put(static_cast<std::int32_t>(i + 1), e);
        }
        ASSERT_TRUE(openChangeList(data, &changes));
    }
    void TearDown() override {
        EXPECT_TRUE(changes.close());
        StoreTest::TearDown();
    }

    // The suggestion with every merge line uncommented.
    std::string agreed(CaseLetters letters) {
        std::string text = suggestionText(table, similarGroups(table, kind, {}, letters), kind,
                                          TextEncoding::cp437, letters);
        for (std::size_t at; (at = text.find("# edit\t")) != std::string::npos;) text.erase(at, 2);
        return text;
    }

    // Applies `text` and answers each (variant, target) pair of the change list.
    std::vector<std::pair<std::int32_t, std::int32_t>> applied(const std::string& text,
                                                               CaseLetters letters) {
        std::vector<EditAction> actions;
        EXPECT_TRUE(parseEdits(text, "S", TextEncoding::cp437, &actions));
        ListContext context{table, cb, changes, changeCount, data, letters};
        Status s = applyEditActions(context, actions, "S", TextEncoding::cp437, view);
        EXPECT_TRUE(s) << s.message() << "\n" << text;
        std::vector<std::pair<std::int32_t, std::int32_t>> merges;
        for (std::int32_t i = 1; i <= changeCount; ++i) {
            ChangeRecord change;
            EXPECT_TRUE(changes.readChange(i, &change));
            merges.emplace_back(change.subject, change.replacement);
        }
        return merges;
    }

    phonetic::CodeKind kind = phonetic::CodeKind::daitchMokotoff;
    testing::TempDir dir;
    DataDirectory data{systemFileSystem(), dir.path()};
    ControlBlock cb;
    NameTable table;
    ChangeList changes;
    std::int32_t changeCount = 0;
    Quiet view;
};

using Merges = std::vector<std::pair<std::int32_t, std::int32_t>>;

TEST_F(SuggestionTest, AMergeIntoANameSpelledAlikeThatComesFirstMerges) {
    // Smith, the most used, comes before SMITH: "edit #2 Smith" would only respell #2.
    list({{"Smith", 9}, {"SMITH", 2}, {"Smyth", 2}, {"Zorn", 1}});
    const std::string text = agreed(CaseLetters::plain);
    EXPECT_NE(text.find("edit\t#2\t#1\n"), std::string::npos) << text;
    EXPECT_EQ(applied(text, CaseLetters::plain), (Merges{{2, 1}, {3, 1}}));
}

TEST_F(SuggestionTest, WithTheAccentsRuleAccentedCapitalsAreSpelledAlike) {
    // \x94 and \x99: the small and the capital o with two dots of code page 437.
    list({{"Ozdemir", 1}, {"\x99zdemir", 5}, {"\x94zdemir", 2}});
    EXPECT_EQ(applied(agreed(CaseLetters::withAccents), CaseLetters::withAccents),
              (Merges{{3, 2}, {1, 2}}));
}

TEST_F(SuggestionTest, EachVariantGoesIntoTheNameMostLikeItAndUnlikeNamesAreLeftToJudge) {
    // Moore and Murray share 690000; Moor is a spelling of Moore, Murray another surname.
    list({{"Moor", 2}, {"Moore", 9}, {"Murray", 4}});
    const std::string text = agreed(CaseLetters::plain);
    EXPECT_NE(text.find("# also similar: Murray 4"), std::string::npos) << text;
    EXPECT_EQ(applied(text, CaseLetters::plain), (Merges{{1, 2}}));
}

}  // namespace
}  // namespace tolmir::cli
