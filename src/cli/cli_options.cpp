#include "cli/cli_options.h"

#include <cstddef>
#include <optional>

namespace tolmir::cli {
namespace {

bool beginsWithDashes(const std::string& arg) {
    return arg.size() >= 2 && arg.compare(0, 2, "--") == 0;
}

const char* commandName(Command command) {
    switch (command) {
        case Command::help:
            return "--help";
        case Command::version:
            return "--version";
        case Command::list:
            return "--list";
        case Command::apply:
            return "--apply";
        case Command::check:
            return "--check";
        case Command::similar:
            return "--similar";
        case Command::edits:
            return "--edits";
    }
    return "";
}

}  // namespace

bool selectsCommandLine(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (beginsWithDashes(arg) || arg == "-h") return true;
    return false;
}

std::string directoryPath(std::string text) {
    for (char& c : text)
        if (c == '\\') c = '/';
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

Status parseRules(const std::string& text, SpellingRules* rules) {
    *rules = SpellingRules();
    if (text.empty()) return Status::ok();
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string rule =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (rule == "first") {
            rules->capitalizeFirst = true;
        } else if (rule == "mc") {
            rules->capitalizeAfterMc = true;
        } else if (rule == "mac") {
            rules->capitalizeAfterMac = true;
        } else {
            return Status::invalid("--rules takes first, mc and mac separated by commas, not \"" +
                                   rule + "\"");
        }
        if (comma == std::string::npos) return Status::ok();
        start = comma + 1;
    }
}

namespace {

// The options that go with --similar alone.
Status similarOptions(Command command, const std::optional<std::string>& code,
                      const std::optional<std::string>& suggest, bool force, CliOptions* options) {
    if (command != Command::similar) {
        if (code) return Status::invalid("--code goes with --similar");
        if (suggest) return Status::invalid("--suggest goes with --similar");
        if (force) return Status::invalid("--force goes with --similar --suggest");
        return Status::ok();
    }
    if (code && *code == "soundex") {
        options->code = phonetic::CodeKind::soundex;
    } else if (code && *code != "dm") {
        return Status::invalid("--code takes soundex or dm, not \"" + *code + "\"");
    }
    if (suggest && suggest->empty()) return Status::invalid("EDITS of --suggest is empty");
    if (force && !suggest) return Status::invalid("--force goes with --suggest");
    if (suggest) options->suggestPath = *suggest;
    options->force = force;
    return Status::ok();
}

}  // namespace

Status parseCliOptions(const std::vector<std::string>& args, CliOptions* options) {
    *options = CliOptions();
    std::optional<Command> command;
    std::optional<std::string> rules, output, directory, code, suggest;
    bool inPlace = false;
    bool force = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option's value must follow it and may not look like another option.
        auto valueOf = [&](std::optional<std::string>* value) {
            if (*value) return Status::invalid(arg + " given twice");
            if (i + 1 >= args.size() || beginsWithDashes(args[i + 1]))
                return Status::invalid(arg + " needs a value");
            *value = args[++i];
            return Status::ok();
        };
        auto setCommand = [&](Command c) {
            if (command)
                return Status::invalid(std::string(commandName(*command)) + " and " + arg +
                                       " cannot be combined");
            command = c;
            return Status::ok();
        };
        Status s;
        if (arg == "--help" || arg == "-h") {
            // Help wins over everything else on the line.
            *options = CliOptions();
            options->command = Command::help;
            return Status::ok();
        } else if (arg == "--version") {
            s = setCommand(Command::version);
        } else if (arg == "--list") {
            s = setCommand(Command::list);
        } else if (arg == "--check") {
            s = setCommand(Command::check);
        } else if (arg == "--apply") {
            s = setCommand(Command::apply);
            std::optional<std::string> edits;
            if (s) s = valueOf(&edits);
            if (s) options->editsPath = *edits;
        } else if (arg == "--similar") {
            s = setCommand(Command::similar);
        } else if (arg == "--edits") {
            s = setCommand(Command::edits);
            std::optional<std::string> edits;
            if (s) s = valueOf(&edits);
            if (s) options->editsPath = *edits;
        } else if (arg == "--code") {
            s = valueOf(&code);
        } else if (arg == "--suggest") {
            s = valueOf(&suggest);
        } else if (arg == "--force") {
            if (force) s = Status::invalid("--force given twice");
            force = true;
        } else if (arg == "--output") {
            s = valueOf(&output);
        } else if (arg == "--in-place") {
            if (inPlace) s = Status::invalid("--in-place given twice");
            inPlace = true;
        } else if (arg == "--rules") {
            s = valueOf(&rules);
        } else if (arg.size() > 1 && arg[0] == '-') {
            s = Status::invalid("unknown option " + arg);
        } else if (directory) {
            s = Status::invalid("more than one DIRECTORY given: " + *directory + " and " + arg);
        } else {
            directory = arg;
        }
        if (!s) return s;
    }

