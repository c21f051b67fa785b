// SPDX-License-Identifier: GPL-3.0-or-later
#include "edits_file.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "block_writer.h"
#include "database_writer.h"
#include "random.h"

namespace tolmir::gen {
namespace {

constexpr int slated = -1;
constexpr int respelled = 1;

struct EditEntry {
    std::string text;  // the entry's name as the editor's table holds it, trailing blanks removed
    std::uint32_t count;
    int mark;
};

std::string tableText(const std::string& field) {
    std::string text = field.substr(0, 16);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string keyOf(const std::string& text) {
    std::string key = text.substr(0, 16);
    key.resize(16, ' ');
    return capitalized(key);
}

bool isPlainText(const std::string& text) {
    if (text.empty() || text[0] == ' ') return false;
    for (char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

std::string inSomeCapitals(Random& rng, std::string text) {
    for (char& c : text) {
        bool upper = rng.below(2) == 0;
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

class EditPlanner {
  public:
    EditPlanner(Random& rng, const std::vector<GeneratedName>& names,
                const std::vector<std::uint32_t>& usage)
        : rng_(rng) {
        std::unordered_map<std::string, std::size_t> seen;
        for (std::size_t k = 1; k < names.size(); ++k) ++seen[keyOf(tableText(names[k].text))];
        for (std::size_t k = 1; k < names.size(); ++k) {
            std::string text = tableText(names[k].text);
            std::string key = keyOf(text);
            if (k == 1 || seen[key] != 1 || !isPlainText(text) || key == keyOf("NAME")) {
                keys_[key] = none;
                continue;
            }
            keys_[key] = entries_.size();
            active_.push_back(entries_.size());
            entries_.push_back({text, k < usage.size() ? usage[k] : 0, 0});
        }
    }

    bool canAct() const { return !active_.empty(); }

    // One more line that the editor accepts, given what the earlier lines did.
    std::string nextLine() {
        std::size_t kind = rng_.below(100);
        if (kind < 35) {
            if (std::size_t s = pickActive(true); s != none) return remove(s);
        } else if (kind < 70) {
            std::size_t s = pickActive(true);
            std::size_t t = s == none ? none : pickTarget(s);
            if (t != none) return replace(s, t);
        } else if (kind < 80) {
            std::size_t s = pickActive(false);
            if (std::string line = respell(s); !line.empty()) return line;
        }
        return changeCapitals(pickActive(false));
    }

  private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    std::size_t pickActive(bool used) {
        if (active_.empty()) return none;
        for (int attempt = 0; attempt < 32; ++attempt) {
            std::size_t e = active_[rng_.below(active_.size())];
            // Deleting a name with a zero count only gives a reminder; allow it now and then.
            if (!used || entries_[e].count > 0 || rng_.below(20) == 0) return e;
        }
        return active_[rng_.below(active_.size())];
    }

    std::size_t pickTarget(std::size_t subject) {
        for (int attempt = 0; attempt < 64; ++attempt) {
            std::size_t e = active_[rng_.below(active_.size())];
            if (e != subject && entries_[e].count > 0) return e;
        }
        for (std::size_t e : active_)
            if (e != subject && entries_[e].count > 0) return e;
        return none;
    }

    void slate(std::size_t e) {
        entries_[e].mark = slated;
        for (std::size_t i = 0; i < active_.size(); ++i) {
            if (active_[i] == e) {
                active_[i] = active_.back();
                active_.pop_back();
                break;
            }
        }
    }

    std::string remove(std::size_t e) {
        std::string line = "delete\t" + inSomeCapitals(rng_, entries_[e].text);
        slate(e);
        return line;
    }

    std::string replace(std::size_t subject, std::size_t target) {
        std::string line = "edit\t" + inSomeCapitals(rng_, entries_[subject].text) + "\t" +
                           inSomeCapitals(rng_, entries_[target].text);
        slate(subject);
        return line;
    }

    std::string changeCapitals(std::size_t e) {
        std::string text = inSomeCapitals(rng_, entries_[e].text);
        std::string line = "edit\t" + inSomeCapitals(rng_, entries_[e].text) + "\t" + text;
        entries_[e].text = text;
        return line;
    }

    // A new spelling that no entry holds: the editor respells the entry in place.
    std::string respell(std::size_t e) {
        if (e == none) return "";
        const std::string& old = entries_[e].text;
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::string text = old;
            if (text.size() < 16 && rng_.below(2) == 0) {
                text += static_cast<char>('a' + rng_.below(26));
            } else {
                text[rng_.below(text.size())] = static_cast<char>('A' + rng_.below(26));
            }
            if (!isPlainText(text) || keys_.count(keyOf(text)) != 0) continue;
            std::string line = "edit\t" + inSomeCapitals(rng_, old) + "\t" + text;
            keys_.erase(keyOf(old));
            keys_[keyOf(text)] = e;
            entries_[e].text = text;
            entries_[e].mark = respelled;
            return line;
        }
        return "";
    }

    Random& rng_;
    std::vector<EditEntry> entries_;
    std::vector<std::size_t> active_;  // entries not slated
    std::unordered_map<std::string, std::size_t> keys_;
};

}  // namespace

Status writeEdits(FileSystem& fs, const std::string& path, long count,
                  const std::vector<GeneratedName>& names, const std::vector<std::uint32_t>& usage,
                  std::uint64_t seed) {
    Random rng = Random::stream(seed, editsStream);
    EditPlanner planner(rng, names, usage);
    std::string text =
        "# " + std::to_string(count) + " editor actions, seed " + std::to_string(seed) + "\n\n";
    for (long i = 0; i < count; ++i) {
        if (!planner.canAct())
            return Status::invalid("only " + std::to_string(i) + " of " + std::to_string(count) +
                                   " edits are possible on this database");
        text += planner.nextLine() + "\n";
    }
    std::unique_ptr<BlockWriter> out;
    Status s = BlockWriter::create(fs, path, &out);
    if (s) s = out->write(text);
    Status closed = out ? out->close() : Status::ok();
    return s ? closed : s;
}

}  // namespace tolmir::gen
