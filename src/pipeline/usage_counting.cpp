// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/usage_counting.h"

#include <algorithm>
#include <vector>

#include "db/record_fields.h"
#include "db/record_file_reader.h"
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
    LaterRecords(RecordFileReader (&readers)[2], std::function<bool()> stopped)
        : readers_(readers), stopped_(std::move(stopped)) {
        bool split = false;
        for (int k = 0; k < 2; ++k) {
            const std::int32_t total = readers[k].count();
            const auto perBlock = static_cast<std::int32_t>(std::max<std::size_t>(
                1, RecordBlockReader::blockBytes / recordSize(passes[k].kind)));
            const std::int32_t blocks = total / perBlock + (total % perBlock != 0);
            parts_[k].first = blocks < 2 ? total + 1 : 1 + blocks / 2 * perBlock;
            split = split || parts_[k].first <= total;
        }
        if (split) startWorkerThread(&thread_, [this] { countAll(); });
    }
    ~LaterRecords() { abandon(); }
    LaterRecords(const LaterRecords&) = delete;
    LaterRecords& operator=(const LaterRecords&) = delete;

    // The first record of file k's later part; past its count when it is not split.
    std::int32_t firstOf(int k) const { return parts_[k].first; }

    // Waits for file k's later part: its Status, and in *next the record after those
    // counted (where a failure stopped it).
    Status wait(int k, std::int32_t* next) {
        if (!thread_.joinable()) countPart(k);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return parts_[k].done; });
        *next = parts_[k].next;
        return parts_[k].status;
    }

    // Stops the thread and waits for it.
    void abandon() {
        {
            std::lock_guard lock(mutex_);
            abandoned_ = true;
        }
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
        std::int32_t first = 0;
        std::int32_t next = 0;
        bool done = false;
        Status status;
    };

    void countAll() {
        try {
            for (int k = 0; k < 2 && countPart(k); ++k) {
            }
        } catch (...) {
            const Status failure = caughtFailure();
            {
                std::lock_guard lock(mutex_);
                for (Part& part : parts_) {
                    if (part.done) continue;
                    part.status = failure;
                    part.next = part.first;
                    part.done = true;
                }
            }
            changed_.notify_all();
        }
    }

    // Answers whether the count goes on to the next file.
    bool countPart(int k) {
        const std::int32_t total = readers_[k].count();
        Part& part = parts_[k];
        Status s;
        std::int32_t r = part.first;
        bool stopped = false;
        if (r <= total) {
            if (banks_.empty()) banks_.assign(laterBanks * bankSize, 0);
            RecordBlockReader reader = readers_[k].blockReader();
            while (r <= total) {
                {
                    std::lock_guard lock(mutex_);
                    stopped = abandoned_;
                }
                if (stopped || stopped_()) {
                    stopped = true;
                    break;
                }
                const std::uint8_t* records = nullptr;
                std::int64_t n = 0;
                s = reader.records(r - 1, &records, &n);
                if (!s) break;
                withRecordKind(passes[k].kind, [&](auto kind) {
                    countRecords<kind(), laterBanks>(records, static_cast<std::int32_t>(n), banks_);
                });
                r += static_cast<std::int32_t>(n);
            }
        }
        {
            std::lock_guard lock(mutex_);
            part.next = r;
            part.status = s;
            part.done = true;
        }
        changed_.notify_all();
        return s && !stopped;
    }

    RecordFileReader (&readers_)[2];
    std::function<bool()> stopped_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Part parts_[2];
    bool abandoned_ = false;
    std::vector<std::int32_t> banks_;  // only the counting of the later parts touches it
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
    return counting.finish(table, view, nullptr);
}

BackgroundCount::~BackgroundCount() {
    stop();
}

void BackgroundCount::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (thread_.joinable()) thread_.join();
}

