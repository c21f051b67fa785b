// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/edits_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tolmir::cli {
namespace {

struct Field {
    std::string_view text;
    std::size_t column = 0;  // where it begins in its line, from 0
};

std::vector<Field> splitAtTabs(std::string_view line) {
    std::vector<Field> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back({line.substr(start), start});
            return fields;
        }
        fields.push_back({line.substr(start, tab - start), start});
        start = tab + 1;
    }
}

// The fields are split where the file has its tabs, before any conversion: a character
// that stands for code 9 in code page 437 is then no separator but a refused control.
Status parseLine(std::string_view written, long number, const std::string& shownName,
                 TextEncoding encoding, std::vector<EditAction>* actions) {
    const std::string place = editsPlace(shownName, number);
    std::vector<std::string> fields;
    for (const Field& field : splitAtTabs(written)) {
        std::string converted;
        Status s = inwardText(field.text, encoding, &converted, field.column);
        if (!s) return Status::invalid(place + s.message());
        fields.push_back(std::move(converted));
    }
    EditAction action;
    action.line = number;
    if (fields[0] == "delete") {
        if (fields.size() != 2)
            return Status::invalid(place + "delete takes one field after a tab: delete<TAB>NAME");
        action.kind = EditAction::Kind::remove;
        action.name = fields[1];
    } else if (fields[0] == "edit") {
        if (fields.size() != 3)
            return Status::invalid(
                place + "edit takes two fields, each after one tab: edit<TAB>NAME<TAB>NEW TEXT");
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
        return Status::invalid(place + "unknown action \"" + shownInput(fields[0], encoding) +
                               "\" (delete, edit or distinct, followed by a tab)");
    }
    actions->push_back(std::move(action));
    return Status::ok();
}

// UTF-16 in either byte order as UTF-8, a block at a time: a byte or a first surrogate at
// a block's end waits for the next block.
class Utf16Decoder {
  public:
    explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

    // Appends the UTF-8 of the whole characters of `bytes` to *out; false at a unit that
    // is no UTF-16 (a surrogate out of its pair), with *out holding what came before it.
    bool decode(std::string_view bytes, std::string* out) {
        for (char c : bytes) {
            if (!haveByte_) {
                byte_ = static_cast<std::uint8_t>(c);
                haveByte_ = true;
                continue;
            }
            haveByte_ = false;
            const auto other = static_cast<std::uint8_t>(c);
            const char16_t unit =
                static_cast<char16_t>(bigEndian_ ? byte_ << 8 | other : other << 8 | byte_);
            if (high_ != 0) {
                if (unit < 0xDC00 || unit > 0xDFFF) return false;
                append(0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (unit - 0xDC00),
                       out);
                high_ = 0;
            } else if (unit >= 0xD800 && unit <= 0xDBFF) {
                high_ = unit;
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                return false;
            } else {
                append(unit, out);
            }
        }
        return true;
    }

    // True when the text ended with a whole character.
    bool whole() const { return !haveByte_ && high_ == 0; }

