// SPDX-License-Identifier: GPL-3.0-or-later
// bench_pipeline: times `tolmir --apply EDITS --output OUT` and `--in-place` against a plain
// copy of the same three database files, the copy followed by a sync, and bench_floor (the
// crash-safe copy), and takes the peak resident memory of each, on databases made by
// tolmir-gen. With --before BINARY a second tolmir runs in the same rounds; with --cores A,B
// every run is held to those processors. See bench/README.md.

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

struct Measure {
    double seconds = 0;
    long peakKb = 0;  // ru_maxrss of the child
    int exitCode = -1;
};

// The processors every timed run is held to (--cores); empty for any.
std::vector<int> gCores;

// The one-minute load average as a run starts: a figure means little without it.
double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = -1;
    in >> load;
    return load;
}

// Runs the program with stdout and stderr sent to `logPath`; waits with wait4 so that the
// child's own peak memory comes back.
Measure runChild(const std::vector<std::string>& args, const std::string& logPath) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);  // or the child's freopen writes our buffer once more
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!gCores.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int c : gCores) CPU_SET(c, &set);
            if (::sched_setaffinity(0, sizeof set, &set) != 0) ::_exit(126);
        }
        if (!std::freopen(logPath.c_str(), "w", stdout) ||
            !std::freopen(logPath.c_str(), "a", stderr))
            ::_exit(127);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    Measure m;
    int status = 0;
    rusage usage{};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m.peakKb = usage.ru_maxrss;
        if (WIFEXITED(status)) m.exitCode = WEXITSTATUS(status);
    }
    return m;
}

struct Scenario {
    const char* label;
    long names, individuals, marriages, prefixLines, dictionaryLines, edits;
    bool similar = false;  // also time --similar on it
};

std::string coresNote() {
    if (gCores.empty()) return "";
    std::string note = gCores.size() > 1 ? ", every run on processors" : ", every run on processor";
    char separator = ' ';
    for (int core : gCores) {
        note.push_back(separator);
        note.append(std::to_string(core));
        separator = ',';
    }
    return note;
}

// "2,3" or "5": the processors to hold the runs to.
bool parseCores(const std::string& list) {
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        const std::string one = list.substr(at, end - at);
        if (one.empty() || one.find_first_not_of("0123456789") != std::string::npos) return false;
        const int core = std::atoi(one.c_str());
        if (core >= CPU_SETSIZE) return false;
        gCores.push_back(core);
        at = end + 1;
    }
    return !gCores.empty();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool freshDirectory(const std::string& path) {
    std::error_code e;
    stdfs::remove_all(path, e);
    return stdfs::create_directories(path, e);
}

bool copyDatabase(const std::string& from, const std::string& to) {
    if (!freshDirectory(to)) return false;
    std::error_code e;
    for (const auto& entry : stdfs::directory_iterator(from, e))
        if (!stdfs::copy_file(entry.path(), to + entry.path().filename().string(), e)) return false;
    return !e;
}

struct Variant {
    std::string name;
    bool inPlace = false;           // run on a fresh copy of the database, in that copy
    std::vector<std::string> args;  // DATA and OUT stand for the directories
};

struct Tally {
    std::vector<double> times;
    std::vector<double> loads;  // load average as each run started
    long peakKb = 0;
};

struct Spread {
    double median, low, high;
};

Spread spread(const std::vector<double>& v) {
    return {median(v), *std::min_element(v.begin(), v.end()),
            *std::max_element(v.begin(), v.end())};
}

std::vector<std::string> substituted(const std::vector<std::string>& args, const std::string& data,
                                     const std::string& out) {
    std::vector<std::string> r;
    for (const std::string& a : args) {
        if (a == "DATA")
            r.push_back(data);
        else if (a == "OUT")
            r.push_back(out);
        else
            r.push_back(a);
    }
    return r;
}

