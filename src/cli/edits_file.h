// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The EDITS file of --apply: the name list editor's actions, one a line, fields separated
// by one tab:
//     delete<TAB>NAME
//     edit<TAB>NAME<TAB>NEW TEXT
//     distinct<TAB>NAME<TAB>NAME    (two names to keep apart, recorded by --apply)
// Empty lines and lines beginning with "#" are skipped; lines end in CR LF or LF. The
// file is UTF-8 (a byte-order mark at its start is skipped), Windows-1252 with
// --encoding windows-1252, or, with --encoding cp437, code page 437 bytes as the
// database holds them. A file that begins with a UTF-16 byte-order mark is UTF-16, and
// one with a UTF-8 mark UTF-8, whatever --encoding says (but cp437, whose bytes are
// taken as they are). It is read as a stream of lines, each at most `longestEditsLine`
// bytes (UTF-16 lines counted as UTF-8), the whole at most `largestEditsFile` bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/text_encoding.h"
#include "util/file_system.h"

namespace tolmir::cli {

inline constexpr std::size_t longestEditsLine = 4096;
inline constexpr std::uint64_t largestEditsFile = std::uint64_t{64} << 20;

struct EditAction {
    enum class Kind { remove, edit, distinct };
    Kind kind = Kind::remove;
    long line = 0;        // 1-based line of the file, for messages
    std::string name;     // the NAME field as written, in code page 437
    std::string newText;  // edit: what the user would type; distinct: the other name
};

// Parses the file's whole text. `shownName` is how messages name the file:
// "<shownName> line 12: edit needs NAME and NEW TEXT after it". A line of an action
// whose text cannot be converted ends the parse with a message naming the character.
Status parseEdits(std::string_view text, const std::string& shownName, TextEncoding encoding,
                  std::vector<EditAction>* actions);

// Reads and parses the file at `path` ("-": standard input) a block at a time, so that
// nothing beyond the bounds is ever kept; messages name it as editsName does.
Status readEditsFile(FileSystem& fs, const std::string& path, TextEncoding encoding,
                     std::vector<EditAction>* actions);

// How messages name the EDITS file given as `path`: as given, "-" as standard input.
std::string editsName(const std::string& path);

// The start of every message about line `line` of the file.
std::string editsPlace(const std::string& shownName, long line);

}  // namespace tolmir::cli
