// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/usage_counting.h"

#include <algorithm>
#include <stop_token>
#include <utility>
#include <vector>

#include "db/record_fields.h"
#include "db/record_file_reader.h"
#include "util/hand_off.h"
#include "util/worker_thread.h"

namespace tolmir {
namespace {

struct CountingPass {
    RecordKind kind;
    const char* fileName;
    const char* title;
};

constexpr CountingPass passes[] = {
    {RecordKind::individual, individualFileName, "Search each individual and count the names"},
    {RecordKind::marriage, marriageFileName, "Search the marriages and count the names"},
};

// Uses are counted in four banks, the name fields of a record taking turns, so that
// fields naming the same name do not each wait for the other's count to be stored; the
// banks are added up at the end. Every value of a two-byte field has its place, and only
// those of 1 to N are taken.
constexpr std::size_t bankCount = 4;
constexpr std::size_t bankSize = 65536;

template <RecordKind kind, std::size_t banksUsed = bankCount>
void countRecords(const std::uint8_t* records, std::int32_t n, std::vector<std::int32_t>& banks) {
    std::int32_t* bank = banks.data();
    for (std::int32_t k = 0; k < n; ++k) {
        const std::uint8_t* record =
            records + static_cast<std::size_t>(k) * RecordShape<kind>::size;
        if (isMarked<kind>(record)) continue;
        forEachNameField<kind>(record, [&](std::size_t f, std::uint16_t v) {
            // Most fields are empty; counting them all in one place would make every
            // record wait for the last one's count.
            if (v != 0) ++bank[(f % banksUsed) * bankSize + v];
        });
    }
}

// A million individuals take longer to count than the names take to load and sort, so
// each file's later records are counted meanwhile on a thread of their own, into banks
// of their own: counts are sums, whatever the split. The split falls between two of the
// reader's blocks, so that the reads, and the progress shown before a failure, are those
// of one reader going through the file. Without a thread the later records are counted
// in line when they are waited for, in file order as before.
class LaterRecords {
  public:
    // `stop` is the count's own: a stopped count stops this one too.
    LaterRecords(RecordFileReader (&readers)[2], std::stop_token stop)
        : readers_(readers), countStop_(std::move(stop)) {
        bool split = false;
        for (int k = 0; k < 2; ++k) {
            const std::int32_t total = readers[k].count();
            const auto perBlock = static_cast<std::int32_t>(std::max<std::size_t>(
                1, RecordBlockReader::blockBytes / recordSize(passes[k].kind)));
            const std::int32_t blocks = total / perBlock + (total % perBlock != 0);
            first_[k] = blocks < 2 ? total + 1 : 1 + blocks / 2 * perBlock;
            split = split || first_[k] <= total;
        }
        if (split)
            startWorkerThread(&thread_, [this](const std::stop_token& own) { countAll(own); });
    }
    LaterRecords(const LaterRecords&) = delete;
    LaterRecords& operator=(const LaterRecords&) = delete;

    // The first record of file k's later part; past its count when it is not split.
    std::int32_t firstOf(int k) const { return first_[k]; }

    // Waits for file k's later part (asked in file order): its Status, and in *next the
    // record after those counted (where a failure stopped it).
    Status wait(int k, std::int32_t* next) {
        Part part;
        if (!thread_.joinable()) {
            part = countPart(k, {});
        } else if (!parts_.take(&part)) {
            // The thread failed before it got to this part.
            part.status = parts_.status();
            part.next = first_[k];
        }
        *next = part.next;
        return part.status;
    }

    // Stops the thread and waits for it.
    void abandon() {
        thread_.request_stop();
        if (thread_.joinable()) thread_.join();
    }

    // The later records' uses, added to banks once every part has been waited for.
    void addTo(std::vector<std::int32_t>& banks) const {
        for (std::size_t v = 0; v < banks_.size(); ++v) banks[v] += banks_[v];
    }

  private:
    // Half the banks of the earlier records: the later ones are counted while the names
    // are loaded, when the memory held is at its highest.
    static constexpr std::size_t laterBanks = 2;

    struct Part {
        std::int32_t next = 0;
        Status status;
    };

    bool stopped(const std::stop_token& own) const {
        return own.stop_requested() || countStop_.stop_requested();
    }

    void countAll(const std::stop_token& own) {
        try {
            for (int k = 0; k < 2; ++k) {
                Part part = countPart(k, own);
                const bool goesOn = part.status && !stopped(own);
                if (!parts_.put(&part) || !goesOn) break;
            }
            parts_.close();
        } catch (...) {
            parts_.fail(caughtFailure());
        }
    }

