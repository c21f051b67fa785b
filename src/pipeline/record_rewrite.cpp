// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/record_rewrite.h"

#include <algorithm>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/record_file_reader.h"
#include "db/record_file_writer.h"
#include "util/hand_off.h"
#include "util/worker_thread.h"

namespace tolmir {
namespace {

struct RewritePass {
    RecordKind kind;
    const char* oldName;
    const char* base;
    const char* title;
};

constexpr RewritePass passes[] = {
    {RecordKind::individual, individualFileName, individualBase, "Establishing the new INDIV2.DAT"},
    {RecordKind::marriage, marriageFileName, marriageBase, "Establishing the new MARR2.DAT"},
};

// Records r to r + n - 1 of a file, as they pass between two threads; the first
// `renumbered` of them renumbered already.
struct Block {
    std::int32_t first = 0;
    std::int32_t count = 0;
    std::int32_t renumbered = 0;
    std::vector<std::uint8_t> bytes;
};

// What the renumbering of records found, on one thread.
struct RenumberTally {
    long marked = 0;
    std::int64_t aboveCount = 0;
    std::vector<std::uint32_t> uses;  // index = old number; empty when nothing is watched

    void addTo(RenumberTally& total) const {
        total.marked += marked;
        total.aboveCount += aboveCount;
        for (std::size_t v = 0; v < uses.size(); ++v) total.uses[v] += uses[v];
    }
};

// The renumbering of a run of records of one file, which two threads share: each takes
// part of every block and keeps its own tally.
class Renumbering {
  public:
    // `watched` is null when no field's use is counted.
    Renumbering(RecordKind kind, const NewNumberMap& map, const std::uint8_t* watched)
        : kind_(kind), map_(map), watched_(watched) {}

    RenumberTally tally() const {
        RenumberTally t;
        if (watched_ != nullptr) t.uses.assign(std::size_t{65536}, 0);
        return t;
    }

    // Records 0 to n - 1 from `records`.
    void apply(std::uint8_t* records, std::int32_t n, RenumberTally* tally) const {
        const std::uint16_t* newNumberOf = map_.table();
        const std::uint16_t nameCount = map_.nameCount();
        // The fields' uses are counted in the same pass over each record as it is
        // renumbered; a run that watches nothing does not look.
        const auto each = [&](auto kind, auto watch) {
            constexpr std::size_t size = RecordShape<kind()>::size;
            for (std::int32_t k = 0; k < n; ++k) {
                std::uint8_t* record = records + static_cast<std::size_t>(k) * size;
                tally->marked += isMarked<kind()>(record);
                tally->aboveCount += renumberRecord<kind()>(record, newNumberOf, nameCount, watch);
            }
        };
        withRecordKind(kind_, [&](auto kind) {
            if (watched_ == nullptr) return each(kind, [](std::uint16_t) {});
            std::uint32_t* counts = tally->uses.data();
            const std::uint8_t* watched = watched_;
            // A branch, not an addition: few numbers are watched, and most fields name 0,
            // whose count would then be stored to again and again.
            each(kind, [&](std::uint16_t v) {
                if (watched[v] != 0) ++counts[v];
            });
        });
    }

  private:
    RecordKind kind_;
    const NewNumberMap& map_;
    const std::uint8_t* watched_;
};

// Stores renumbered blocks on a second thread while the next block is read and renumbered,
// so that the system's copy of one block into the new file overlaps the work on the next.
// The blocks reach the file in order, from that one thread; one block waits at most.
class StoringThread {
  public:
    explicit StoringThread(RecordFileWriter& writer) : writer_(writer) {
        // No thread to be had: every block is stored as it comes.
        inLine_ = !startWorkerThread(&thread_, [this](const std::stop_token&) { run(); });
    }
    // The writer's own path calls finish() and reports it; an early end has its failure.
    ~StoringThread() { finish().ignoreFailure(); }
    StoringThread(const StoringThread&) = delete;
    StoringThread& operator=(const StoringThread&) = delete;

    // Takes records r to r + n - 1 from *block, leaving a buffer to be filled anew in its
    // place; answers the failure of a block stored before, if one failed.
    Status store(std::int32_t r, std::int32_t n, std::vector<std::uint8_t>* block) {
        if (inLine_) return writer_.writeRecords(r, n, block->data());
        handed_.first = r;
        handed_.count = n;
        handed_.bytes.swap(*block);
        const bool taken = blocks_.put(&handed_);
        block->swap(handed_.bytes);
        return taken ? Status::ok() : blocks_.status();
    }

    // Waits until every block handed over is stored: the first failure, if any.
    Status finish() {
        blocks_.close();
        if (thread_.joinable()) thread_.join();
        return blocks_.status();
    }

  private:
    void run() {
        try {
            Block block;
            while (blocks_.take(&block)) {
                Status s = writer_.writeRecords(block.first, block.count, block.bytes.data());
                if (!s) {
                    blocks_.fail(s);
                    return;
                }
            }
        } catch (...) {
            blocks_.fail(caughtFailure());
        }
    }

