// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "util/path_text.h"

namespace tolmir::cli {
namespace {

// A bare "--" counts too, while "-h" and "-" do not. A path that really begins with two dashes can
// still be given as "./--name".
bool beginsWithDashes(const std::string& arg) {
    return arg.size() >= 2 && arg.compare(0, 2, "--") == 0;
}

// "-x", "--xyz": an option, known or not; a lone "-" is not one.
bool looksLikeOption(const std::string& arg) {
    return arg.size() >= 2 && arg[0] == '-';
}

// Gives the spelling used in messages; "-h" has none of its own. The switch has no default label,
// so a compiler that checks enum switches can point out a command added without a name here.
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
        case Command::restore:
            return "--restore";
    }
    return "";
}

}  // namespace

bool selectsCommandLine(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") return false;  // the rest are the directory's words
        if (args[i] == "--rules" && i + 1 < args.size() && !beginsWithDashes(args[i + 1])) {
            ++i;
            continue;
        }
        // An unknown option is the command line's to refuse, never a directory's word.
        if (looksLikeOption(args[i])) return true;
    }
    return false;
}

Status parseInteractiveOptions(const std::vector<std::string>& args, SpellingRules* rules,
                               std::vector<std::string>* directoryWords) {
    *rules = SpellingRules();
    directoryWords->clear();
    bool rulesGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!optionsEnded && args[i] == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || args[i] != "--rules") {
            directoryWords->push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) return Status::invalid("--rules needs a value");
        if (rulesGiven) return Status::invalid("--rules given twice");
        rulesGiven = true;
        Status s = parseRules(args[++i], rules);
        if (!s) return s;
    }
    return Status::ok();
}

std::string directoryPath(std::string text) {
    return withFinalSeparator(pathAsGiven(std::move(text)));
}

// Each rule only switches its flag on, so order and repeats make no difference. For "first,mc" the
// first comma is at 5, which yields "first" and moves start to 6; no comma follows, so the rest,
// "mc", is the last rule.
Status parseRules(const std::string& text, SpellingRules* rules) {
    *rules = SpellingRules();
    // Without this the loop would cut one empty rule from the empty text and refuse it.
    if (text.empty()) return Status::ok();
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        // Names must match exactly, with no trimming and no change of case: "first, mc" fails on "
        // mc".
        std::string rule =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (rule == "first") {
            rules->capitalizeFirst = true;
        } else if (rule == "mc") {
            rules->capitalizeAfterMc = true;
        } else if (rule == "mac") {
            rules->capitalizeAfterMac = true;
        } else if (rule == "accents") {
            rules->accents = true;
        } else {
            // An empty piece ends here as well, so "first," and "first,,mc" are refused. Flags set
            // by earlier pieces stay set.
            return Status::invalid(
                "--rules takes first, mc, mac and accents separated by commas, not \"" + rule +
                "\"");
        }
        if (comma == std::string::npos) return Status::ok();
        // After a trailing comma start equals the length of the text, which find and substr both
        // accept; they give the empty last piece.
        start = comma + 1;
    }
}

namespace {

// The options that go with --similar alone.
Status similarOptions(Command command, const std::optional<std::string>& code,
                      const std::optional<std::string>& suggest, bool force, CliOptions* options) {
    // With another command these options are refused rather than ignored, so a user learns that
    // they had no effect. Nothing is written to options on this path.
    if (command != Command::similar) {
        if (code) return Status::invalid("--code goes with --similar");
        if (suggest) return Status::invalid("--suggest goes with --similar");
        if (force) return Status::invalid("--force goes with --similar --suggest");
        return Status::ok();
    }
    // "dm" matches neither branch and leaves options->code as the reset in parseCliOptions set it,
    // just as when --code is absent.
    if (code && *code == "soundex") {
        options->code = phonetic::CodeKind::soundex;
    } else if (code && *code != "dm") {
        return Status::invalid("--code takes soundex or dm, not \"" + *code + "\"");
    }
    // A value can be present and still empty, as in --suggest "". Refusing it here lets an empty
    // suggestPath stand for no --suggest at all.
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
    std::optional<std::string> rules, encoding, output, directory, code, suggest, report;
    std::optional<std::string> generation;
    bool inPlace = false;
    bool force = false;
    bool restoreList = false;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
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
        if (optionsEnded) {
            s = directory ? Status::invalid("more than one DIRECTORY given: " + *directory +
                                            " and " + arg)
                          : Status::ok();
            if (s) directory = arg;
        } else if (arg == "--help" || arg == "-h") {
            // Help wins over everything else on the line.
            *options = CliOptions();
            options->command = Command::help;
            return Status::ok();
        } else if (arg == "--version") {
            s = setCommand(Command::version);
        } else if (arg == "--list" && command == Command::restore) {
            // --restore --list: the backups, not the names.
            if (restoreList) s = Status::invalid("--list given twice");
            restoreList = true;
        } else if (arg == "--list") {
            s = setCommand(Command::list);
        } else if (arg == "--check") {
            s = setCommand(Command::check);
        } else if (arg == "--restore" && command == Command::list && !restoreList) {
            command = Command::restore;
            restoreList = true;
        } else if (arg == "--restore") {
            s = setCommand(Command::restore);
        } else if (arg == "--generation") {
            s = valueOf(&generation);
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
        } else if (arg == "--report") {
            s = valueOf(&report);
        } else if (arg == "--in-place") {
            if (inPlace) s = Status::invalid("--in-place given twice");
            inPlace = true;
        } else if (arg == "--rules") {
            s = valueOf(&rules);
        } else if (arg == "--encoding") {
            s = valueOf(&encoding);
        } else if (looksLikeOption(arg)) {
            s = Status::invalid("unknown option " + arg);
        } else if (directory) {
            s = Status::invalid("more than one DIRECTORY given: " + *directory + " and " + arg);
        } else {
            directory = arg;
        }
        if (!s) return s;
    }

