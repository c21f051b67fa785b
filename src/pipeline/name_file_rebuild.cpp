#include "pipeline/name_file_rebuild.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/name_file_writer.h"
#include "db/name_order.h"

namespace tolmir {
namespace {

NameKey foldedName(const NameEntry& entry) {
    return nameKey(entry.name.data(), entry.name.size());
}

// A place of the table during the final sort: the rank of the name there in the high
// half, the entry it came from in the low half. Comparing the high halves compares names.
using Placed = std::uint64_t;
constexpr Placed lowHalf = 0xFFFFFFFF;

// One pass's work on one chain, the places first, first + gap, ... up to n: the gapped
// sort's own insertions while they stay cheap (earlier passes leave a chain nearly in
// order), else a sort of rank and place together, which orders equal ranks by place, as
// the insertions would. Insertion swaps only neighbours of which the first is strictly
// greater, which keeps equal names in their order, so the sort may take over from
// wherever the insertions stopped.
void sortChain(std::vector<Placed>& at, std::size_t first, std::size_t gap,
               std::vector<Placed>& entries, std::vector<Placed>& keys) {
    const std::size_t n = at.size() - 1;
    std::size_t budget = 2 * ((n - first) / gap + 1) + 16;
    for (std::size_t i = first + gap; i <= n; i += gap) {
        for (std::size_t j = i; j > first && (at[j - gap] >> 32) > (at[j] >> 32); j -= gap) {
            std::swap(at[j - gap], at[j]);
            if (--budget > 0) continue;
            entries.clear();
            keys.clear();
            for (std::size_t p = first; p <= n; p += gap) {
                keys.push_back((at[p] & ~lowHalf) | entries.size());
                entries.push_back(at[p]);
            }
            std::sort(keys.begin(), keys.end());
            std::size_t k = 0;
            for (std::size_t p = first; p <= n; p += gap) at[p] = entries[keys[k++] & lowHalf];
            return;
        }
    }
}

// Gives entries 1 to n their names' ranks in the sort order, equal names the same rank;
// true when no two names are equal.
bool rankNames(const NameTable& table, std::int32_t n, std::vector<std::int32_t>* rank) {
    struct Keyed {
        NameKey name;
        std::int32_t entry = 0;
    };
    std::vector<Keyed> sorted(n);
    NameEntry entry;
    for (std::int32_t i = 1; i <= n; ++i) {
        table.get(i, &entry);
        sorted[i - 1] = {foldedName(entry), i};
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const Keyed& a, const Keyed& b) { return a.name < b.name; });
    rank->assign(n + 1, 0);
    bool distinct = true;
    std::int32_t r = 0;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        if (k > 0 && sorted[k].name == sorted[k - 1].name) {
            distinct = false;
        } else {
            ++r;
        }
        (*rank)[sorted[k].entry] = r;
    }
    return distinct;
}

// Puts the entries at positions 1 to n into the order `from` gives: the entry that ends
// at position k is the one that stood at from[k]. Each cycle of the permutation is
// followed with two entries in hand, so the table is never copied.
void permuteEntries(NameTable& table, const std::vector<std::int32_t>& from) {
    const std::int32_t n = static_cast<std::int32_t>(from.size()) - 1;
    std::vector<bool> placed(from.size(), false);
    NameEntry held;
    NameEntry moving;
    for (std::int32_t start = 1; start <= n; ++start) {
        if (placed[start] || from[start] == start) continue;
        table.get(start, &held);
        std::int32_t k = start;
        while (from[k] != start) {
            table.get(from[k], &moving);
            table.put(k, moving);
            placed[k] = true;
            k = from[k];
        }
        table.put(k, held);
        placed[k] = true;
    }
}

// Takes the root named 1 among several root names, so that the tree is entered at name
// number 1; `position` stays when there is no such entry.
std::int32_t preferNumberedRoot(const NameTable& table, std::int32_t n, std::int32_t position) {
    NameEntry entry;
    table.get(position, &entry);
    if (entry.newNumber == 1) return position;
    for (std::int32_t i = 1; i <= n; ++i) {
        table.get(i, &entry);
        if (entry.newNumber == 1 && isRootName(entry)) return i;
    }
    return position;
}

}  // namespace

std::int32_t dropUnusedNames(NameTable& table, RunView& view) {
    view.announcePhase("Clearing names no longer required");
    // One pass that moves each kept entry down to the next free place: removing entries
    // one at a time would move the rest of the table for every dropped name.
    std::int32_t n = 0;
    NameEntry entry;
    for (std::int32_t i = 1; i <= table.nameCount(); ++i) {
        table.get(i, &entry);
        if (entry.usageCount <= 0) continue;
        ++n;
        if (n != i) table.put(n, entry);
    }
    return n;
}

