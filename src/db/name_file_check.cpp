// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/name_file_check.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "db/layout.h"
#include "db/name_order.h"

namespace tolmir::check {
namespace {

struct NameRecords {
    std::vector<unsigned char> bytes;  // records of names 1 to count, header left out
    std::size_t count = 0;

    const unsigned char* record(std::size_t k) const {
        // k runs from 1 to count; there is no record 0 here, so name 3 starts at byte 42.
        return bytes.data() + (k - 1) * layout::nameRecordSize;
    }
    std::size_t link(std::size_t k, std::size_t offset) const {
        const unsigned char* r = record(k) + offset;
        // Low byte first: bytes 44 and 1 give 44 + 256 = 300.
        return static_cast<std::size_t>(r[0] | (r[1] << 8));
    }
    // The name: the field up to its first 0, all 17 bytes when there is none.
    std::size_t length(std::size_t k) const {
        const unsigned char* field = record(k) + layout::nameFieldOffset;
        std::size_t n = 0;
        while (n < layout::nameFieldLength && field[n] != 0) ++n;
        return n;
    }
    std::string shown(std::size_t k) const {
        std::size_t n = length(k);
        while (n > 0 && record(k)[layout::nameFieldOffset + n - 1] == ' ') --n;
        return "\"" + shownBytes(record(k) + layout::nameFieldOffset, n) + "\"";
    }
};

// Each name's key in the name sort order is made once, so that the walk compares two
// keys as two pairs of numbers.
std::vector<NameKey> sortKeys(const NameRecords& names) {
    std::vector<NameKey> keys(names.count + 1);
    for (std::size_t k = 1; k <= names.count; ++k)
        keys[k] = nameKey(names.record(k) + layout::nameFieldOffset, names.length(k));
    return keys;
}

bool sortsBefore(const std::vector<NameKey>& keys, std::size_t a, std::size_t b) {
    return keys[a] < keys[b];
}

bool isRootName(const NameRecords& names, std::size_t k) {
    return tolmir::isRootName(names.record(k) + layout::nameFieldOffset, names.length(k));
}

// Walks the tree in order from name number 1 without recursion. A link to a name already
// reached is reported and not followed, so that any links, cycles included, end the walk.
void walkTree(const NameRecords& names, const std::vector<NameKey>& keys, const std::string& label,
              Findings& findings) {
    std::size_t n = names.count;
    std::vector<std::size_t> left(n + 1), right(n + 1);
    for (std::size_t k = 1; k <= n; ++k) {
        left[k] = names.link(k, layout::nameLeftLinkOffset);
        right[k] = names.link(k, layout::nameRightLinkOffset);
        // The pairs hold pointers into left and right, so clearing *link changes the vectors.
        // After this each link is 0 or a valid index, which follow and the walk rely on.
        for (auto [link, side] : {std::pair{&left[k], "left"}, std::pair{&right[k], "right"}}) {
            if (*link > n) {
                findings.problem(label + ": name " + std::to_string(k) + " has a " + side +
                                 " link to " + std::to_string(*link) + ", above the name count " +
                                 std::to_string(n));
                *link = 0;
            }
        }
    }
    // 0: not reached, 1: reached once, 2: reached again and reported.
    std::vector<unsigned char> reached(n + 1, 0);
    // Hands out a name the first time only and otherwise gives 0, no name; a third link to the
    // same name ends silently.
    auto follow = [&](std::size_t from, std::size_t to, const char* side) -> std::size_t {
        if (to == 0) return 0;
        if (reached[to] == 1) {
            reached[to] = 2;  // reported once
            findings.problem(label + ": name " + std::to_string(to) +
                             " is reached twice (again by the " + side + " link of name " +
                             std::to_string(from) + ")");
        }
        if (reached[to] != 0) return 0;
        reached[to] = 1;
        return to;
    };

    std::vector<std::size_t> stack;
    std::size_t current = 1;
    reached[1] = 1;
    std::size_t previous = 0;
    for (;;) {
        // Goes down the left links, keeping the names passed on the stack. follow yields each name
        // at most once, so the stack never holds more than n names and the walk ends.
        while (current != 0) {
            stack.push_back(current);
            current = follow(current, left[current], "left");
        }
        if (stack.empty()) break;
        std::size_t k = stack.back();
        stack.pop_back();
        // Each name is compared only with the one visited just before it: keys in the order 5, 9,
        // 7, 8 give one finding, at 7, since 8 is then compared with 7.
        if (previous != 0 && sortsBefore(keys, k, previous)) {
            findings.problem(label + ": the in-order walk reaches name " + std::to_string(k) + " " +
                             names.shown(k) + " after name " + std::to_string(previous) + " " +
                             names.shown(previous) + ", which sorts after it");
        }
        previous = k;
        current = follow(k, right[k], "right");
    }
    // A branch that is cut off gives one finding per name, as links of unreached names are never
    // followed.
    for (std::size_t k = 1; k <= n; ++k)
        if (reached[k] == 0)
            findings.problem(label + ": name " + std::to_string(k) +
                             " is not reached from name number 1");
}

}  // namespace

Status checkNameFile(FileSystem& fs, const std::string& path, const std::string& label,
                     Findings& findings, long* nameCount) {
    *nameCount = -1;
    std::unique_ptr<File> file;
    std::uint64_t size = 0;
    long count = -1;
    Status s = openCounted(fs, path, label, findings, &file, &size, &count);
    if (!s || count < 0) return s;
    // Also bounds the memory taken below: 65,535 records of 21 bytes are 1,376,235 bytes.
    if (count > layout::maxNameCount) {
        findings.problem(label + ": the header count " + std::to_string(count) +
                         " is above 65535, beyond what two-byte name numbers reach");
        return file->close();
    }
    *nameCount = count;
    // The count is handed out before the length is tested, so that a file too short for it still
    // gives the caller a limit for the name fields of the other files.
    auto records = static_cast<std::uint64_t>(count);
    std::uint64_t needed = (records + 1) * layout::nameRecordSize;
    if (size % layout::nameRecordSize != 0)
        findings.warning(label + ": the file's " + std::to_string(size) +
                         " bytes are not a whole number of 21-byte records");
    if (size < needed) {
        findings.problem(label + ": the header count " + std::to_string(count) + " needs " +
                         std::to_string(needed) + " bytes, the file has " + std::to_string(size));
        return file->close();
    }
    // walkTree marks name 1 as reached without asking whether it exists, so it must not run with
    // no names.
    if (count == 0) {
        findings.warning(label + ": the file holds no names");
        return file->close();
    }
    NameRecords names;
    names.count = static_cast<std::size_t>(count);
    names.bytes.resize(names.count * layout::nameRecordSize);
    s = readExactly(*file, layout::nameRecordSize, names.bytes.data(), names.bytes.size());
    if (!s) return s;
    s = file->close();
    if (!s) return s;
    const std::vector<NameKey> keys = sortKeys(names);
    if (!isRootName(names, 1))
        findings.warning(label + ": name 1 is " + names.shown(1) + ", not the root name NAME");
    walkTree(names, keys, label, findings);
    return Status::ok();
}

}  // namespace tolmir::check
