// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of the non-interactive front end: one command, its options and the
// data directory.

#include <string>
#include <vector>

#include "cli/text_encoding.h"
#include "phonetic/phonetic_codes.h"
#include "pipeline/spelling_rules.h"
#include "util/status.h"

namespace tolmir::cli {

enum class Command { help, version, list, apply, check, similar, edits, restore };

struct CliOptions {
    Command command = Command::help;
    SpellingRules rules;                         // --rules; all off without it
    TextEncoding encoding = TextEncoding::utf8;  // --encoding
    std::string editsPath;                       // --apply EDITS or --edits EDITS, as given
    std::string outputDir;   // --output OUTDIR, ending in "/"; empty with --in-place
    bool inPlace = false;    // --in-place
    std::string reportPath;  // --report FILE (--apply): the change report's section, as given
    std::string directory;   // DIRECTORY, ending in "/"; for --edits as given, maybe empty
    // --similar: the code (--code soundex|dm, Daitch-Mokotoff without it), --suggest EDITS
    // and --force
    phonetic::CodeKind code = phonetic::CodeKind::daitchMokotoff;
    std::string suggestPath;
    bool force = false;
    // --restore: --list shows the backups there are; --generation N brings one back
    bool restoreList = false;
    int restoreGeneration = 0;
};

// True when the arguments (after the program name) select this front end rather than
// the interactive run: any of them before a "--" is an option ("-" and at least one more
// character), other than a --rules followed by its value, which the interactive run takes
// too. After "--" every argument is a word of the directory, even one beginning with "-".
bool selectsCommandLine(const std::vector<std::string>& args);

// Fills *options; an `invalid` Status says what is wrong with the arguments.
Status parseCliOptions(const std::vector<std::string>& args, CliOptions* options);

// The interactive run's arguments, `[--rules R] [--] [DIRECTORY]`, when selectsCommandLine
// left them to it: the rules the rules dialogue starts with, and every other argument
// but the first "--", the words of the directory.
Status parseInteractiveOptions(const std::vector<std::string>& args, SpellingRules* rules,
                               std::vector<std::string>* directoryWords);

// "first,mc,mac,accents" or any comma-separated subset of them; an empty text turns all
// off.
Status parseRules(const std::string& text, SpellingRules* rules);

// A directory as given on the command line: every "\" made "/", a final "/" added.
std::string directoryPath(std::string text);

// The one short line a usage error prints: the problem, and where the usage is shown.
std::string usageError(const std::string& problem);

// The whole --help text.
const char* helpText();

// The --version text in the GNU form: name and version, copyright, licence, warranty.
const char* versionText();

}  // namespace tolmir::cli