void sortNamesFinal(NameTable& table, std::int32_t n, RunView& view) {
    view.announcePhase("Alphabetizing the names");
    view.startProgress();
    if (n < 2) return;

    // Each pass of a gapped insertion sort that swaps only a strictly greater pair is a
    // stable sort of every chain of positions `gap` apart. Doing exactly that, pass by
    // pass, on the names' ranks alone gives the same order, equal names included, without
    // the insertion sort's quadratic worst case; the entries then move once.
    std::vector<std::int32_t> rank;
    const bool allDistinct = rankNames(table, n, &rank);
    std::vector<Placed> at(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t i = 1; i <= n; ++i) at[i] = Placed(rank[i]) << 32 | Placed(i);
    // The last pass sorts the whole table, so with no two names equal the order is the
    // sorted one whatever the earlier passes did.
    if (allDistinct) std::sort(at.begin() + 1, at.end());

    std::int32_t passes = 0;
    for (std::int32_t gap = n / 2; gap > 0; gap /= 2) ++passes;
    std::int32_t pass = 0;
    std::vector<Placed> entries;
    std::vector<Placed> keys;
    for (std::int32_t gap = n / 2; gap > 0; gap /= 2) {
        ++pass;
        // The percentage doubles from pass to pass and reaches 100 with the last one.
        view.showProgress(std::int32_t{1} << (pass - 1), std::int32_t{1} << (passes - 1));
        if (allDistinct) continue;
        for (std::int32_t first = 1; first <= gap; ++first)
            sortChain(at, std::size_t(first), std::size_t(gap), entries, keys);
    }
    std::vector<std::int32_t> from(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t p = 1; p <= n; ++p) from[p] = std::int32_t(at[p] & lowHalf);
    permuteEntries(table, from);
}

RootSearch findRootName(ControlBlock& cb, NameTable& table, std::int32_t* n,
                        std::int32_t* rootPosition, RunView& view) {
    view.announcePhase("Developing new left and right links");
    NameEntry key;
    key.name = paddedName("Name");
    const std::int32_t found = table.findName(cb, key, 1, *n);
    if (found >= 1) {
        *rootPosition = preferNumberedRoot(table, *n, found);
        return RootSearch::found;
    }

    view.showMessage({"The root name was not found.  Initiating a detailed search to verify."});
    NameEntry entry;
    for (std::int32_t i = 1; i <= *n; ++i) {
        table.get(i, &entry);
        if (!isRootName(entry)) continue;
        *rootPosition = preferNumberedRoot(table, *n, i);
        view.showMessage({"", "Root name found!  Continuing with left and right links.", ""});
        return RootSearch::found;
    }

    view.clearScreen();
    view.showMessage({"", "Root name verified not present.", ""});
    if (*n >= table.nameCount()) {
        view.showMessage(rootAbsentNotice());
        return RootSearch::noRoom;
    }
    NameEntry root;
    root.name = paddedName("Name");
    root.usageCount = 1;
    root.newNumber = 1;
    *n += 1;
    table.put(*n, root);
    return RootSearch::added;
}

void linkSubtree(NameTable& table, std::int32_t t, std::int32_t lo, std::int32_t hi) {
    const std::int32_t l = (t + lo) / 2;
    const std::int32_t g = (hi + t) / 2;
    NameEntry low;
    NameEntry high;
    table.get(l, &low);
    table.get(g, &high);
    // A node that already has a link is an ancestor bounding this range: never link back.
    const bool linkLow = l != t && low.leftLink == 0 && low.rightLink == 0;
    const bool linkHigh = g != t && high.leftLink == 0 && high.rightLink == 0;
    NameEntry node;
    table.get(t, &node);
    if (linkLow) node.leftLink = low.newNumber;
    if (linkHigh) node.rightLink = high.newNumber;
    table.put(t, node);
    if (linkLow) linkSubtree(table, l, lo, t);
    if (linkHigh) linkSubtree(table, g, t, hi);
}

void attachLastEntry(NameTable& table, std::int32_t n, std::int32_t rootPosition) {
    if (rootPosition == n || n < 2) return;
    NameEntry last;
    NameEntry before;
    table.get(n, &last);
    table.get(n - 1, &before);
    if (before.rightLink != 0) return;
    before.rightLink = last.newNumber;
    table.put(n - 1, before);
}

void linkNames(NameTable& table, std::int32_t n, std::int32_t rootPosition) {
    linkSubtree(table, rootPosition, 1, n);
    attachLastEntry(table, n, rootPosition);
}

Status writeNameFile(NameFileWriter& writer, FileSystem& fs, const std::string& path,
                     const NameTable& table, std::int32_t n, RunView& view) {
    view.announcePhase("Writing the new NAME2.DAT file");
    // Which position holds each number: a number outside 1 to n, or one used twice, would
    // leave a hole in the file or overwrite a name, so such a table is refused before
    // anything is written.
    std::vector<std::int32_t> positionOf(static_cast<std::size_t>(n) + 1, 0);
    NameEntry entry;
    for (std::int32_t e = 1; e <= n; ++e) {
        table.get(e, &entry);
        if (entry.newNumber < 1 || entry.newNumber > n || positionOf[entry.newNumber] != 0) {
            return Status::badData("cannot write " + path + ": the name " + trimmedName(entry) +
                                   " has the number " + std::to_string(entry.newNumber) +
                                   ", which is not free within 1 to " + std::to_string(n));
        }
        positionOf[entry.newNumber] = e;
    }

    Status s = writer.create(fs, path);
    if (!s) return s;
    view.startProgress();
    // The records go out in number order, so that they reach the file in large blocks
    // rather than one write each; every record still lies at its number.
    for (std::int32_t number = 1; number <= n; ++number) {
        view.showProgress(number, n);
        table.get(positionOf[number], &entry);
        s = writer.writeName(number, trimmedName(entry), static_cast<std::uint16_t>(entry.leftLink),
                             static_cast<std::uint16_t>(entry.rightLink));
        if (!s) {
            writer.abandon();
            return s;
        }
    }
    s = writer.finish(n);
    if (!s) writer.abandon();
    return s;
}

std::vector<std::string> rootAbsentNotice() {
    return {
        "The name file holds no root name (NAME), and every name in it is still in use,",
        "so there is no free place to add one.  No database file has been changed.",
        "Please contact the supplier of this program for help with this database.",
    };
}

}  // namespace tolmir