    Part countPart(int k, const std::stop_token& own) {
        const std::int32_t total = readers_[k].count();
        Part part;
        std::int32_t r = first_[k];
        if (r <= total) {
            if (banks_.empty()) banks_.assign(laterBanks * bankSize, 0);
            RecordBlockReader reader = readers_[k].blockReader();
            while (r <= total && !stopped(own)) {
                const std::uint8_t* records = nullptr;
                std::int64_t n = 0;
                part.status = reader.records(r - 1, &records, &n);
                if (!part.status) break;
                withRecordKind(passes[k].kind, [&](auto kind) {
                    countRecords<kind(), laterBanks>(records, static_cast<std::int32_t>(n), banks_);
                });
                r += static_cast<std::int32_t>(n);
            }
        }
        part.next = r;
        return part;
    }

    RecordFileReader (&readers_)[2];
    std::stop_token countStop_;
    std::int32_t first_[2] = {};
    HandOff<Part> parts_;              // each part's end, in file order
    std::vector<std::int32_t> banks_;  // only the counting of the later parts touches it
    std::jthread thread_;              // last: joined before what it uses goes
};

// The banks' sums added to each entry's count, by the old number the entry holds. The
// banks are summed first, in order, so that each entry reads one number.
void addCounts(NameTable& table, const std::vector<std::int32_t>& banks) {
    std::vector<std::int32_t> sums(banks.begin(), banks.begin() + bankSize);
    for (std::size_t b = 1; b < bankCount; ++b) {
        const std::int32_t* bank = banks.data() + b * bankSize;
        for (std::size_t v = 0; v < bankSize; ++v) sums[v] += bank[v];
    }
    table.updateEach(1, table.nameCount(), [&](std::int32_t, NameEntry& entry) {
        const auto number = static_cast<std::size_t>(entry.oldNumber);
        if (number < 1 || number >= bankSize || sums[number] == 0) return false;
        entry.usageCount += sums[number];
        return true;
    });
}

}  // namespace

Status countNameUses(const DataDirectory& data, NameTable& table, RunView& view) {
    BackgroundCount counting;
    counting.start(data);
    counting.showFirstPass(view);
    return counting.finish(table, view);
}

void BackgroundCount::stop() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

void BackgroundCount::start(const DataDirectory& data) {
    stop();
    status_ = Status::ok();
    banks_.clear();
    handed_.emplace();
    // Out of memory ends the count as a failed read would, on either thread.
    const auto count = [this, &data](const std::stop_token& stop) {
        try {
            run(data, stop);
        } catch (...) {
            status_ = caughtFailure();
        }
        handed_->end();
    };
    // No thread to be had: counted here, and shown by finish() all the same.
    if (!startWorkerThread(&thread_, count)) count({});
}

void BackgroundCount::run(const DataDirectory& data, const std::stop_token& stop) {
    RecordFileReader readers[2];
    Status& s = status_;
    for (int k = 0; k < 2 && s; ++k)
        s = readers[k].open(data.fs(), data.pathOf(passes[k].fileName), passes[k].kind);
    if (!s) return;

    HandedOverView& view = *handed_;
    std::vector<std::int32_t> banks(bankCount * bankSize, 0);
    LaterRecords later(readers, stop);
    for (int k = 0; k < 2 && s; ++k) {
        const std::int32_t total = readers[k].count();
        const std::int32_t last = later.firstOf(k) - 1;
        view.announcePhase(passes[k].title);
        view.startProgress();
        for (std::int32_t r = 1; r <= last && s;) {
            if (stop.stop_requested()) return;
            const std::uint8_t* records = nullptr;
            std::int32_t n = 0;
            s = readers[k].readRecords(r, &records, &n);
            if (!s) break;
            n = std::min(n, last + 1 - r);
            withRecordKind(passes[k].kind,
                           [&](auto kind) { countRecords<kind()>(records, n, banks); });
            view.showProgressRun(r, r + n - 1, total);
            r += n;
        }
        if (s && last < total) {
            std::int32_t next = 0;
            s = later.wait(k, &next);
            if (stop.stop_requested()) return;
            view.showProgressRun(last + 1, next - 1, total);
        }
        if (s) s = readers[k].close();
    }
    later.abandon();
    if (!s) return;
    later.addTo(banks);
    banks_ = std::move(banks);
}

bool BackgroundCount::showFirstPass(RunView& view) {
    return handed_->replayThroughScale(view);
}

Status BackgroundCount::finish(NameTable& table, RunView& view) {
    handed_->replayInto(view);
    stop();
    if (!status_) return status_;
    addCounts(table, banks_);
    return Status::ok();
}

}  // namespace tolmir
