// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/source_content.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "util/crc32.h"
#include "util/worker_thread.h"

namespace tolmir {
namespace {

// Parts large enough that a thread's work outweighs its start, small enough that the
// largest file is shared out; read through a small buffer, so that memory stays flat.
constexpr std::uint64_t partBytes = 4 * 1024 * 1024;
constexpr std::size_t bufferBytes = 128 * 1024;

struct Part {
    std::size_t file = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    // What was read: `got` is short of `length` only when the file ends sooner.
    std::uint64_t got = 0;
    std::uint32_t crc = 0;
    Status status;
};

void sumPart(File& file, Part& part) {
    std::vector<unsigned char> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(bufferBytes, part.length)));
    while (part.got < part.length) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(buffer.size(), part.length - part.got));
        std::size_t got = 0;
        part.status = file.readAt(part.offset + part.got, buffer.data(), want, &got);
        if (!part.status) return;
        part.crc = crc32(part.crc, buffer.data(), got);
        part.got += got;
        if (got < want) return;
    }
}

}  // namespace

Status sumFiles(FileSystem& fs, const std::vector<std::string>& paths, unsigned threads,
                std::vector<std::optional<FileFingerprint>>* sums) {
    sums->assign(paths.size(), std::nullopt);
    std::vector<std::unique_ptr<File>> files(paths.size());
    std::vector<Part> parts;
    Status s;
    for (std::size_t i = 0; s && i < paths.size(); ++i) {
        s = fs.openRead(paths[i], &files[i]);
        if (!s && s.code() == Status::Code::notFound) {
            s = Status::ok();
            continue;
        }
        std::uint64_t size = 0;
        if (s) s = files[i]->size(&size);
        (*sums)[i] = FileFingerprint();
        for (std::uint64_t offset = 0; s && offset < size; offset += partBytes)
            parts.push_back({i, offset, std::min(partBytes, size - offset), 0, 0, Status::ok()});
    }
    if (s) {
        // Every thread takes the next part until none is left; reads at an offset share the
        // open files.
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t k; (k = next.fetch_add(1)) < parts.size();)
                sumPart(*files[parts[k].file], parts[k]);
        };
        std::vector<std::thread> helpers;
        const std::size_t wanted = std::min<std::size_t>(threads, parts.size());
        for (std::size_t t = 1; t < wanted; ++t) {
            std::thread helper;
            if (!startWorkerThread(&helper, work)) break;
            helpers.push_back(std::move(helper));
        }
        work();
        for (std::thread& helper : helpers) helper.join();
    }
    // The parts of each file in order; one that ended short ends the file there.
    std::vector<bool> ended(paths.size(), false);
    for (const Part& part : parts) {
        if (s && !part.status) s = part.status;
        if (!s || ended[part.file]) continue;
        FileFingerprint& sum = *(*sums)[part.file];
        sum.crc = crc32Combine(sum.crc, part.crc, part.got);
        sum.size += part.got;
        ended[part.file] = part.got < part.length;
    }
    for (std::unique_ptr<File>& file : files)
        if (file) {
            Status closed = file->close();
            if (s) s = closed;
        }
    return s;
}

SourceContent::SourceContent(FileSystem& fs, std::vector<std::string> paths)
    : fs_(&fs), paths_(std::move(paths)) {
    if (!startWorkerThread(&thread_, [this] { sum(); })) sum();
}

SourceContent::~SourceContent() {
    if (thread_.joinable()) thread_.join();
}

void SourceContent::sum() {
    // Two threads: the run goes on beside them and has the time they take.
    status_ = sumFiles(*fs_, paths_, 2, &sums_);
}

Status SourceContent::sums(std::vector<std::optional<FileFingerprint>>* sums) {
    if (thread_.joinable()) thread_.join();
    *sums = sums_;
    return status_;
}

}  // namespace tolmir
