// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/name_file_rebuild.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/name_file_writer.h"
#include "db/name_order.h"

namespace tolmir {
namespace {

NameKey foldedName(const KeptName& entry) {
    return nameKey(entry.name.data(), entry.name.size());
}

bool isRootName(const KeptName& entry) {
    return tolmir::isRootName(entry.name.data(), entry.name.size());
}

std::string trimmedName(const KeptName& entry) {
    std::size_t n = entry.name.size();
    while (n > 0 && entry.name[n - 1] == ' ') --n;
    return std::string(reinterpret_cast<const char*>(entry.name.data()), n);
}

// A place of the table during the final sort: the rank of the name there in the high
// half, the entry it came from in the low half. Comparing the high halves compares names.
// Name numbers have two bytes, so neither the entries nor their ranks pass 65,535.
using Placed = std::uint32_t;
constexpr int rankShift = 16;
constexpr Placed lowHalf = 0xFFFF;
static_assert(layout::maxNameCount <= lowHalf);

// Sorts `items` stably by `digits` digits of `bits` bits, digitOf(item, 0) the least
// significant: one counting pass a digit, none for a digit that is the same in every item.
// Stable passes from the last digit to the first leave the items in the order of all the
// digits together, items equal in all of them in the order they came.
template <int bits, typename T, typename DigitOf>
void radixSort(std::vector<T>& items, std::vector<T>& scratch, int digits, DigitOf digitOf) {
    if (items.empty()) return;
    using Counts = std::array<std::uint32_t, std::size_t{1} << bits>;
    std::vector<Counts> counts(static_cast<std::size_t>(digits));
    for (const T& item : items)
        for (int d = 0; d < digits; ++d) ++counts[std::size_t(d)][digitOf(item, d)];
    scratch.resize(items.size());
    for (int d = 0; d < digits; ++d) {
        Counts& count = counts[std::size_t(d)];
        if (count[digitOf(items[0], d)] == items.size()) continue;
        std::uint32_t next = 0;
        for (std::uint32_t& c : count) next += std::exchange(c, next);
        for (const T& item : items) scratch[count[digitOf(item, d)]++] = item;
        items.swap(scratch);
    }
}

// The bytes that hold every rank up to `highest`.
int rankBytes(std::int32_t highest) {
    int bytes = 1;
    while (bytes < 4 && (std::uint32_t(highest) >> (8 * bytes)) != 0) ++bytes;
    return bytes;
}

// One pass's work on one chain, the places first, first + gap, ... up to n: the gapped
// sort's own insertions while they stay cheap (earlier passes leave a chain nearly in
// order), else a stable sort of the chain by rank, which keeps equal ranks in their order,
// as the insertions would. Insertion swaps only neighbours of which the first is strictly
// greater, which keeps equal names in their order, so the sort may take over from
// wherever the insertions stopped.
void sortChain(std::vector<Placed>& at, std::size_t first, std::size_t gap, int bytes,
               std::vector<Placed>& chain, std::vector<Placed>& scratch) {
    const std::size_t n = at.size() - 1;
    // A short chain is sorted by its insertions whatever its order: the counting sort's
    // tables would cost more than they save. A longer one is given over to the counting
    // sort after a few moves: each further insertion costs a mispredicted branch or more,
    // each counted place a few stores (perf, a: the whole final sort 351 -> 231 samples
    // against twice the chain's length in moves).
    constexpr std::size_t shortChain = 64;
    const std::size_t length = (n - first) / gap + 1;
    std::size_t budget = length <= shortChain ? length * length : 16;
    for (std::size_t i = first + gap; i <= n; i += gap) {
        // Each insertion holds its place and moves the greater ones up, a swap's work in
        // one store each.
        const Placed held = at[i];
        std::size_t j = i;
        for (; j > first && (at[j - gap] >> rankShift) > (held >> rankShift); j -= gap) {
            at[j] = at[j - gap];
            if (--budget > 0) continue;
            at[j - gap] = held;
            chain.clear();
            for (std::size_t p = first; p <= n; p += gap) chain.push_back(at[p]);
            radixSort<8>(chain, scratch, bytes, [](Placed place, int d) {
                return std::size_t(place >> (rankShift + 8 * d)) & 0xFF;
            });
            std::size_t k = 0;
            for (std::size_t p = first; p <= n; p += gap) at[p] = chain[k++];
            return;
        }
        at[j] = held;
    }
}

// Gives entries 1 to n their names' ranks in the sort order, equal names the same rank;
// true when no two names are equal.
bool rankNames(const KeptNames& names, std::int32_t n, std::vector<std::int32_t>* rank) {
    std::vector<NameKey> keys(static_cast<std::size_t>(n) + 1);
    std::vector<std::uint16_t> sorted(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i <= n; ++i) {
        keys[i] = foldedName(names[i]);
        sorted[i - 1] = static_cast<std::uint16_t>(i);
    }
    // The entries by their keys' 128 bits, eleven at a time: only the grouping of equal
    // names into one rank comes of it, so the order equal names take here does not matter.
    // The entries alone move, two bytes each, the keys stay where they are.
    std::vector<std::uint16_t> scratch;
    constexpr int bits = 11;
    radixSort<bits>(sorted, scratch, (128 + bits - 1) / bits, [&keys](std::uint16_t entry, int d) {
        const NameKey& key = keys[entry];
        const int shift = bits * d;
        std::uint64_t part = shift < 64 ? key.low >> shift : key.high >> (shift - 64);
        if (shift < 64 && shift > 64 - bits) part |= key.high << (64 - shift);
        return std::size_t(part & ((std::uint64_t{1} << bits) - 1));
    });
    rank->assign(n + 1, 0);
    bool distinct = true;
    std::int32_t r = 0;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        if (k > 0 && keys[sorted[k]] == keys[sorted[k - 1]]) {
            distinct = false;
        } else {
            ++r;
        }
        (*rank)[sorted[k]] = r;
    }
    return distinct;
}

// Puts the entries at positions 1 to n into the order `from` gives: the entry that ends
// at position k is the one that stood at from[k]. Each cycle of the permutation is
// followed with one entry in hand, so the names are never copied whole; a place done
// is marked by pointing at itself. The entries some steps ahead in the cycle are asked
// for early, so that the steps do not each wait for memory in turn.
void permuteEntries(KeptNames& names, std::vector<std::int32_t> from) {
    constexpr int ahead = 8;
    const std::int32_t n = static_cast<std::int32_t>(from.size()) - 1;
    for (std::int32_t start = 1; start <= n; ++start) {
        if (from[start] == start) continue;
        const KeptName held = names[start];
        std::int32_t k = start;
        std::int32_t early = start;
        for (int step = 0; step < ahead; ++step) early = from[early];
        while (from[k] != start) {
            early = from[early];
            __builtin_prefetch(&names[early]);
            const std::int32_t next = from[k];
            names[k] = names[next];
            from[k] = k;
            k = next;
        }
        names[k] = held;
        from[k] = k;
    }
}

// Takes the root named 1 among several root names, so that the tree is entered at name
// number 1; `position` stays when there is no such entry.
std::int32_t preferNumberedRoot(const KeptNames& names, std::int32_t n, std::int32_t position) {
    if (names[position].newNumber == 1) return position;
    for (std::int32_t i = 1; i <= n; ++i)
        if (names[i].newNumber == 1 && isRootName(names[i])) return i;
    return position;
}

}  // namespace

