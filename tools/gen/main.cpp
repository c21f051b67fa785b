// SPDX-License-Identifier: GPL-3.0-or-later
// tolmir-gen: writes synthetic databases for tests, benchmarks and demonstrations.

#include <cstdio>
#include <string>
#include <vector>

#include "database_writer.h"
#include "edits_file.h"
#include "gen_options.h"
#include "planted_variants.h"
#include "text_files.h"
#include "util/file_system.h"

namespace tolmir::gen {
namespace {

std::string fileName(const GenOptions& options, const char* upper) {
    std::string name = upper;
    if (options.lowercaseNames)
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return options.directory + name;
}

Status generate(FileSystem& fs, const GenOptions& options) {
    if (fs.kindOf(options.directory) != FileKind::directory)
        return Status::notFound(options.directory + " is not an existing directory");
    std::vector<GeneratedName> names = makeNames(options.seed, options.names, options.realSurnames);
    const auto planted = plantedGroups(options.plantedPath.empty() ? 0 : options.names);
    plantVariants(planted, &names);
    Status s = Status::ok();
    if (!options.plantedPath.empty()) s = writePlantedGroups(fs, options.plantedPath, planted);
    if (s) s = writeNameFile(fs, fileName(options, "NAME2.DAT"), names, options.seed);
    std::vector<std::uint32_t> usage;
    if (s)
        s = writeRecordFiles(fs, fileName(options, "INDIV2.DAT"), fileName(options, "MARR2.DAT"),
                             options, names.size() - 1, &usage);
    if (s && options.prefixLines >= 0)
        s = writePrefixList(fs, fileName(options, "TOLMIR.PFX"), options.prefixLines, options.seed);
    if (s && options.dictionaryLines >= 0)
        s = writeDictionary(fs, fileName(options, "TOLMIR.DCT"), options.dictionaryLines, names,
                            options.seed);
    if (s && !options.editsPath.empty())
        s = writeEdits(fs, options.editsPath, options.editsCount, names, usage, options.seed);
    return s;
}

}  // namespace
}  // namespace tolmir::gen

int main(int argc, char** argv) {
    using namespace tolmir::gen;
    std::vector<std::string> args(argv + 1, argv + argc);
    GenOptions options;
    tolmir::Status s = parseGenOptions(args, &options);
    if (!s) {
        std::fprintf(stderr, "tolmir-gen: %s\n%s", s.message().c_str(), genUsageText());
        return 2;
    }
    if (options.help) {
        std::fputs(genUsageText(), stdout);
        return 0;
    }
    s = generate(tolmir::systemFileSystem(), options);
    if (!s) {
        std::fprintf(stderr, "tolmir-gen: %s\n", s.message().c_str());
        return 1;
    }
    return 0;
}
