#include "pipeline/usage_counting.h"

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

template <RecordKind kind>
void countRecords(const std::uint8_t* records, std::int32_t n, std::vector<std::int32_t>& banks) {
    std::int32_t* bank = banks.data();
    for (std::int32_t k = 0; k < n; ++k) {
        const std::uint8_t* record =
            records + static_cast<std::size_t>(k) * RecordShape<kind>::size;
        if (isMarked<kind>(record)) continue;
        forEachNameField<kind>(record, [&](std::size_t f, std::uint16_t v) {
            // Most fields are empty; counting them all in one place would make every
            // record wait for the last one's count.
            if (v != 0) ++bank[(f % bankCount) * bankSize + v];
        });
    }
}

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
    opened_ = ended_ = stopping_ = false;
    for (int k = 0; k < 2; ++k) {
        totals_[k] = counted_[k] = 0;
        passDone_[k] = false;
    }
    status_ = Status::ok();
    // No thread to be had: counted here, and shown by finish() all the same.
    if (!startWorkerThread(&thread_, [this, &data] { run(data); })) run(data);
}

void BackgroundCount::run(const DataDirectory& data) {
    RecordFileReader readers[2];
    Status s;
    for (int k = 0; k < 2 && s; ++k)
        s = readers[k].open(data.fs(), data.pathOf(passes[k].fileName), passes[k].kind);
    {
        std::lock_guard lock(mutex_);
        opened_ = true;
        status_ = s;
        ended_ = !s;
        for (int k = 0; k < 2; ++k) totals_[k] = s ? readers[k].count() : 0;
    }
    changed_.notify_all();
    if (!s) return;

    std::vector<std::int32_t> banks(bankCount * bankSize, 0);
    for (int k = 0; k < 2 && s; ++k) {
        const std::int32_t total = readers[k].count();
        for (std::int32_t r = 1; r <= total && s;) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
            }
            const std::uint8_t* records = nullptr;
            std::int32_t n = 0;
            s = readers[k].readRecords(r, &records, &n);
            if (!s) break;
            withRecordKind(passes[k].kind,
                           [&](auto kind) { countRecords<kind()>(records, n, banks); });
            r += n;
            {
                std::lock_guard lock(mutex_);
                counted_[k] = r - 1;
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
    for (int k = 0; k < 2 && status_; ++k) {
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
    const Status s = status_;
    std::vector<std::int32_t> banks = std::move(banks_);
    lock.unlock();
    if (thread_.joinable()) thread_.join();
    if (!s) return s;
    addCounts(table, banks);
    return Status::ok();
}

}  // namespace tolmir
