#pragma once
// The command line of the non-interactive front end: one command, its options and the
// data directory.

#include <string>
#include <vector>

#include "pipeline/spelling_rules.h"
#include "util/status.h"

namespace tolmir::cli {

enum class Command { help, version, list, apply, check, restore };

struct CliOptions {
    Command command = Command::help;
    SpellingRules rules;    // --rules; all off without it
    std::string editsPath;  // --apply EDITS, as given
    std::string outputDir;  // --output OUTDIR, ending in "/"; empty with --in-place
    bool inPlace = false;   // --in-place
    std::string directory;  // DIRECTORY, ending in "/"
};

// True when the arguments (after the program name) select this front end rather than
// the interactive run: any of them begins with "--" or is "-h".
bool selectsCommandLine(const std::vector<std::string>& args);

// Fills *options; an `invalid` Status says what is wrong with the arguments.
Status parseCliOptions(const std::vector<std::string>& args, CliOptions* options);

// "first,mc,mac" or any comma-separated subset of them; an empty text turns all off.
Status parseRules(const std::string& text, SpellingRules* rules);

// A directory as given on the command line: every "\" made "/", a final "/" added.
std::string directoryPath(std::string text);

// The one-line synopsis shown after a usage error, and the whole --help text.
const char* usageLine();
const char* helpText();

}  // namespace tolmir::cli
