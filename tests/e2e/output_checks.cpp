// SPDX-License-Identifier: GPL-3.0-or-later
#include "output_checks.h"

#include <gtest/gtest.h>

#include <set>

namespace tolmir::testing {
namespace {

// Byte offsets of the value groups that a rewrite may clear, with their lengths.
struct Group {
    std::size_t offset, length;
};
const std::vector<Group> individualGroups = {{11, 4}, {23, 4}, {35, 4}, {47, 4},
                                             {59, 3}, {64, 3}, {69, 3}};
const std::vector<Group> marriageGroups = {{6, 4}, {18, 3}};

bool isClearable(const std::string& bytes) {
    return bytes == std::string("\0\0\0\x02", 4) || bytes == std::string("\0\0\x02", 3);
}

void expectRecords(const char* file, const std::vector<std::string>& before,
                   const std::vector<std::string>& after, const std::vector<std::size_t>& fields,
                   const std::vector<Group>& groups, std::size_t mark, const TestDatabase& newDb,
                   const EditModel& model, std::vector<bool>* used) {
    ASSERT_EQ(before.size(), after.size()) << file;
    for (std::size_t r = 0; r < before.size(); ++r) {
        const std::string& old = before[r];
        const std::string& now = after[r];
        std::string place = std::string(file) + " record " + std::to_string(r + 1);
        if (isMarkedD(old, mark)) {
            EXPECT_EQ(old, now) << place << " is marked D and must not change";
            continue;
        }
        std::vector<bool> isField(old.size(), false);
        for (std::size_t f : fields) isField[f] = isField[f + 1] = true;
        for (const Group& g : groups) {
            std::string oldGroup = old.substr(g.offset, g.length);
            std::string newGroup = now.substr(g.offset, g.length);
            std::string expected = isClearable(oldGroup) ? std::string(g.length, '\0') : oldGroup;
            EXPECT_EQ(newGroup, expected) << place << " value group at byte " << g.offset + 1;
            for (std::size_t i = 0; i < g.length; ++i) isField[g.offset + i] = true;
        }
        for (std::size_t i = 0; i < old.size(); ++i) {
            if (isField[i]) continue;
            EXPECT_EQ(old[i], now[i]) << place << " byte " << i + 1;
        }
        for (std::size_t f : fields) {
            std::uint16_t was = fieldAt(old, f);
            std::uint16_t is = fieldAt(now, f);
            std::string want = was < model.expected.size() ? model.expected[was] : "";
            std::string field = place + " field at byte " + std::to_string(f + 1);
            if (want.empty()) {
                EXPECT_EQ(is, 0) << field << " named " << was << ", which is gone";
                continue;
            }
            if (is == 0 || is >= newDb.names.size()) {
                ADD_FAILURE() << field << " lost its name " << want << " (now " << is << ")";
                continue;
            }
            EXPECT_EQ(folded(newDb.names[is]), want) << field << " named old " << was;
            (*used)[is] = true;
        }
    }
}

}  // namespace

void expectSoundTree(const TestDatabase& db) {
    std::size_t n = db.names.size() - 1;
    ASSERT_GE(n, 1u) << "the new name file holds no names";
    EXPECT_EQ(folded(db.names[1]), "NAME") << "name 1 must be the root name";
    std::string error;
    std::vector<std::uint16_t> order = inOrderWalk(db, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(order.size(), n) << "the walk from name 1 does not reach every name";
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LE(sortKey(db.names[order[i - 1]]), sortKey(db.names[order[i]]))
            << "names " << order[i - 1] << " and " << order[i] << " out of order";
}

void expectRecordsFollowModel(const TestDatabase& before, const TestDatabase& after,
                              const EditModel& model) {
    ASSERT_TRUE(model.error.empty()) << model.error;
    EXPECT_EQ(before.individualHeader, after.individualHeader);
    EXPECT_EQ(before.marriageHeader, after.marriageHeader);
    std::vector<bool> used(after.names.size(), false);
    expectRecords("INDIV2.DAT", before.individuals, after.individuals, individualFieldOffsets(),
                  individualGroups, individualMark, after, model, &used);
    expectRecords("MARR2.DAT", before.marriages, after.marriages, marriageFieldOffsets(),
                  marriageGroups, marriageMark, after, model, &used);
    for (std::size_t i = 2; i < used.size(); ++i)
        EXPECT_TRUE(used[i]) << "new name " << i << " (" << after.names[i]
                             << ") is kept but no record uses it";
}

}  // namespace tolmir::testing