void BackgroundCount::start(const DataDirectory& data) {
    stop();
    opened_ = openFailed_ = ended_ = stopping_ = false;
    for (int k = 0; k < 2; ++k) {
        totals_[k] = counted_[k] = 0;
        passDone_[k] = false;
    }
    status_ = Status::ok();
    // Out of memory ends the count as a failed read would, on either thread.
    const auto count = [this, &data] {
        try {
            run(data);
        } catch (...) {
            const Status failure = caughtFailure();
            {
                std::lock_guard lock(mutex_);
                openFailed_ = openFailed_ || !opened_;
                opened_ = true;
                status_ = failure;
                ended_ = true;
            }
            changed_.notify_all();
        }
    };
    // No thread to be had: counted here, and shown by finish() all the same.
    if (!startWorkerThread(&thread_, count)) count();
}

void BackgroundCount::run(const DataDirectory& data) {
    RecordFileReader readers[2];
    Status s;
    for (int k = 0; k < 2 && s; ++k)
        s = readers[k].open(data.fs(), data.pathOf(passes[k].fileName), passes[k].kind);
    {
        std::lock_guard lock(mutex_);
        opened_ = true;
        openFailed_ = !s;
        status_ = s;
        ended_ = !s;
        for (int k = 0; k < 2; ++k) totals_[k] = s ? readers[k].count() : 0;
    }
    changed_.notify_all();
    if (!s) return;

    std::vector<std::int32_t> banks(bankCount * bankSize, 0);
    const auto stopped = [this] {
        std::lock_guard lock(mutex_);
        return stopping_;
    };
    LaterRecords later(readers, stopped);
    for (int k = 0; k < 2 && s; ++k) {
        const std::int32_t total = readers[k].count();
        const std::int32_t last = later.firstOf(k) - 1;
        for (std::int32_t r = 1; r <= last && s;) {
            if (stopped()) return;
            const std::uint8_t* records = nullptr;
            std::int32_t n = 0;
            s = readers[k].readRecords(r, &records, &n);
            if (!s) break;
            n = std::min(n, last + 1 - r);
            withRecordKind(passes[k].kind,
                           [&](auto kind) { countRecords<kind()>(records, n, banks); });
            r += n;
            {
                std::lock_guard lock(mutex_);
                counted_[k] = r - 1;
            }
            changed_.notify_all();
        }
        if (s && last < total) {
            std::int32_t next = 0;
            s = later.wait(k, &next);
            if (stopped()) return;
            {
                std::lock_guard lock(mutex_);
                counted_[k] = next - 1;
            }
            changed_.notify_all();
        }
        if (s) s = readers[k].close();
        {
            std::lock_guard lock(mutex_);
            passDone_[k] = static_cast<bool>(s);
        }
        changed_.notify_all();
    }
    later.abandon();
    if (s) later.addTo(banks);
    {
        std::lock_guard lock(mutex_);
        status_ = s;
        ended_ = true;
        if (s) banks_ = std::move(banks);
    }
    changed_.notify_all();
}

Status BackgroundCount::finish(NameTable& table, RunView& view,
                               const std::function<void()>& alongside) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return opened_; });
    bool alongsideDone = false;
    // What is shown follows what was counted, never how far the thread has got by now: a
    // count that already failed shows its passes and the records before the failure just
    // as one still going would.
    for (int k = 0; k < 2 && !openFailed_; ++k) {
        const std::int32_t total = totals_[k];
        lock.unlock();
        view.announcePhase(passes[k].title);
        view.startProgress();
        if (!alongsideDone) {
            alongsideDone = true;
            if (alongside) alongside();
        }
        lock.lock();
        // Every record's progress, as counting it in this thread would show it.
        for (std::int32_t shown = 0;;) {
            changed_.wait(lock, [&] { return counted_[k] > shown || passDone_[k] || ended_; });
            const std::int32_t upTo = counted_[k];
            const bool done = passDone_[k] || ended_;
            lock.unlock();
            for (; shown < upTo; ++shown) view.showProgress(shown + 1, total);
            lock.lock();
            if (done && counted_[k] == shown) break;
        }
        if (!passDone_[k]) break;
    }
    changed_.wait(lock, [&] { return ended_; });
    Status s = status_;
    std::vector<std::int32_t> banks = std::move(banks_);
    lock.unlock();
    if (thread_.joinable()) thread_.join();
    if (!s) return s;
    addCounts(table, banks);
    return Status::ok();
}

}  // namespace tolmir
