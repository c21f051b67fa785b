// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/source_content.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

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

// Each file that is there opened, and cut into parts; a missing file has no sum.
Status openParts(FileSystem& fs, const std::vector<std::string>& paths,
                 std::vector<std::unique_ptr<File>>& files, std::vector<Part>& parts,
                 std::vector<std::optional<FileFingerprint>>* sums) {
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
    return s;
}

// Every thread takes the next part until none is left; reads at an offset share the
// open files.
Status sumParts(const std::vector<std::unique_ptr<File>>& files, std::vector<Part>& parts,
                unsigned threads) {
    // A thread that fails (out of memory) takes the rest of the parts with it, so that
    // the others stop too, and hands its failure over rather than ending the program.
    std::atomic<std::size_t> next{0};
    const std::size_t wanted =
        std::max<std::size_t>(1, std::min<std::size_t>(std::max(threads, 1u), parts.size()));
    std::vector<Status> failures(wanted);
    const auto work = [&](std::size_t t) {
        try {
            for (std::size_t k; (k = next.fetch_add(1)) < parts.size();)
                sumPart(*files[parts[k].file], parts[k]);
        } catch (...) {
            failures[t] = caughtFailure();
            next = parts.size();
        }
    };
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < wanted; ++t) {
        std::jthread helper;
        if (!startWorkerThread(&helper, [&work, t](const std::stop_token&) { work(t); })) break;
        helpers.push_back(std::move(helper));
    }
    work(0);
    for (std::jthread& helper : helpers) helper.join();
    for (const Status& failure : failures)
        if (!failure) return failure;
    return Status::ok();
}

// The parts of each file in order; one that ended short ends the file there.
Status combineParts(const std::vector<Part>& parts, std::size_t fileCount,
                    std::vector<std::optional<FileFingerprint>>* sums) {
    std::vector<bool> ended(fileCount, false);
    for (const Part& part : parts) {
        if (!part.status) return part.status;
        if (ended[part.file]) continue;
        FileFingerprint& sum = *(*sums)[part.file];
        sum.crc = crc32Combine(sum.crc, part.crc, part.got);
        sum.size += part.got;
        ended[part.file] = part.got < part.length;
    }
    return Status::ok();
}

}  // namespace

Status sumFiles(FileSystem& fs, const std::vector<std::string>& paths, unsigned threads,
                std::vector<std::optional<FileFingerprint>>* sums) {
    sums->assign(paths.size(), std::nullopt);
    std::vector<std::unique_ptr<File>> files(paths.size());
    std::vector<Part> parts;
    Status s = openParts(fs, paths, files, parts, sums);
    if (s) s = sumParts(files, parts, threads);
    if (s) s = combineParts(parts, paths.size(), sums);
    for (std::unique_ptr<File>& file : files)
        if (file) {
            Status closed = file->close();
            if (s) s = closed;
        }
    return s;
}

unsigned contentThreads() {
    return std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
}

SourceContent::SourceContent(FileSystem& fs, const std::vector<std::string>& paths) {
    // Summed before the run goes on, not beside it: the run's file operations then come in
    // one order whatever the threads do, and a failure at any of them is met at the same
    // point of every run. On all cores this costs about what the check before the commit
    // costs.
    try {
        status_ = sumFiles(fs, paths, contentThreads(), &sums_);
    } catch (...) {
        status_ = caughtFailure();
    }
}

Status SourceContent::sums(std::vector<std::optional<FileFingerprint>>* sums) const {
    *sums = sums_;
    return status_;
}

}  // namespace tolmir