    RecordFileWriter& writer_;
    bool inLine_ = false;
    Block handed_;  // the renumbering thread's
    HandOff<Block> blocks_{1};
    std::jthread thread_;  // last: joined before what it uses goes
};

// Reads the next block of records on a third thread while this one renumbers the block
// before, so that the system's copy out of the old file overlaps the renumbering too. The
// blocks are read in order, each once; a failed read is answered where the block it was
// for is asked for, after every block before it was handed on, as when reading in line.
// That thread renumbers the first half of each block it reads as well, with a tally of
// its own (tally(), once finished): the renumbering is the larger part of the work, and
// the reading the smaller.
class ReadingThread {
  public:
    ReadingThread(RecordFileReader& reader, const Renumbering& renumbering)
        : reader_(reader),
          total_(reader.count()),
          renumbering_(renumbering),
          tally_(renumbering.tally()) {
        inLine_ = !startWorkerThread(&thread_, [this](const std::stop_token&) { run(); });
    }
    ~ReadingThread() { finish(); }
    ReadingThread(const ReadingThread&) = delete;
    ReadingThread& operator=(const ReadingThread&) = delete;

    // The records from r on, in *block (whose buffer goes back to be read into), *n of
    // them, the first *renumbered of them renumbered already.
    Status next(std::int32_t r, std::vector<std::uint8_t>* block, std::int32_t* n,
                std::int32_t* renumbered) {
        *renumbered = 0;
        if (inLine_) return reader_.takeRecords(r, block, n);
        // Only ever asked in order, for the block read ahead. The buffer given goes back in
        // the exchange, to be read into, so that no fourth buffer is held.
        taken_.bytes.swap(*block);
        const bool took = blocks_.take(&taken_);
        block->swap(taken_.bytes);
        if (!took) {
            const Status s = blocks_.status();
            return s ? Status::ioError("the records were not read ahead") : s;
        }
        *n = taken_.count;
        *renumbered = taken_.renumbered;
        return Status::ok();
    }

    // Stops reading ahead and waits for the thread.
    void finish() {
        blocks_.close();
        if (thread_.joinable()) thread_.join();
    }

    // What this thread's renumbering found: read once finish() has joined it.
    const RenumberTally& tally() const { return tally_; }

  private:
    void run() {
        try {
            Block block;
            for (std::int32_t r = 1; r <= total_;) {
                Status s = reader_.takeRecords(r, &block.bytes, &block.count);
                if (!s) {
                    blocks_.fail(s);
                    return;
                }
                block.first = r;
                block.renumbered = block.count / 2;
                renumbering_.apply(block.bytes.data(), block.renumbered, &tally_);
                r += block.count;  // before put hands back another block
                if (!blocks_.put(&block)) return;
            }
            blocks_.close();
        } catch (...) {
            blocks_.fail(caughtFailure());
        }
    }