int runScenario(const Scenario& s, const std::string& work, int repeat,
                const std::vector<std::pair<std::string, std::string>>& binaries) {
    std::string data = work + "/" + s.label + "-data/";
    std::string edits = work + "/" + s.label + ".edits";
    std::string log = work + "/" + s.label + ".log";
    if (!freshDirectory(data)) return 1;
    Measure gen = runChild(
        {std::string(TOLMIR_TOOLS_DIR) + "/tolmir-gen", "--names", std::to_string(s.names),
         "--individuals", std::to_string(s.individuals), "--marriages", std::to_string(s.marriages),
         "--prefix-list", std::to_string(s.prefixLines), "--dictionary",
         std::to_string(s.dictionaryLines), "--edits", edits, std::to_string(s.edits), data},
        log);
    if (gen.exitCode != 0) {
        std::fprintf(stderr, "bench: tolmir-gen failed for %s, see %s\n", s.label, log.c_str());
        return 1;
    }

    std::vector<Variant> variants = {
        {"copy",
         false,
         {"sh", "-c", "cp \"$0\"NAME2.DAT \"$0\"INDIV2.DAT \"$0\"MARR2.DAT \"$1\"", "DATA", "OUT"}},
        {"copy + sync",
         false,
         {"sh", "-c",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one command, split for its length
          "cp \"$0\"NAME2.DAT \"$0\"INDIV2.DAT \"$0\"MARR2.DAT \"$1\" && sync \"$1\"NAME2.DAT "
          "\"$1\"INDIV2.DAT \"$1\"MARR2.DAT \"$1\"",
          "DATA", "OUT"}},
        {"floor --output", false, {BENCH_FLOOR_BINARY, "DATA", "OUT"}},
        {"floor --in-place", true, {BENCH_FLOOR_BINARY, "DATA", "DATA"}},
    };
    for (const auto& [name, binary] : binaries) {
        variants.push_back(
            {name + " --output", false, {binary, "--apply", edits, "--output", "OUT", "DATA"}});
        variants.push_back(
            {name + " --in-place", true, {binary, "--apply", edits, "--in-place", "DATA"}});
    }
    // The grouping by similar spellings of every name, where the names are the format's most.
    if (s.similar)
        for (const auto& [name, binary] : binaries)
            variants.push_back({name + " --similar", false, {binary, "--similar", "DATA"}});

    std::map<std::string, Tally> tallies;
    // Per round, the ratios of each tolmir to the yardsticks of the same round.
    std::map<std::string, std::vector<double>> ratios;
    std::vector<double> roundLoads;  // load average as each round began
    const std::string outDir = work + "/" + s.label + "-out/";
    const std::string copyDir = work + "/" + s.label + "-copy/";
    for (int round = 0; round < repeat; ++round) {
        std::vector<std::size_t> order(variants.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Each round starts one place further on, and every other round runs backwards, so
        // that each variant takes every place in turn and follows different ones: with the
        // order only reversed, the first tolmir always came after the floor or itself, and
        // was 5 to 10% slower than the same binary given again as --before.
        std::rotate(order.begin(), order.begin() + std::ptrdiff_t(round % order.size()),
                    order.end());
        if (round % 2 == 1) std::reverse(order.begin(), order.end());
        std::map<std::string, double> seconds;
        roundLoads.push_back(loadAverage());
        for (std::size_t i : order) {
            const Variant& v = variants[i];
            std::string runData = data;
            if (v.inPlace) {
                if (!copyDatabase(data, copyDir)) return 1;
                runData = copyDir;
            } else if (!freshDirectory(outDir)) {
                return 1;
            }
            ::sync();  // every run starts with nothing of an earlier one left to write
            tallies[v.name].loads.push_back(loadAverage());
            Measure m = runChild(substituted(v.args, runData, outDir), log);
            if (m.exitCode != 0) {
                std::fprintf(stderr, "bench: %s failed for %s, see %s\n", v.name.c_str(), s.label,
                             log.c_str());
                return 1;
            }
            tallies[v.name].times.push_back(m.seconds);
            tallies[v.name].peakKb = std::max(tallies[v.name].peakKb, m.peakKb);
            seconds[v.name] = m.seconds;
        }
        for (const auto& [name, binary] : binaries) {
            for (const char* mode : {"--output", "--in-place"}) {
                const std::string key = name + " " + mode;
                const double t = seconds[key];
                ratios[key + " / copy"].push_back(t / seconds["copy"]);
                ratios[key + " / copy + sync"].push_back(t / seconds["copy + sync"]);
                ratios[key + " / floor"].push_back(t / seconds[std::string("floor ") + mode]);
                if (name != binaries.front().first)
                    ratios[binaries.front().first + " " + mode + " / " + key].push_back(
                        seconds[binaries.front().first + " " + mode] / t);
            }
            const std::string similar = name + " --similar";
            if (s.similar && name != binaries.front().first)
                ratios[binaries.front().first + " --similar / " + similar].push_back(
                    seconds[binaries.front().first + " --similar"] / seconds[similar]);
        }
    }
    std::printf(
        "%s: %ld names, %ld individuals, %ld marriages, %ld prefix lines, %ld dictionary "
        "lines, %ld edits\n",
        s.label, s.names, s.individuals, s.marriages, s.prefixLines, s.dictionaryLines, s.edits);
    const Spread load = spread(roundLoads);
    std::printf("   load average %.1f (%.1f to %.1f) over %d rounds%s\n", load.median, load.low,
                load.high, repeat, coresNote().c_str());
    for (const Variant& v : variants) {
        const Tally& t = tallies[v.name];
        const Spread time = spread(t.times);
        const Spread at = spread(t.loads);
        std::printf("   %-24s %8.1f ms  (%.1f to %.1f)  peak %6ld KB  load %.1f (%.1f to %.1f)\n",
                    v.name.c_str(), time.median * 1000, time.low * 1000, time.high * 1000, t.peakKb,
                    at.median, at.low, at.high);
    }
    for (const auto& [name, values] : ratios) {
        const Spread r = spread(values);
        std::printf("   ratio %-40s %6.2f  (%.2f to %.2f)  load %.1f (%.1f to %.1f)\n",
                    name.c_str(), r.median, r.low, r.high, load.median, load.low, load.high);
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 11;
    std::string work;
    std::string only;
    std::vector<std::pair<std::string, std::string>> binaries = {{"tolmir", TOLMIR_BINARY}};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--work" && i + 1 < argc) {
            work = argv[++i];
        } else if (arg == "--before" && i + 1 < argc) {
            // LABEL=BINARY names the binary in the figures; more than one may be given.
            const std::string given = argv[++i];
            const std::size_t equals = given.find('=');
            if (equals == std::string::npos)
                binaries.push_back({"before", given});
            else
                binaries.push_back({given.substr(0, equals), given.substr(equals + 1)});
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--cores" && i + 1 < argc && parseCores(argv[i + 1])) {
            ++i;
        } else {
            std::fprintf(
                stderr,
                "usage: bench_pipeline [--repeat N] [--work DIR] [--before [LABEL=]BINARY]... "
                "[--only a|b|rss10k|rss3m] [--cores A[,B]...]\n");
            return 2;
        }
    }
    bool ownWork = work.empty();
    if (ownWork) {
        std::string pattern = (stdfs::temp_directory_path() / "tolmir-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return 1;
        work = pattern;
    }
    const Scenario scenarios[] = {
        {"a", 65535, 65535, 65535, 50, 5000, 1000, true},
        {"b", 65535, 1000000, 300000, 50, 5000, 1000},
        // Only on request: peak memory at the ends of the range of record counts.
        {"rss10k", 65535, 10000, 3000, 50, 5000, 1000},
        {"rss3m", 65535, 3000000, 900000, 50, 5000, 1000},
    };
    std::printf(
        "median of %d rounds (lowest to highest in brackets); ratios are medians of the "
        "per-round ratios; peak = largest resident set of the child\n",
        repeat);
    int rc = 0;
    for (const Scenario& s : scenarios) {
        const bool chosen = only.empty() ? std::string(s.label).size() == 1 : only == s.label;
        if (rc == 0 && chosen) rc = runScenario(s, work, repeat, binaries);
    }
    if (ownWork && rc == 0) {
        std::error_code e;
        stdfs::remove_all(work, e);
    } else if (rc != 0) {
        std::fprintf(stderr, "bench: files kept in %s\n", work.c_str());
    }
    return rc;
}
