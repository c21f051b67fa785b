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
        case Command::restore:
            return "--restore";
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

Status parseCliOptions(const std::vector<std::string>& args, CliOptions* options) {
    *options = CliOptions();
    std::optional<Command> command;
    std::optional<std::string> rules, output, directory;
    bool inPlace = false;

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
        } else if (arg == "--restore") {
            s = setCommand(Command::restore);
        } else if (arg == "--apply") {
            s = setCommand(Command::apply);
            std::optional<std::string> edits;
            if (s) s = valueOf(&edits);
            if (s) options->editsPath = *edits;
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

    if (!command) return Status::invalid("no command given (--list, --apply, --check, --restore)");
    options->command = *command;
    bool takesDirectory = *command != Command::version;
    if (!takesDirectory && directory) return Status::invalid("--version takes no DIRECTORY");
    if (takesDirectory && !directory) return Status::invalid("no DIRECTORY given");
    if (takesDirectory && directory->empty()) return Status::invalid("DIRECTORY is empty");
    if (rules && *command != Command::list && *command != Command::apply)
        return Status::invalid("--rules goes with --list or --apply");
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
           "--in-place) [--rules R] DIRECTORY | --check DIRECTORY | --restore DIRECTORY | --help | "
           "--version\n";
}

const char* helpText() {
    return "usage: tolmir [DIRECTORY]                 the interactive run\n"
           "       tolmir --list [--rules R] DIRECTORY\n"
           "       tolmir --apply EDITS (--output OUTDIR | --in-place) [--rules R] DIRECTORY\n"
           "       tolmir --check DIRECTORY\n"
           "       tolmir --restore DIRECTORY\n"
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
           "                    renumber and rewrite the database\n"
           "  --output OUTDIR   write the new NAME2.DAT, INDIV2.DAT and MARR2.DAT into the\n"
           "                    existing directory OUTDIR; DIRECTORY is only read\n"
           "  --in-place        rewrite DIRECTORY, keeping the old files as .OLD\n"
           "  --rules R         capitalisation rules, a comma-separated subset of first (the\n"
           "                    first letter), mc (after Mc) and mac (after Mac); all off\n"
           "                    without it\n"
           "  --check           verify the database; exit status 0 when it is sound\n"
           "  --restore         go back to the .OLD set that the last run kept: it becomes\n"
           "                    the database again and the present files the .OLD set, so\n"
           "                    that a second --restore undoes the first\n"
           "  -h, --help        show this text\n"
           "  --version         show the version\n"
           "\n"
           "Exit status: 0 done, 1 refused or bad input (nothing written), 2 wrong usage.\n";
}

}  // namespace tolmir::cli
