// SPDX-License-Identifier: GPL-3.0-or-later
// bench_similar_bench: grouping the largest name list there can be (65,535 names) by
// similar spellings, as --similar and the name list editor do. The list is loaded, counted
// and alphabetised by the real run; then each kind of grouping is timed several times and
// the median, the fastest and the slowest printed, with the largest group and the merges
// --suggest proposes. The aim: --similar on 65,535 names, the load included, within 50 ms.
//
//   bench_similar_bench [WORKDIR]   (default: a fresh directory under /tmp)

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cli/list_command.h"
#include "cli/similar_command.h"
#include "pipeline/similar_names.h"
#include "support/control_block.h"
#include "util/file_system.h"

namespace {

using namespace tolmir;
using Steady = std::chrono::steady_clock;

constexpr int namesInList = 65535;
constexpr int timedRounds = 9;

class QuietView : public QuietRunView {
  public:
    void reportFailure(const Status& status) override {
        std::fprintf(stderr, "run failed: %s\n", status.message().c_str());
    }
};

void timeIt(const char* what, const std::function<std::size_t()>& work) {
    std::vector<double> ms;
    std::size_t groups = 0;
    for (int i = 0; i < timedRounds; ++i) {
        const auto start = Steady::now();
        groups = work();
        ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    const std::string counted = groups > 0 ? std::to_string(groups) + " groups" : "";
    std::printf("  %-34s %12s: median %6.1f ms, fastest %6.1f ms, slowest %6.1f ms\n", what,
                counted.c_str(), ms[ms.size() / 2], ms.front(), ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    std::string work = argc > 1 ? argv[1] : "";
    if (work.empty()) {
        char pattern[] = "/tmp/tolmir-similar-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return 1;
        work = pattern;
    }
    if (work.back() != '/') work += '/';
    const std::string generate =
        std::string(TOLMIR_TOOLS_DIR) + "/tolmir-gen --names " + std::to_string(namesInList) +
        " --individuals 100000 --marriages 30000 --prefix-list 50 " + work + " >/dev/null";
    if (std::system(generate.c_str()) != 0) {
        std::fprintf(stderr, "tolmir-gen failed\n");
        return 1;
    }
    cli::CliOptions options;
    options.directory = work;
    ControlBlock cb;
    HeldNameTable held;
    PrefixList prefixes;
    QuietView view;
    if (!cli::alphabetisedNames(systemFileSystem(), options, cb, view, &held, &prefixes)) return 1;
    const NameTable& table = *held;

    std::printf("grouping %d names by similar spellings, %d rounds\n", table.nameCount(),
                timedRounds);
    for (auto kind : {phonetic::CodeKind::daitchMokotoff, phonetic::CodeKind::soundex}) {
        const bool dm = kind == phonetic::CodeKind::daitchMokotoff;
        timeIt(dm ? "--similar, Daitch-Mokotoff" : "--similar, Soundex",
               [&] { return similarGroups(table, kind, prefixes).size(); });
        std::string text;
        timeIt(dm ? "--similar --suggest, Daitch-Mokotoff" : "--similar --suggest, Soundex", [&] {
            const std::vector<SimilarGroup> groups = similarGroups(table, kind, prefixes);
            text = cli::suggestionText(table, groups, kind, cli::TextEncoding::utf8,
                                       CaseLetters::plain);
            return groups.size();
        });
        std::size_t largest = 0, merges = 0, listed = 0;
        for (const SimilarGroup& group : similarGroups(table, kind, prefixes)) {
            largest = std::max(largest, group.names.size());
            listed += group.names.size();
        }
        for (std::size_t at = 0; (at = text.find("\n# edit\t", at)) != std::string::npos; ++at)
            ++merges;
        std::printf("  %-34s largest group %zu names, %zu listings, %zu merges proposed\n", "",
                    largest, listed, merges);
    }
    timeIt("name list editor, Daitch-Mokotoff", [&] {
        const SimilarSpellings similar(table, phonetic::CodeKind::daitchMokotoff, prefixes);
        (void)similar.nextInGroup(1);
        return std::size_t{0};
    });
    return 0;
}
