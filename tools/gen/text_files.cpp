// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_files.h"

#include <cstddef>
#include <memory>

#include "block_writer.h"
#include "database_writer.h"
#include "random.h"

namespace tolmir::gen {
namespace {

Status writeLines(FileSystem& fs, const std::string& path, const std::vector<std::string>& lines) {
    std::unique_ptr<BlockWriter> out;
    Status s = BlockWriter::create(fs, path, &out);
    if (!s) return s;
    for (const std::string& line : lines) {
        s = out->write(line + "\r\n");
        if (!s) break;
    }
    Status closed = out->close();
    return s ? closed : s;
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

Status writePrefixList(FileSystem& fs, const std::string& path, long lines, std::uint64_t seed) {
    Random rng = Random::stream(seed, prefixStream);
    const auto& particles = nameParticles();
    std::vector<std::string> out;
    for (long i = 0; i < lines; ++i) {
        auto index = static_cast<std::size_t>(i);
        if (index < particles.size()) {
            out.push_back(particles[index]);
        } else {
            std::string line = rng.pick(particles) + " " + plainSurname(rng, 1000);
            if (line.size() > 16) line.resize(16);
            out.push_back(trimmed(line));
        }
    }
    return writeLines(fs, path, out);
}

Status writeDictionary(FileSystem& fs, const std::string& path, long lines,
                       const std::vector<GeneratedName>& names, std::uint64_t seed) {
    Random rng = Random::stream(seed, dictionaryStream);
    std::vector<std::string> out;
    while (static_cast<long>(out.size()) < lines) {
        std::uint32_t kind = static_cast<std::uint32_t>(rng.below(100));
        bool haveNames = names.size() > 2;
        if (kind < 2) {
            out.push_back("");
        } else if (kind < 6 || !haveNames) {
            out.push_back(plainSurname(rng, 5000));  // matches nothing, most likely
        } else {
            const GeneratedName& name = names[2 + rng.below(names.size() - 2)];
            std::string line = trimmed(name.preferred);
            if (line.empty()) continue;
            if (kind < 10 && line.size() >= 16) {  // used as its first 16 characters
                line += "ington";
            } else if (kind < 14) {
                line = capitalized(line);
            }
            out.push_back(line);
        }
    }
    return writeLines(fs, path, out);
}

}  // namespace tolmir::gen
