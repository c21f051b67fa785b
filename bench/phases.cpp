// SPDX-License-Identifier: GPL-3.0-or-later
// bench_phases DATA OUTDIR [EDITS]: one run into OUTDIR in this process, with the time
// spent in each phase, to find which phase makes a slow run slow. The EDITS file is
// applied as --apply would; no file means no edits.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/edits_editor.h"
#include "cli/edits_file.h"
#include "pipeline/name_run.h"
#include "support/control_block.h"

namespace {

class TimingView : public tolmir::RunView {
  public:
    void announcePhase(const std::string& title) override {
        lap();
        current_ = title;
    }
    void startProgress() override {}
    void showProgress(std::int32_t, std::int32_t) override {}
    void showMessage(const std::vector<std::string>& lines) override {
        for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
    }
    void reportFailure(const tolmir::Status& status) override {
        std::fprintf(stderr, "failure: %s\n", status.message().c_str());
    }
    // Closes the phase under way, printing its time.
    void lap() {
        auto now = std::chrono::steady_clock::now();
        std::printf("%8.1f ms  %s\n", std::chrono::duration<double>(now - last_).count() * 1000,
                    current_.c_str());
        last_ = now;
    }

  private:
    std::string current_ = "(start)";
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_phases DATA/ OUTDIR/ [EDITS]\n");
        return 2;
    }
    tolmir::FileSystem& fs = tolmir::systemFileSystem();
    std::vector<tolmir::cli::EditAction> actions;
    std::string editsPath = argc > 3 ? argv[3] : "";
    if (!editsPath.empty()) {
        tolmir::Status s =
            tolmir::cli::readEditsFile(fs, editsPath, tolmir::cli::TextEncoding::utf8, &actions);
        if (!s) {
            std::fprintf(stderr, "%s\n", s.message().c_str());
            return 1;
        }
    }
    TimingView view;
    tolmir::NameRunSettings settings;
    settings.fs = &fs;
    settings.dataDirectory = argv[1];
    settings.targetDirectory = argv[2];
    tolmir::NameRunHooks hooks;
    hooks.editor = [&](tolmir::ListContext& list, int* answer) {
        view.announcePhase("(the editor: EDITS actions)");
        *answer = 1;
        return tolmir::cli::applyEditActions(list, actions, editsPath,
                                             tolmir::cli::TextEncoding::utf8, view);
    };
    tolmir::ControlBlock cb;
    tolmir::NameRunResult result = tolmir::runNames(settings, cb, view, hooks);
    view.announcePhase("(end)");
    if (result.end == tolmir::RunEnd::failed)
        std::fprintf(stderr, "failure: %s\n", result.status.message().c_str());
    return result.end == tolmir::RunEnd::finished ? 0 : 1;
}
