// bench_pipeline: times `tolmir --apply EDITS --output OUT` against a plain copy of the
// same three database files, and takes the peak resident memory of each, on databases
// made by tolmir-gen. See bench/README.md.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

struct Measure {
    double seconds = 0;
    long peakKb = 0;  // ru_maxrss of the child
    int exitCode = -1;
};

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
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool freshDirectory(const std::string& path) {
    std::error_code e;
    stdfs::remove_all(path, e);
    return stdfs::create_directories(path, e);
}

int runScenario(const Scenario& s, const std::string& work, int repeat) {
    std::string data = work + "/" + s.label + "-data/";
    std::string edits = work + "/" + s.label + ".edits";
    std::string log = work + "/" + s.label + ".log";
    if (!freshDirectory(data)) return 1;
    Measure gen = runChild(
        {TOLMIR_TOOLS_DIR "/tolmir-gen", "--names", std::to_string(s.names), "--individuals",
         std::to_string(s.individuals), "--marriages", std::to_string(s.marriages), "--prefix-list",
         std::to_string(s.prefixLines), "--dictionary", std::to_string(s.dictionaryLines),
         "--edits", edits, std::to_string(s.edits), data},
        log);
    if (gen.exitCode != 0) {
        std::fprintf(stderr, "bench: tolmir-gen failed for %s, see %s\n", s.label, log.c_str());
        return 1;
    }

    std::vector<double> copyTimes, syncedTimes, runTimes;
    long copyPeak = 0, runPeak = 0;
    for (int i = 0; i < repeat; ++i) {
        // Interleaved, so that both meet the same state of the page cache.
        std::string copyDir = work + "/" + s.label + "-copy/";
        std::string outDir = work + "/" + s.label + "-out/";
        if (!freshDirectory(copyDir) || !freshDirectory(outDir)) return 1;
        Measure copy = runChild(
            {"cp", data + "NAME2.DAT", data + "INDIV2.DAT", data + "MARR2.DAT", copyDir}, log);
        // The copy again, flushed to the disk as the run flushes its new files.
        std::string syncedDir = work + "/" + s.label + "-synced/";
        if (!freshDirectory(syncedDir)) return 1;
        Measure synced = runChild(
            {"sh", "-c",
             "cp \"$0\"NAME2.DAT \"$0\"INDIV2.DAT \"$0\"MARR2.DAT \"$1\" && sync \"$1\"NAME2.DAT "
             "\"$1\"INDIV2.DAT \"$1\"MARR2.DAT \"$1\"",
             data, syncedDir},
            log);
        Measure run = runChild({TOLMIR_BINARY, "--apply", edits, "--output", outDir, data}, log);
        if (copy.exitCode != 0 || synced.exitCode != 0 || run.exitCode != 0) {
            std::fprintf(stderr, "bench: %s failed for %s, see %s\n",
                         copy.exitCode != 0 ? "cp" : "tolmir", s.label, log.c_str());
            return 1;
        }
        copyTimes.push_back(copy.seconds);
        syncedTimes.push_back(synced.seconds);
        runTimes.push_back(run.seconds);
        copyPeak = std::max(copyPeak, copy.peakKb);
        runPeak = std::max(runPeak, run.peakKb);
    }
    double copyTime = median(copyTimes), syncedTime = median(syncedTimes),
           runTime = median(runTimes);
    std::printf("%s: %ld names, %ld individuals, %ld marriages, %ld edits\n", s.label, s.names,
                s.individuals, s.marriages, s.edits);
    std::printf("   copy          %8.1f ms  peak %6ld KB\n", copyTime * 1000, copyPeak);
    std::printf("   copy + sync   %8.1f ms\n", syncedTime * 1000);
    std::printf("   tolmir        %8.1f ms  peak %6ld KB\n", runTime * 1000, runPeak);
    std::printf("   ratio %.2f to the copy, %.2f to the synced copy\n", runTime / copyTime,
                runTime / syncedTime);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 5;
    std::string work;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--work" && i + 1 < argc) {
            work = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_pipeline [--repeat N] [--work DIR]\n");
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
        {"a", 65535, 65535, 65535, 50, 5000, 1000},
        {"b", 65535, 1000000, 300000, 50, 5000, 1000},
    };
    std::printf("median of %d runs; peak = largest resident set of the child\n", repeat);
    int rc = 0;
    for (const Scenario& s : scenarios)
        if (rc == 0) rc = runScenario(s, work, repeat);
    if (ownWork && rc == 0) {
        std::error_code e;
        stdfs::remove_all(work, e);
    } else if (rc != 0) {
        std::fprintf(stderr, "bench: files kept in %s\n", work.c_str());
    }
    return rc;
}