  private:
    static void append(char32_t c, std::string* out) {
        if (c < 0x80) {
            *out += static_cast<char>(c);
        } else if (c < 0x800) {
            *out += static_cast<char>(0xC0 | (c >> 6));
            *out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out += static_cast<char>(0xE0 | (c >> 12));
            *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *out += static_cast<char>(0xF0 | (c >> 18));
            *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    bool bigEndian_;
    bool haveByte_ = false;
    std::uint8_t byte_ = 0;
    char16_t high_ = 0;
};

// The file a block at a time: the byte-order mark at its start, the lines, the bounds.
class EditsReader {
  public:
    EditsReader(const std::string& shownName, TextEncoding encoding,
                std::vector<EditAction>* actions)
        : shownName_(shownName), encoding_(encoding), actions_(actions) {
        actions_->clear();
    }

    Status take(std::string_view block) {
        read_ += block.size();
        if (read_ > largestEditsFile)
            return Status::invalid(shownName_ +
                                   " is larger than 64 MB (67,108,864 bytes), more than an EDITS "
                                   "file of any database holds; it was not read further");
        if (!started_) {
            // The mark decides how the rest is read: wait for its three bytes.
            start_.append(block);
            if (start_.size() < 3) return Status::ok();
            return begin();
        }
        return decoded(block);
    }

    Status finish() {
        if (!started_) {
            Status s = begin();
            if (!s) return s;
        }
        if (utf16_ && !utf16_->whole())
            return Status::invalid(editsPlace(shownName_, number_ + 1) +
                                   "the file ends within a UTF-16 character");
        return line_.empty() ? Status::ok() : endLine();
    }

  private:
    Status begin() {
        started_ = true;
        std::string_view text = start_;
        if (encoding_ != TextEncoding::cp437) {
            const bool little = text.substr(0, 2) == "\xFF\xFE";
            if (little || text.substr(0, 2) == "\xFE\xFF") {
                utf16_.emplace(!little);
                text.remove_prefix(2);
            } else if (text.substr(0, 3) == "\xEF\xBB\xBF") {
                text.remove_prefix(3);
            }
            // Either mark says the lines are Unicode, whatever the file was said to be.
            if (text.size() < start_.size()) lineEncoding_ = TextEncoding::utf8;
        }
        Status s = decoded(text);
        start_ = std::string();
        return s;
    }

    Status decoded(std::string_view block) {
        if (!utf16_) return lines(block);
        std::string utf8;
        const bool good = utf16_->decode(block, &utf8);
        Status s = lines(utf8);
        if (s && !good)
            s = Status::invalid(editsPlace(shownName_, number_ + 1) +
                                "a UTF-16 surrogate stands out of its pair: the file is no "
                                "UTF-16 text");
        return s;
    }

    Status lines(std::string_view text) {
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view piece = text.substr(0, end);
            // One more for a CR before the LF.
            if (line_.size() + piece.size() > longestEditsLine + 1) return tooLong(number_ + 1);
            line_ += piece;
            if (end == std::string_view::npos) return Status::ok();
            Status s = endLine();
            if (!s) return s;
            text.remove_prefix(end + 1);
        }
        return Status::ok();
    }

    Status endLine() {
        ++number_;
        std::string_view line = line_;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > longestEditsLine) return tooLong(number_);
        Status s;
        if (!line.empty() && line.front() != '#')
            s = parseLine(line, number_, shownName_, lineEncoding_, actions_);
        line_.clear();
        return s;
    }

    Status tooLong(long number) const {
        return Status::invalid(editsPlace(shownName_, number) +
                               "the line is longer than 4,096 bytes, more than any action "
                               "needs; it was not read further");
    }

    const std::string& shownName_;
    const TextEncoding encoding_;
    TextEncoding lineEncoding_ = encoding_;
    std::vector<EditAction>* actions_;
    std::uint64_t read_ = 0;
    bool started_ = false;
    std::string start_;
    std::optional<Utf16Decoder> utf16_;
    std::string line_;
    long number_ = 0;
};

}  // namespace

std::string editsPlace(const std::string& shownName, long line) {
    return shownName + " line " + std::to_string(line) + ": ";
}

std::string editsName(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

Status parseEdits(std::string_view text, const std::string& shownName, TextEncoding encoding,
                  std::vector<EditAction>* actions) {
    EditsReader reader(shownName, encoding, actions);
    Status s = reader.take(text);
    return s ? reader.finish() : s;
}

Status readEditsFile(FileSystem& fs, const std::string& path, TextEncoding encoding,
                     std::vector<EditAction>* actions) {
    const std::string shownName = editsName(path);
    EditsReader reader(shownName, encoding, actions);
    const FileSystem::InputBlocks take = [&reader](std::string_view block) {
        return reader.take(block);
    };
    // A pipe (standard input, <(...)) has no size to go by: what counts is all it gives.
    Status s = path == "-" ? fs.readStandardInput(take) : fs.readInput(path, take);
    return s ? reader.finish() : s;
}

}  // namespace tolmir::cli