std::int32_t dropUnusedNames(const NameTable& table, KeptNames* kept, RunView& view) {
    view.announcePhase("Clearing names no longer required");
    // One pass over the store in order; room for the root name that may yet be added, so
    // that the vector never grows by copying.
    kept->clear();
    kept->reserve(static_cast<std::size_t>(table.nameCount()) + 2);
    kept->emplace_back();
    NameEntry entry;
    for (std::int32_t i = 1; i <= table.nameCount(); ++i) {
        table.get(i, &entry);
        if (entry.usageCount <= 0) continue;
        kept->push_back({entry.name, entry.newNumber, entry.leftLink, entry.rightLink});
    }
    return keptCount(*kept);
}

void sortNamesFinal(KeptNames& names, RunView& view) {
    const std::int32_t n = keptCount(names);
    view.announcePhase("Alphabetizing the names");
    view.startProgress();
    if (n < 2) return;

    // Each pass of a gapped insertion sort that swaps only a strictly greater pair is a
    // stable sort of every chain of positions `gap` apart. Doing exactly that, pass by
    // pass, on the names' ranks alone gives the same order, equal names included, without
    // the insertion sort's quadratic worst case; the entries then move once.
    std::vector<std::int32_t> rank;
    const bool allDistinct = rankNames(names, n, &rank);
    std::vector<Placed> at(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t i = 1; i <= n; ++i) at[i] = Placed(rank[i]) << rankShift | Placed(i);
    // The last pass sorts the whole table, so with no two names equal the order is the
    // sorted one whatever the earlier passes did.
    if (allDistinct) std::sort(at.begin() + 1, at.end());

    std::int32_t passes = 0;
    for (std::int32_t gap = n / 2; gap > 0; gap /= 2) ++passes;
    std::int32_t pass = 0;
    const int bytes = rankBytes(n);
    std::vector<Placed> chain;
    std::vector<Placed> scratch;
    for (std::int32_t gap = n / 2; gap > 0; gap /= 2) {
        ++pass;
        // The percentage doubles from pass to pass and reaches 100 with the last one.
        view.showProgress(std::int32_t{1} << (pass - 1), std::int32_t{1} << (passes - 1));
        if (allDistinct) continue;
        for (std::int32_t first = 1; first <= gap; ++first)
            sortChain(at, std::size_t(first), std::size_t(gap), bytes, chain, scratch);
    }
    std::vector<std::int32_t> from(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t p = 1; p <= n; ++p) from[p] = std::int32_t(at[p] & lowHalf);
    permuteEntries(names, std::move(from));
}

