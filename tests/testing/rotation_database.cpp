// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/rotation_database.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "cli/command_line.h"
#include "db/data_directory.h"
#include "db/file_names.h"
#include "rotation/old_set_record.h"
#include "rotation/rotation_journal.h"
#include "util/crc32.h"
#include "util/file_system.h"

namespace tolmir::testing {
namespace {

namespace sfs = std::filesystem;

const char* const setNames[] = {"NAME2.DAT",  "NAME2.OLD", "INDIV2.DAT",
                                "INDIV2.OLD", "MARR2.DAT", "MARR2.OLD"};

FileMap setOf(const FileMap& files) {
    FileMap set;
    for (const char* name : setNames) {
        auto it = files.find(name);
        if (it != files.end()) set[name] = it->second;
    }
    return set;
}

std::string describe(const FileMap& set) {
    std::string text;
    for (const auto& [name, bytes] : set) text += name + "(" + std::to_string(bytes.size()) + ") ";
    return text;
}

RotationDatabase make() {
    static TempDir home;  // lives for the whole test program
    const std::string source = home.makeDirectory("source");
    const std::string edits = home.file("edits.txt");
    // Through the shell, not runProgram: this database is made for the Windows build's
    // tests too, which have no child processes of their own.
    const std::string command = std::string(TOLMIR_GEN_BINARY) +
                                " --seed 7 --names 24 --individuals 60 --marriages 20 --edits " +
                                edits + " 6 " + source + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("tolmir-gen failed");

    RotationDatabase db;
    db.edits = edits;
    db.files = readFiles(source);
    // The copies an earlier run kept: the rotation must replace them, never lose the
    // originals for them.
    for (const char* base : {"NAME2", "INDIV2", "MARR2"})
        db.files[std::string(base) + ".OLD"] = std::string("earlier ") + base + ".OLD\r\n";
    db.oldSet = setOf(db.files);

    const std::string work = home.makeDirectory("work");
    db.copyInto(work);
    // A run of `editsPath` over work, its messages out of sight.
    const auto applyInPlace = [&](const std::string& editsPath, const char* which) {
        std::FILE* err = std::tmpfile();
        const int rc = cli::runCommandLine({"--apply", editsPath, "--in-place", work},
                                           systemFileSystem(), err, err);
        std::fclose(err);
        if (rc != 0) throw std::runtime_error(std::string("the ") + which + " run failed");
    };
    applyInPlace(edits, "clean");
    db.afterRun = readFiles(work);
    db.newSet = setOf(db.afterRun);
    for (const char* base : {"NAME2", "INDIV2", "MARR2"}) {
        const std::string dat = std::string(base) + ".DAT", old = std::string(base) + ".OLD";
        db.restoredSet[dat] = db.newSet[old];
        db.restoredSet[old] = db.newSet[dat];
    }

    const std::string second = home.file("second.txt");
    std::ofstream(second) << "delete\t#1\n";
    applyInPlace(second, "second");
    db.afterSecondRun = readFiles(work);
    db.secondSet = setOf(db.afterSecondRun);
    for (const char* base : {"NAME2", "INDIV2", "MARR2"}) {
        const std::string dat = std::string(base) + ".DAT", old = std::string(base) + ".OLD";
        db.generationSet[dat] = db.oldSet.at(dat);
        db.generationSet[old] = db.secondSet.at(dat);
    }
    return db;
}

}  // namespace

std::string reportWithoutTimeAndPlace(const std::string& report) {
    std::istringstream in(report);
    std::string line, text;
    while (std::getline(in, line)) {
        if (line.rfind("== ", 0) == 0 && line.find(", ") != std::string::npos)
            line = line.substr(0, line.find(", ") + 2) + "<time>";
        else if (line.rfind("directory: ", 0) == 0)
            line = "directory: <directory>";
        else if (line.rfind("output: ", 0) == 0)
            line = "output: <directory>";
        text += line + "\n";
    }
    return text;
}

FileMap readFiles(const std::string& dir) {
    FileMap files;
    for (const auto& entry : sfs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && !entry.is_symlink()) {
            files[name + "/"] = "";
            for (const auto& [inner, bytes] : readFiles(dir + name + "/"))
                if (inner.find('/') == std::string::npos) files[name + "/" + inner] = bytes;
            continue;
        }
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (name == "TOLMIR.RPT" || name == "tolmir.rpt") bytes = reportWithoutTimeAndPlace(bytes);
        files[name] = bytes;
    }
    return files;
}

