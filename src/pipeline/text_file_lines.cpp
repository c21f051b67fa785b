// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/text_file_lines.h"

#include <memory>

#include "util/whole_file.h"

namespace tolmir {

Status readTextFileLines(FileSystem& fs, const std::string& path, std::vector<std::string>* lines,
                         bool* found) {
    lines->clear();
    *found = false;
    int error = 0;
    FileKind kind = fs.kindOf(path, &error);
    if (kind == FileKind::missing && error != 0) {
        return fileFailure("examine", path, error);
    }
    // A directory or device of that name is no text file of ours: as good as absent.
    if (kind != FileKind::regular) return Status::ok();

    std::string text;
    Status s = readWholeFile(fs, path, &text);
    if (!s) return s;

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) end = text.size();
        std::size_t length = end - start;
        if (length > 0 && text[end - 1] == '\r') --length;
        lines->push_back(text.substr(start, length));
        start = next;
    }
    *found = true;
    return Status::ok();
}

Status appendTextFileLine(FileSystem& fs, const std::string& path, std::string_view text,
                          const FileAccess& like) {
    return appendTextFileLines(fs, path, {text}, like);
}

Status appendTextFileLines(FileSystem& fs, const std::string& path,
                           const std::vector<std::string_view>& lines, const FileAccess& like) {
    std::string line;
    // A file that cannot be examined might end without its line end: no guessing.
    int error = 0;
    const FileKind kind = fs.kindOf(path, &error);
    if (kind == FileKind::missing && error != 0) return fileFailure("examine", path, error);
    if (kind == FileKind::regular) {
        std::unique_ptr<File> existing;
        Status s = fs.openRead(path, &existing);
        std::uint64_t size = 0;
        if (s) s = existing->size(&size);
        char last = '\n';
        std::size_t got = 0;
        if (s && size > 0) s = existing->readAt(size - 1, &last, 1, &got);
        if (existing) {
            Status closed = existing->close();
            if (s) s = closed;
        }
        if (!s) return s;
        if (last != '\n') line = "\r\n";
    }
    for (const std::string_view text : lines) {
        line.append(text);
        line.append("\r\n");
    }
    std::unique_ptr<File> file;
    Status s = fs.openAppend(path, &file, like);
    if (!s) return s;
    s = file->append(line.data(), line.size());
    Status closed = file->close();
    return s ? closed : s;
}

}  // namespace tolmir
