#pragma once
// The EDITS file of --apply: the name list editor's actions, one a line, fields separated
// by one tab:
//     delete<TAB>NAME
//     edit<TAB>NAME<TAB>NEW TEXT
//     distinct<TAB>NAME<TAB>NAME    (two names to keep apart, recorded by --apply)
// Empty lines and lines beginning with "#" are skipped; lines end in CR LF or LF. The
// file is UTF-8 (a byte-order mark at its start is skipped) or, with --encoding cp437,
// code page 437 bytes as the database holds them.

#include <string>
#include <string_view>
#include <vector>

#include "cli/text_encoding.h"
#include "util/file_system.h"

namespace tolmir::cli {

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

// Reads and parses the file at `path`; messages name it as given.
Status readEditsFile(FileSystem& fs, const std::string& path, TextEncoding encoding,
                     std::vector<EditAction>* actions);

// The start of every message about line `line` of the file.
std::string editsPlace(const std::string& shownName, long line);

}  // namespace tolmir::cli