    if (!command)
        return Status::invalid(
            "no command given (--list, --apply, --check, --similar, --edits, --restore)");
    options->command = *command;
    if (Status given = similarOptions(*command, code, suggest, force, options); !given)
        return given;
    // The interactive run of --edits takes its directory as it takes it without --edits.
    const bool interactive = *command == Command::edits;
    if (interactive && options->editsPath.empty()) return Status::invalid("EDITS is empty");
    if (interactive && (output || inPlace))
        return Status::invalid(std::string(output ? "--output" : "--in-place") +
                               " goes with --apply");
    bool takesDirectory = *command != Command::version && !interactive;
    if (*command == Command::version && directory)
        return Status::invalid("--version takes no DIRECTORY");
    if (takesDirectory && !directory) return Status::invalid("no DIRECTORY given");
    if (takesDirectory && directory->empty()) return Status::invalid("DIRECTORY is empty");
    const bool takesRules = *command == Command::list || *command == Command::apply ||
                            *command == Command::similar || interactive;
    if (rules && !takesRules)
        return Status::invalid("--rules goes with --list, --apply, --similar or --edits");
    if (encoding && !takesRules)
        return Status::invalid("--encoding goes with --list, --apply, --similar or --edits");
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
    if (report && *command != Command::apply) return Status::invalid("--report goes with --apply");
    if (report && report->empty()) return Status::invalid("--report FILE is empty");
    if (report) options->reportPath = *report;
    if (rules) {
        Status s = parseRules(*rules, &options->rules);
        if (!s) return s;
    }
    if (encoding) {
        Status s = parseEncoding(*encoding, &options->encoding);
        if (!s) return s;
        // What tolmir writes is UTF-8 or code page 437: Windows-1252 lacks letters names have.
        if (options->encoding == TextEncoding::windows1252 && *command != Command::apply &&
            !interactive)
            return Status::invalid("--encoding " + *encoding +
                                   " reads EDITS (--apply, --edits); --list and --similar "
                                   "write utf-8 or cp437");
    }
    if (generation || restoreList) {
        if (*command != Command::restore)
            return Status::invalid(std::string(generation ? "--generation" : "--list") +
                                   " goes with --restore here");
        if (generation && restoreList)
            return Status::invalid("--list and --generation cannot be combined");
    }
    if (generation) {
        const std::string& text = *generation;
        const bool digits = !text.empty() && text.size() <= 3 &&
                            text.find_first_not_of("0123456789") == std::string::npos;
        const int number = digits ? std::stoi(text) : 0;
        if (number < 1)
            return Status::invalid(
                "--generation takes the number of a generation (1 to 999), "
                "as tolmir --restore --list shows it, not \"" +
                text + "\"");
        options->restoreGeneration = number;
    }
    options->restoreList = restoreList;
    if (directory) options->directory = interactive ? *directory : directoryPath(*directory);
    if (output) options->outputDir = directoryPath(*output);
    options->inPlace = inPlace;
    return Status::ok();
}

std::string usageError(const std::string& problem) {
    return "tolmir: " + problem + " (tolmir --help shows the usage)\n";
}