    if (!command)
        return Status::invalid("no command given (--list, --apply, --check, --similar, --edits)");
    options->command = *command;
    if (Status given = similarOptions(*command, code, suggest, force, options); !given)
        return given;
    if (*command == Command::edits) {
        // The interactive run takes its directory as it takes it without --edits.
        if (options->editsPath.empty()) return Status::invalid("EDITS is empty");
        if (rules || output || inPlace)
            return Status::invalid("--edits takes only EDITS and DIRECTORY; the run asks the rest");
        if (directory) options->directory = *directory;
        return Status::ok();
    }
    bool takesDirectory = *command != Command::version;
    if (!takesDirectory && directory) return Status::invalid("--version takes no DIRECTORY");
    if (takesDirectory && !directory) return Status::invalid("no DIRECTORY given");
    if (takesDirectory && directory->empty()) return Status::invalid("DIRECTORY is empty");
    if (rules && *command != Command::list && *command != Command::apply &&
        *command != Command::similar)
        return Status::invalid("--rules goes with --list, --apply or --similar");
    if ((output || inPlace) && *command != Command::apply)
        return Status::invalid(std::string(output ? "--output" : "--in-place") +
                               " goes with --apply");
    if (*command == Command::apply) {
        if (output && inPlace) return Status::invalid("--output and --in-place cannot be combined");
        if (!output && !inPlace)
            return Status::invalid("--apply needs --output OUTDIR or --in-place");
        if (output && output->empty()) return Status::invalid("OUTDIR is empty");
        if (options->editsPath.empty()) return Status::invalid("EDITS is empty");
    }
    if (rules) {
        Status s = parseRules(*rules, &options->rules);
        if (!s) return s;
    }
    if (directory) options->directory = directoryPath(*directory);
    if (output) options->outputDir = directoryPath(*output);
    options->inPlace = inPlace;
    return Status::ok();
}

const char* usageLine() {
    return "usage: tolmir --list [--rules R] DIRECTORY | --apply EDITS (--output OUTDIR | "
           "--in-place) [--rules R] DIRECTORY | --check DIRECTORY | --similar [--code C] [--rules "
           "R] "
           "[--suggest EDITS [--force]] DIRECTORY | --edits EDITS [DIRECTORY] | --help | "
           "--version\n";
}

const char* helpText() {
    return "usage: tolmir [DIRECTORY]                 the interactive run\n"
           "       tolmir --list [--rules R] DIRECTORY\n"
           "       tolmir --apply EDITS (--output OUTDIR | --in-place) [--rules R] DIRECTORY\n"
           "       tolmir --check DIRECTORY\n"
           "       tolmir --similar [--code soundex|dm] [--rules R] [--suggest EDITS [--force]]\n"
           "              DIRECTORY\n"
           "       tolmir --edits EDITS [DIRECTORY]   the interactive run with EDITS applied\n"
           "       tolmir --help | --version\n"
           "\n"
           "Cleans the surname index of the database in DIRECTORY (NAME2.DAT, INDIV2.DAT,\n"
           "MARR2.DAT; file names found without regard to case).\n"
           "\n"
           "  --list            write the alphabetised names after the spelling rules and the\n"
           "                    dictionary: position, count and name, separated by tabs;\n"
           "                    nothing is written to disk\n"
           "  --apply EDITS     apply the editor actions of the file EDITS, one a line:\n"
           "                      delete<TAB>NAME\n"
           "                      edit<TAB>NAME<TAB>NEW TEXT\n"
           "                    (empty lines and lines beginning with # are skipped), then\n"
           "                    renumber and rewrite the database; NAME or NEW TEXT #POS (#\n"
           "                    and digits) is the name at that position of --list\n"
           "  --output OUTDIR   write the new NAME2.DAT, INDIV2.DAT and MARR2.DAT into the\n"
           "                    existing directory OUTDIR; DIRECTORY is only read\n"
           "  --in-place        rewrite DIRECTORY, keeping the old files as .OLD\n"
           "  --rules R         capitalisation rules, a comma-separated subset of first (the\n"
           "                    first letter), mc (after Mc) and mac (after Mac); all off\n"
           "                    without it\n"
           "  --check           verify the database; exit status 0 when it is sound\n"
           "  --similar         write the listed names in groups of similar spellings:\n"
           "                    group, code, count and name, separated by tabs\n"
           "  --code C          the phonetic code of --similar: dm (Daitch-Mokotoff, the\n"
           "                    default) or soundex\n"
           "  --suggest EDITS   with --similar: also write EDITS merging each group into its\n"
           "                    most used name, every line commented out; --force replaces an\n"
           "                    existing file\n"
           "  --edits EDITS     the interactive run with the EDITS actions applied in the name\n"
           "                    list editor before it shows the list\n"

           "  -h, --help        show this text\n"
           "  --version         show the version\n"
           "\n"
           "In the name list editor F3 shows the similar spellings of the current name and F4\n"
           "moves to the next of them.\n"
           "\n"
           "Exit status: 0 done, 1 refused or bad input (nothing written), 2 wrong usage.\n";
}

}  // namespace tolmir::cli
