// SPDX-License-Identifier: GPL-3.0-or-later
#include "gen_options.h"

#include <cstddef>

namespace tolmir::gen {
namespace {

bool allDigits(const std::string& text) {
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

Status number(const std::string& option, const std::string& text, long low, long high,
              long* value) {
    if (!allDigits(text))
        return Status::invalid(option + " needs a whole number, not \"" + text + "\"");
    long long v = std::stoll(text);
    if (v < low || v > high)
        return Status::invalid(option + " must be from " + std::to_string(low) + " to " +
                               std::to_string(high) + ", not " + text);
    *value = static_cast<long>(v);
    return Status::ok();
}

}  // namespace

const char* genUsageText() {
    return "usage: tolmir-gen [options] DIRECTORY\n"
           "Writes a synthetic database (NAME2.DAT, INDIV2.DAT, MARR2.DAT) into the existing\n"
           "DIRECTORY. The same options always give the same bytes.\n"
           "\n"
           "  --seed N              seed of the generator (default 1)\n"
           "  --names N             names in NAME2.DAT, 1 to 65535 (default 1000); name 1 is\n"
           "                        the root name NAME\n"
           "  --individuals N       records of INDIV2.DAT (default 5000)\n"
           "  --marriages N         records of MARR2.DAT (default 1500)\n"
           "  --prefix-list [N]     also write TOLMIR.PFX with N name beginnings (default 20)\n"
           "  --dictionary [N]      also write TOLMIR.DCT with N spellings (default 100)\n"
           "  --edits FILE COUNT    also write FILE with COUNT editor actions that the editor\n"
           "                        accepts (delete<TAB>NAME, edit<TAB>NAME<TAB>NEW TEXT)\n"
           "  --plant-variants FILE  put groups of invented names spelled alike in sound in\n"
           "                        place of generated ones; write the groups to FILE, one\n"
           "                        a line, names separated by tabs\n"
           "  --lowercase-names     write name2.dat, indiv2.dat, ... instead of NAME2.DAT, ...\n"
           "  --real-surnames       make every surname of real ones (common surnames of\n"
           "                        several countries), none invented: for a demo\n"
           "  --zero-count          leave some names unused by every counted record\n"
           "  --above-count         let a few ordinary records name numbers above the name\n"
           "                        count (the database then fails a check)\n"
           "  -h, --help            show this text\n"
           "\n"
           "Without --zero-count every name but the root is used at least once, as far as the\n"
           "records have room. Records marked \"D\" may name anything.\n";
}

Status parseGenOptions(const std::vector<std::string>& args, GenOptions* options) {
    *options = GenOptions();
    std::vector<std::string> positional;
    constexpr long maxRecords = 100000000;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto valueOf = [&](std::string* value) {
            if (i + 1 >= args.size()) return Status::invalid(arg + " needs a value");
            *value = args[++i];
            return Status::ok();
        };
        // An optional count: taken when the next argument is a number and not the directory.
        auto optionalCount = [&](long fallback, long high, long* value) {
            if (i + 2 < args.size() && allDigits(args[i + 1]))
                return number(arg, args[++i], 0, high, value);
            *value = fallback;
            return Status::ok();
        };
        std::string value;
        Status s;
        if (arg == "-h" || arg == "--help") {
            options->help = true;
        } else if (arg == "--seed") {
            s = valueOf(&value);
            if (s && !allDigits(value))
                s = Status::invalid("--seed needs a whole number, not \"" + value + "\"");
            if (s) options->seed = std::stoull(value);
        } else if (arg == "--names") {
            s = valueOf(&value);
            if (s) s = number(arg, value, 1, 65535, &options->names);
        } else if (arg == "--individuals") {
            s = valueOf(&value);
            if (s) s = number(arg, value, 0, maxRecords, &options->individuals);
        } else if (arg == "--marriages") {
            s = valueOf(&value);
            if (s) s = number(arg, value, 0, maxRecords, &options->marriages);
        } else if (arg == "--prefix-list") {
            s = optionalCount(defaultPrefixLines, 100000, &options->prefixLines);
        } else if (arg == "--dictionary") {
            s = optionalCount(defaultDictionaryLines, 1000000, &options->dictionaryLines);
        } else if (arg == "--edits") {
            s = valueOf(&options->editsPath);
            if (s) s = valueOf(&value);
            if (s) s = number(arg + " COUNT", value, 0, 1000000, &options->editsCount);
        } else if (arg == "--plant-variants") {
            s = valueOf(&options->plantedPath);
        } else if (arg == "--lowercase-names") {
            options->lowercaseNames = true;
        } else if (arg == "--real-surnames") {
            options->realSurnames = true;
        } else if (arg == "--zero-count") {
            options->zeroCount = true;
        } else if (arg == "--above-count") {
            options->aboveCount = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            s = Status::invalid("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
        if (!s) return s;
    }
    if (options->help) return Status::ok();
    if (positional.size() != 1)
        return Status::invalid(positional.empty() ? "no DIRECTORY given"
                                                  : "more than one DIRECTORY given");
    options->directory = positional[0];
    if (options->directory.back() != '/') options->directory += '/';
    return Status::ok();
}

}  // namespace tolmir::gen