RootSearch findRootName(KeptNames& names, std::int32_t tableCount, std::int32_t* rootPosition,
                        RunView& view) {
    view.announcePhase("Developing new left and right links");
    const std::int32_t n = keptCount(names);
    // The names are in memory, so the first search reads every one of them: the detailed
    // search could only confirm what it found.
    for (std::int32_t i = 1; i <= n; ++i) {
        if (!isRootName(names[i])) continue;
        *rootPosition = preferNumberedRoot(names, n, i);
        return RootSearch::found;
    }

    view.showMessage({"The root name was not found.  Initiating a detailed search to verify."});
    view.clearScreen();
    view.showMessage({"", "Root name verified not present.", ""});
    if (n >= tableCount) {
        view.showMessage(rootAbsentNotice());
        return RootSearch::noRoom;
    }
    KeptName root;
    root.name = paddedName("Name");
    root.newNumber = 1;
    names.push_back(root);
    return RootSearch::added;
}

void linkSubtree(KeptNames& names, std::int32_t t, std::int32_t lo, std::int32_t hi) {
    const std::int32_t l = (t + lo) / 2;
    const std::int32_t g = (hi + t) / 2;
    const KeptName& low = names[l];
    const KeptName& high = names[g];
    // A node that already has a link is an ancestor bounding this range: never link back.
    const bool linkLow = l != t && low.leftLink == 0 && low.rightLink == 0;
    const bool linkHigh = g != t && high.leftLink == 0 && high.rightLink == 0;
    KeptName& node = names[t];
    if (linkLow) node.leftLink = low.newNumber;
    if (linkHigh) node.rightLink = high.newNumber;
    if (linkLow) linkSubtree(names, l, lo, t);
    if (linkHigh) linkSubtree(names, g, t, hi);
}

void attachLastEntry(KeptNames& names, std::int32_t rootPosition) {
    const std::int32_t n = keptCount(names);
    if (rootPosition == n || n < 2) return;
    KeptName& before = names[n - 1];
    if (before.rightLink != 0) return;
    before.rightLink = names[n].newNumber;
}

void linkNames(KeptNames& names, std::int32_t rootPosition) {
    linkSubtree(names, rootPosition, 1, keptCount(names));
    attachLastEntry(names, rootPosition);
}

Status writeNameFile(NameFileWriter& writer, FileSystem& fs, const std::string& path,
                     const KeptNames& names, RunView& view, const FileAccess& like) {
    view.announcePhase("Writing the new NAME2.DAT file");
    // Which position holds each number: a number outside 1 to n, or one used twice, would
    // leave a hole in the file or overwrite a name, so such a table is refused before
    // anything is written.
    const std::int32_t n = keptCount(names);
    std::vector<std::int32_t> positionOf(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t e = 1; e <= n; ++e) {
        const KeptName& entry = names[e];
        if (entry.newNumber < 1 || entry.newNumber > n || positionOf[entry.newNumber] != 0) {
            return Status::badData("cannot write " + path + ": the name " + trimmedName(entry) +
                                   " has the number " + std::to_string(entry.newNumber) +
                                   ", which is not free within 1 to " + std::to_string(n));
        }
        positionOf[entry.newNumber] = e;
    }

    Status s = writer.create(fs, path, like);
    // The header first and the names in number order: the file goes out front to back,
    // summed as it goes, so that the rotation need not read it back for its fingerprint.
    if (s) s = writer.writeHeader(n);
    if (!s) {
        writer.abandon();
        return s;
    }
    view.startProgress();
    // The records go out in number order, so that they reach the file in large blocks
    // rather than one write each; every record still lies at its number.
    for (std::int32_t number = 1; number <= n; ++number) {
        view.showProgress(number, n);
        const KeptName& entry = names[positionOf[number]];
        // The writer drops the trailing blanks.
        const std::string_view name(reinterpret_cast<const char*>(entry.name.data()),
                                    entry.name.size());
        s = writer.writeName(number, name, static_cast<std::uint16_t>(entry.leftLink),
                             static_cast<std::uint16_t>(entry.rightLink));
        if (!s) {
            writer.abandon();
            return s;
        }
    }
    s = writer.finish();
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