    RecordFileReader& reader_;
    const std::int32_t total_;
    const Renumbering& renumbering_;
    RenumberTally tally_;  // the reading thread's
    bool inLine_ = false;
    Block taken_;  // the renumbering thread's
    HandOff<Block> blocks_{1};
    std::jthread thread_;  // last: joined before what it uses goes
};

Status rewriteFile(RecordFileReader& reader, NewDatabaseSet& files, const RewritePass& pass,
                   const std::string& path, const NewNumberMap& map, RunView& view,
                   WrittenRecordFile* written, std::int64_t* zeroed, const std::uint8_t* watched,
                   std::vector<std::uint32_t>* uses) {
    view.announcePhase(pass.title);
    RecordFileWriter& writer = files.recordWriter(pass.kind);
    FileAccess access;
    Status s = files.accessFor(pass.base, &access);
    if (s) s = writer.create(files.directory().fs(), path, pass.kind, access);
    if (s) s = writer.writeHeader(reader.header().data());
    if (!s) return s;

    view.startProgress();
    const std::size_t size = recordSize(pass.kind);
    std::vector<std::uint8_t> block;
    const std::int32_t total = reader.count();
    const Renumbering renumbering(pass.kind, map, uses != nullptr ? watched : nullptr);
    // This thread counts into the caller's zeroed uses, which need no second array.
    RenumberTally tally;
    if (uses != nullptr) tally.uses.swap(*uses);
    // A block of records at a time: read ahead (and half renumbered) by one thread,
    // renumbered in the buffer read into by this one, stored by another while the next is
    // renumbered.
    StoringThread storing(writer);
    ReadingThread reading(reader, renumbering);
    for (std::int32_t r = 1; r <= total;) {
        std::int32_t n = 0;
        std::int32_t done = 0;
        s = reading.next(r, &block, &n, &done);
        if (!s) {
            // A block before this one was to be stored first: its failure comes first.
            Status stored = storing.finish();
            return stored ? s : stored;
        }
        for (std::int32_t k = 0; k < n; ++k) view.showProgress(r + k, total);
        renumbering.apply(block.data() + static_cast<std::size_t>(done) * size, n - done, &tally);
        s = storing.store(r, n, &block);
        if (!s) return s;
        r += n;
    }
    reading.finish();
    reading.tally().addTo(tally);
    if (uses != nullptr) uses->swap(tally.uses);
    const long marked = tally.marked;
    const std::int64_t aboveCount = tally.aboveCount;
    s = storing.finish();
    if (!s) return s;
    s = reader.close();
    if (!s) return s;
    *zeroed += aboveCount;
    // Every name field of a record not marked "D" now holds a value of the map.
    written->count = total;
    written->marked = marked;
    written->highestField = map.highest();
    return writer.complete();
}

}  // namespace

NewNumberMap::NewNumberMap(std::vector<std::uint16_t> newNumbers)
    : newNumbers_(std::move(newNumbers)),
      nameCount_(static_cast<std::uint16_t>(newNumbers_.empty() ? 0 : newNumbers_.size() - 1)) {
    newNumbers_.resize(std::size_t{65536}, 0);
}

std::uint16_t NewNumberMap::highest() const {
    std::uint16_t h = 0;
    for (std::uint16_t v : newNumbers_) h = std::max(h, v);
    return h;
}

Status NewNumberMap::build(const NameTable& table, NewNumberMap* map) {
    const std::int32_t nameCount = table.nameCount();
    std::vector<std::uint16_t> numbers(static_cast<std::size_t>(nameCount) + 1, 0);
    NameEntry entry;
    for (std::int32_t i = 1; i <= nameCount; ++i) {
        table.get(i, &entry);
        // Entry i must be old name number i; any other order would give every record
        // the numbers of the wrong names.
        if (entry.oldNumber != i) {
            return Status::invalid("cannot renumber the records: entry " + std::to_string(i) +
                                   " of the name table holds old name number " +
                                   std::to_string(entry.oldNumber));
        }
        // Writing a number that names nothing, or the wrong name after wrapping into
        // two bytes, would silently damage every record that uses it.
        if (entry.newNumber < 0 || entry.newNumber > nameCount) {
            return Status::invalid("cannot renumber name " + std::to_string(i) + " (" +
                                   trimmedName(entry) + "): its new number " +
                                   std::to_string(entry.newNumber) + " is outside 0 to " +
                                   std::to_string(nameCount));
        }
        numbers[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(entry.newNumber);
    }
    *map = NewNumberMap(std::move(numbers));
    return Status::ok();
}

int renumberRecord(RecordKind kind, const NewNumberMap& map, std::uint8_t* record) {
    return withRecordKind(
        kind, [&](auto k) { return renumberRecord<k()>(record, map.table(), map.nameCount()); });
}

Status rewriteRecordFiles(const DataDirectory& source, NewDatabaseSet& files,
                          const NameTable& table, RunView& view, ZeroedFields* zeroed,
                          WrittenRecordFile* written) {
    NewNumberMap map({});
    RecordFilesRewrite rewrite;
    Status s = NewNumberMap::build(table, &map);
    if (s) s = rewrite.open(source, files);
    if (s) s = rewrite.write(map, view, zeroed, written);
    if (!s) files.abandon().ignoreFailure();  // the rewrite's failure is the one told
    return s;
}

Status RecordFilesRewrite::open(const DataDirectory& source, NewDatabaseSet& files) {
    // Both old files are checked before anything is written.
    for (int k = 0; k < 2; ++k) {
        Status s = readers_[k].open(source.fs(), source.pathOf(passes[k].oldName), passes[k].kind);
        if (!s) return s;
    }
    for (int k = 0; k < 2; ++k) paths_[k] = files.pathOf(passes[k].base);
    Status s = files.lookUpAccess();
    if (!s) return s;
    files_ = &files;
    return Status::ok();
}

Status RecordFilesRewrite::write(const NewNumberMap& map, RunView& view, ZeroedFields* zeroed,
                                 WrittenRecordFile* written, FieldUses* uses) {
    if (files_ == nullptr) return Status::invalid("the record files were not opened to rewrite");
    ZeroedFields counted;
    std::int64_t* tallies[2] = {&counted.individual, &counted.marriage};
    WrittenRecordFile seen[2];
    std::vector<std::uint32_t>* perFile[2] = {nullptr, nullptr};
    if (uses) {
        uses->watched.resize(std::size_t{65536}, 0);
        uses->individual.assign(std::size_t{65536}, 0);
        uses->marriage.assign(std::size_t{65536}, 0);
        // Nothing watched, nothing to count: the records go by without a look.
        if (std::find(uses->watched.begin(), uses->watched.end(), 1) != uses->watched.end()) {
            perFile[0] = &uses->individual;
            perFile[1] = &uses->marriage;
        }
    }
    for (int k = 0; k < 2; ++k) {
        Status s = rewriteFile(readers_[k], *files_, passes[k], paths_[k], map, view, &seen[k],
                               tallies[k], uses ? uses->watched.data() : nullptr, perFile[k]);
        if (!s) return s;
    }
    if (zeroed) *zeroed = counted;
    if (written)
        for (int k = 0; k < 2; ++k) written[k] = seen[k];
    return Status::ok();
}

}  // namespace tolmir
