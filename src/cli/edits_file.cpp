#include "cli/edits_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tolmir::cli {
namespace {

std::vector<std::string> splitAtTabs(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.emplace_back(line.substr(start));
            return fields;
        }
        fields.emplace_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

Status parseLine(std::string_view written, long number, const std::string& shownName,
                 TextEncoding encoding, std::vector<EditAction>* actions) {
    std::string line;
    Status converted = inwardText(written, encoding, &line);
    if (!converted) return Status::invalid(editsPlace(shownName, number) + converted.message());
    std::vector<std::string> fields = splitAtTabs(line);
    EditAction action;
    action.line = number;
    if (fields[0] == "delete") {
        if (fields.size() != 2)
            return Status::invalid(editsPlace(shownName, number) +
                                   "delete takes one field after a tab: delete<TAB>NAME");
        action.kind = EditAction::Kind::remove;
        action.name = fields[1];
    } else if (fields[0] == "edit") {
        if (fields.size() != 3)
            return Status::invalid(
                editsPlace(shownName, number) +
                "edit takes two fields, each after one tab: edit<TAB>NAME<TAB>NEW TEXT");
        action.kind = EditAction::Kind::edit;
        action.name = fields[1];
        action.newText = fields[2];
    } else if (fields[0] == "distinct") {
        // Kept in a file beside the database for later runs, whose positions differ.
        if (fields.size() != 3 || fields[1].empty() || fields[2].empty() || fields[1][0] == '#' ||
            fields[2][0] == '#')
            return Status::invalid(editsPlace(shownName, number) +
                                   "distinct takes two names, each after one tab: "
                                   "distinct<TAB>NAME<TAB>NAME");
        action.kind = EditAction::Kind::distinct;
        action.name = fields[1];
        action.newText = fields[2];
    } else {
        return Status::invalid(editsPlace(shownName, number) + "unknown action \"" +
                               outwardText(fields[0], encoding) +
                               "\" (delete, edit or distinct, followed by a tab)");
    }
    actions->push_back(std::move(action));
    return Status::ok();
}

}  // namespace

std::string editsPlace(const std::string& shownName, long line) {
    return shownName + " line " + std::to_string(line) + ": ";
}

Status parseEdits(std::string_view text, const std::string& shownName, TextEncoding encoding,
                  std::vector<EditAction>* actions) {
    actions->clear();
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (encoding == TextEncoding::utf8 && text.substr(0, 3) == byteOrderMark) text.remove_prefix(3);
    long number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        Status s = parseLine(line, number, shownName, encoding, actions);
        if (!s) return s;
    }
    return Status::ok();
}

Status readEditsFile(FileSystem& fs, const std::string& path, TextEncoding encoding,
                     std::vector<EditAction>* actions) {
    // A pipe (/dev/stdin, <(...)) has no size to go by: what counts is all it gives.
    std::string text;
    Status s = fs.readInput(path, &text);
    if (!s) return s;
    return parseEdits(text, path, encoding, actions);
}

}  // namespace tolmir::cli