void writeFiles(const std::string& dir, const FileMap& files) {
    for (const auto& [name, bytes] : files) {
        const std::size_t slash = name.find('/');
        if (slash != std::string::npos) sfs::create_directories(dir + name.substr(0, slash));
        if (slash + 1 == name.size()) continue;
        std::ofstream out(dir + name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

void RotationDatabase::copyInto(const std::string& dir) const {
    writeFiles(dir, files);
}

void RotationDatabase::copyRunInto(const std::string& dir) const {
    writeFiles(dir, afterRun);
}

namespace {

std::string reportIn(const FileMap& files) {
    const auto found = files.find("TOLMIR.RPT");
    if (found != files.end()) return found->second;
    const auto small = files.find("tolmir.rpt");
    return small != files.end() ? small->second : "";
}

// The change report must tell of the set that is there: as before the run with the old
// set, with the run's section once its set is the database, and with one section of
// --restore more once the restored set is (of --restore --generation, after the second
// run's report).
std::string withReport(const char* set, const std::string& report, const RotationDatabase& db,
                       bool check) {
    if (!check) return set;
    const std::string name = set;
    const bool restored = name == "restored" || name == "generation";
    const std::string& expected = name == "new" ? reportIn(db.afterRun)
                                  : name == "second" || name == "generation"
                                      ? reportIn(db.afterSecondRun)
                                      : reportIn(db.files);
    if (restored) {
        const std::string& run = name == "restored" ? reportIn(db.afterRun) : expected;
        const std::string added = report.size() > run.size() ? report.substr(run.size()) : "";
        const std::string heading =
            name == "restored" ? "== tolmir --restore, " : "== tolmir --restore --generation 2, ";
        if (report.compare(0, run.size(), run) == 0 && added.rfind(heading, 0) == 0 &&
            added.find("\n== ") == std::string::npos)
            return set;
    } else if (report == expected) {
        return set;
    }
    return name + ", but TOLMIR.RPT does not tell of it:\n" + report;
}

}  // namespace

std::string recordProblem(const std::string& dir) {
    const FileMap files = readFiles(dir);
    auto it = files.find(oldSetRecordName);
    if (it == files.end()) return "";
    OldSetRecord record;
    if (!decodeOldSetRecord(it->second, &record)) return "TOLMIR.FPR is damaged";
    std::string problems;
    for (std::size_t i = 0; i < rotatedBases.size(); ++i)
        for (const auto& [name, recorded] :
             {std::pair{oldNameOf(rotatedBases[i]), record.old[i]},
              std::pair{datNameOf(rotatedBases[i]), record.dat[i]}}) {
            auto file = files.find(name);
            FileFingerprint found;
            if (file != files.end())
                found = {file->second.size(),
                         tolmir::crc32(0, file->second.data(), file->second.size())};
            if (file == files.end() || found != recorded) problems += name + " differs ";
        }
    return problems;
}

std::string RotationDatabase::whichSet(const std::string& dir, bool checkReport) const {
    const std::string problem = recordProblem(dir);
    if (!problem.empty()) return "record: " + problem;
    const FileMap all = readFiles(dir);
    const std::string report = reportIn(all);
    // The .OLD files of the earlier run are there or kept in TOLMIR.BAK, whatever happened.
    for (const char* base : {"NAME2", "INDIV2", "MARR2"}) {
        const std::string old = std::string(base) + ".OLD", earlier = oldSet.at(old);
        const auto kept = all.find(std::string("TOLMIR.BAK/") + base + ".001");
        if (all.count(old) && all.at(old) == earlier) continue;
        if (kept == all.end() || kept->second != earlier) return "lost the earlier " + old;
    }
    const FileMap set = setOf(all);
    // The generations a restore of one must keep: the one restored, and the .OLD set it
    // replaced as the next.
    const auto hasGeneration = [&](int number, const FileMap& from, const char* ext) {
        for (const char* base : {"NAME2", "INDIV2", "MARR2"}) {
            const auto kept = all.find("TOLMIR.BAK/" + generationNameOf(base, number));
            if (kept == all.end() || kept->second != from.at(std::string(base) + ext)) return false;
        }
        return true;
    };
    if (set == secondSet)
        return hasGeneration(2, oldSet, ".DAT") ? withReport("second", report, *this, checkReport)
                                                : "second, without generation 2";
    if (set == generationSet)
        return hasGeneration(2, oldSet, ".DAT") && hasGeneration(3, newSet, ".DAT")
                   ? withReport("generation", report, *this, checkReport)
                   : "generation, without generations 2 and 3";
    if (set == oldSet) return withReport("old", report, *this, checkReport);
    if (set == newSet) return withReport("new", report, *this, checkReport);
    if (set == restoredSet) return withReport("restored", report, *this, checkReport);
    bool undone = true;
    for (const char* base : {"NAME2", "INDIV2", "MARR2"}) {
        const std::string dat = std::string(base) + ".DAT", old = std::string(base) + ".OLD";
        undone = undone && set.count(dat) && set.at(dat) == oldSet.at(dat) &&
                 (!set.count(old) || set.at(old) == oldSet.at(old));
    }
    if (undone) return withReport("undone", report, *this, checkReport);
    return "neither set: " + describe(set);
}

std::string leftovers(const std::string& dir) {
    std::string found;
    for (const auto& entry : sfs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name == "TOLMIR.JNL" || (name.size() > 4 && name.substr(name.size() - 4) == ".NEW"))
            found += entry.path().filename().string() + " ";
    }
    return found;
}

void writeRotationStage(const RotationDatabase& db, const std::string& dir, int renames, bool torn,
                        bool lowerCase) {
    db.copyInto(dir);
    RotationJournal journal;
    for (const char* base : {"NAME2", "INDIV2", "MARR2"}) {
        const std::string b = base;
        writeFiles(dir, {{b + ".NEW", db.newSet.at(b + ".DAT")}});
        JournalSet set = plainSet(b, true, {});
        if (!fingerprintFile(systemFileSystem(), dir + b + ".NEW", false, &set.newFile))
            throw std::runtime_error("cannot fingerprint " + b + ".NEW");
        journal.sets.push_back(set);
    }
    // The .OLD files of the earlier run are kept as generation 1 before the first rename.
    sfs::create_directory(dir + generationsFolderName);
    for (const char* base : {"NAME2", "INDIV2", "MARR2"})
        journal.keeps.push_back(
            {oldNameOf(base), generationsFolderName, generationNameOf(base, 1)});
    // The run's section of the change report, pending as the run leaves it.
    const std::string report = reportIn(db.afterRun);
    writeFiles(dir, {{reportFile.pending, report}});
    journal.ownFiles.push_back({reportFile.name,
                                reportFile.pending,
                                {report.size(), crc32(0, report.data(), report.size())}});
    if (!writeJournal(DataDirectory(systemFileSystem(), dir), journal))
        throw std::runtime_error("cannot write the journal");
    if (torn) sfs::resize_file(dir + journalName, sfs::file_size(dir + journalName) / 2);
    if (renames > 0)
        for (const JournalKeep& keep : journal.keeps)
            sfs::rename(dir + keep.from, dir + keep.folder + "/" + keep.to);
    for (int i = 0; i < renames; ++i) {
        const std::string b = journal.sets[static_cast<std::size_t>(i / 2)].base;
        const std::string from = dir + b + (i % 2 == 0 ? ".DAT" : ".NEW");
        const std::string to = dir + b + (i % 2 == 0 ? ".OLD" : ".DAT");
        // std::filesystem's rename replaces `to` on every platform; std::rename does not.
        std::error_code error;
        sfs::rename(from, to, error);
        if (error) throw std::runtime_error("cannot rename " + from + ": " + error.message());
    }
    if (!lowerCase) return;
    auto lower = [](std::string name) {
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return name;
    };
    // The folder keeps its name; the files in it are in small letters too.
    for (const auto& [name, bytes] : readFiles(dir)) {
        const std::size_t slash = name.find('/');
        if (slash + 1 == name.size()) continue;
        const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
        sfs::rename(dir + name, dir + folder + lower(name.substr(folder.size())));
    }
    for (JournalSet& set : journal.sets)
        for (std::string* name : {&set.dat, &set.newer, &set.old}) *name = lower(*name);
    for (JournalKeep& keep : journal.keeps)
        for (std::string* name : {&keep.from, &keep.to}) *name = lower(*name);
    for (JournalOwnFile& own : journal.ownFiles)
        for (std::string* name : {&own.name, &own.pending}) *name = lower(*name);
    std::string text = encodeJournal(journal);
    if (torn) text.resize(text.size() / 2);
    writeFiles(dir, {{lower(journalName), text}});
}

const RotationDatabase& rotationDatabase() {
    static const RotationDatabase db = make();
    return db;
}

std::vector<std::string> RotatingCommand::argsFor(const std::string& dir) const {
    std::vector<std::string> all = args;
    all.push_back(dir);
    return all;
}

RotatingCommand inPlaceRun() {
    const RotationDatabase& db = rotationDatabase();
    // An undo moves the earlier .OLD set back from TOLMIR.BAK: the set of before, whole.
    return {"run", db.files, {"--apply", db.edits, "--in-place"}, "old", "new", "old"};
}

RotatingCommand restoreGenerationAfterTwoRuns() {
    return {"restore of a generation",
            rotationDatabase().afterSecondRun,
            {"--restore", "--generation", "2"},
            "second",
            "generation",
            "second"};
}

RotatingCommand restoreAfterRun() {
    return {"restore", rotationDatabase().afterRun, {"--restore"}, "new", "restored", "new"};
}

}  // namespace tolmir::testing
