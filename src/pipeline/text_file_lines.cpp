#include "pipeline/text_file_lines.h"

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

}  // namespace tolmir