const char* helpText() {
    return "usage: tolmir [--rules R] [DIRECTORY]     the interactive run\n"
           "       tolmir --list [--rules R] [--encoding E] DIRECTORY\n"
           "       tolmir --apply EDITS (--output OUTDIR | --in-place) [--rules R]\n"
           "              [--encoding E] [--report FILE] DIRECTORY\n"
           "       tolmir --check DIRECTORY\n"
           "       tolmir --similar [--code soundex|dm] [--rules R] [--encoding E]\n"
           "              [--suggest EDITS [--force]] DIRECTORY\n"
           "       tolmir --edits EDITS [--rules R] [--encoding E] [DIRECTORY]\n"
           "       tolmir --restore DIRECTORY\n"
           "       tolmir --restore (--list | --generation N) DIRECTORY\n"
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
           "                    and digits) is the name at that position of --list; EDITS\n"
           "                    - is standard input\n"
           "  --output OUTDIR   write the new NAME2.DAT, INDIV2.DAT and MARR2.DAT into the\n"
           "                    existing directory OUTDIR; DIRECTORY is only read\n"
           "  --in-place        rewrite DIRECTORY, keeping the old files as .OLD\n"
           "  --report FILE     with --apply: also write what the run changed to FILE (the\n"
           "                    section it appends to TOLMIR.RPT, the change report beside\n"
           "                    the new files, as every run that replaces them does)\n"
           "  --rules R         capitalisation rules, a comma-separated subset of first (the\n"
           "                    first letter), mc (after Mc), mac (after Mac) and accents\n"
           "                    (the accented letters with both cases in code page 437,\n"
           "                    \xC3\xBC \xC3\xA9 \xC3\xA4 \xC3\xA5 \xC3\xA6 \xC3\xA7 "
           "\xC3\xB1 \xC3\xB6, change case as a to z do, in the rules, the\n"
           "                    dictionary, the prefix list and the edits); all off without\n"
           "                    it; the interactive run starts its rules menu with them\n"
           "  --encoding E      utf-8 (the default) or cp437: the text of the list, of the\n"
           "                    messages and of EDITS. The database keeps code page 437;\n"
           "                    utf-8 converts at the edge (a byte-order mark at the start\n"
           "                    of EDITS is skipped, and a character code page 437 lacks\n"
           "                    stops the run), cp437 passes the bytes as they are;\n"
           "                    windows-1252 (or latin-1) reads EDITS saved by Windows\n"
           "                    editors. EDITS with a UTF-16 byte-order mark is UTF-16\n"
           "  --check           verify the database; exit status 0 when it is sound\n"
           "  --similar         write the listed names in groups of similar spellings:\n"
           "                    group, code, count, name and likeness, separated by tabs\n"
           "  --code C          the phonetic code of --similar: dm (Daitch-Mokotoff, the\n"
           "                    default) or soundex\n"
           "  --suggest EDITS   with --similar: also write EDITS merging each name into the\n"
           "                    most alike more used name, every line commented out; --force\n"
           "                    replaces an existing file\n"
           "  --edits EDITS     the interactive run with the EDITS actions applied in the name\n"
           "                    list editor before it shows the list\n"
           "  --restore         go back to the .OLD set that the last run kept: it becomes\n"
           "                    the database again and the present files the .OLD set, so\n"
           "                    that a second --restore undoes the first\n"
           "  --restore --list  show the backups: the .OLD set and the earlier generations\n"
           "                    kept in TOLMIR.BAK (the newest five), with their dates,\n"
           "                    sizes and counts\n"
           "  --restore --generation N\n"
           "                    bring generation N of TOLMIR.BAK back as the database; the\n"
           "                    present files become the .OLD set and the .OLD set the\n"
           "                    newest generation, so nothing is lost\n"
           "  -h, --help        show this text\n"
           "  --version         show the version\n"
           "\n"
           "TOLMIR.DCT and TOLMIR.PFX, in DIRECTORY, are code page 437 text whatever E is.\n"
           "\n"
           "In the name list editor F3 shows the similar spellings of the current name and F4\n"
           "moves to the next of them.\n"
           "\n"
           "The database files and tolmir's own files beside them must be regular files,\n"
           "not links. EDITS may be a pipe (-, <(...)): it is read to its end, at most 64 MB\n"
           "in lines of at most 4,096 bytes.\n"
           "\n"
           "Exit status: 0 done, 1 refused or bad input (nothing written), 2 wrong usage,\n"
           "141 standard output a pipe that was closed.\n"
           "\n"
           "Report problems to <maintainers@users.noreply.c-seed-6650e190.example>.\n"
           "The manual page: man tolmir\n";
}

const char* versionText() {
    return "tolmir " TOLMIR_VERSION
           "\n"
           "Copyright (C) 2026-2027 the tolmir developers\n"
           "License GPL-3.0-or-later: GNU GPL version 3 or later "
           "<https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace tolmir::cli
