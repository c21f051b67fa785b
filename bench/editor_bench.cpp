// SPDX-License-Identifier: GPL-3.0-or-later
// bench_editor_bench: the name list editor over the largest name file there can be (65,535
// names), loaded, counted and alphabetised by the real run. End, Home and 1,000 PgDn go
// through the scripted backend, each PgDn followed by F4 (the next similar spelling) and F3
// (the similar spellings in the message area, dismissed by a blank); each key is timed from the
// moment the editor takes it to the moment it waits for the next one with the screen drawn. Prints
// the time per key of each kind; the aim is well under a millisecond.
//
//   bench_editor_bench [WORKDIR]   (default: a fresh directory under /tmp)

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "console/platform.h"
#include "doubles/scripted_backend.h"
#include "doubles/virtual_clock.h"
#include "input/start_input.h"
#include "pipeline/name_run.h"
#include "pipeline/run_view.h"
#include "screens/name_list_editor.h"
#include "support/control_block.h"
#include "util/file_system.h"

namespace {

using namespace tolmir;
using Steady = std::chrono::steady_clock;

constexpr int pageDowns = 1000;
constexpr int namesInList = 65535;

class QuietView : public QuietRunView {
  public:
    void reportFailure(const Status& status) override {
        std::fprintf(stderr, "run failed: %s\n", status.message().c_str());
    }
};

// The scripted backend as a user who types more slowly than the editor draws: after each
// key the next is held back until the editor has shown the screen and waits, and the key
// is timed from its taking to that moment.
class TimingBackend : public ConsoleBackend {
  public:
    explicit TimingBackend(ScriptedBackend& inner) : inner_(inner) {}

    void present(const ScreenBuffer& screen, bool waitingForInput) override {
        inner_.present(screen, waitingForInput);
        if (waitingForInput && timing_) {
            const double us =
                std::chrono::duration<double, std::micro>(Steady::now() - taken_).count();
            times_[name_].push_back(us);
            timing_ = false;
        }
        if (waitingForInput) heldBack_ = false;
    }
    bool peekEvent(InputEvent* event, int timeoutMs) override {
        if (heldBack_ && timeoutMs == 0) return false;
        return inner_.peekEvent(event, timeoutMs);
    }
    void popEvent() override {
        InputEvent event;
        if (inner_.peekEvent(&event, 0) && event.type == InputEvent::Type::key) {
            name_ = keyName(event.key.scanCode);
            timing_ = !name_.empty();
            taken_ = Steady::now();
        }
        inner_.popEvent();
        heldBack_ = true;
    }
    bool hasPointer() const override { return inner_.hasPointer(); }
    void bell() override { inner_.bell(); }

    const std::map<std::string, std::vector<double>>& times() const { return times_; }

  private:
    static std::string keyName(std::uint8_t scanCode) {
        switch (scanCode) {
            case scan::end:
                return "End";
            case scan::home:
                return "Home";
            case scan::pgDn:
                return "PgDn";
            case scan::f1 + 2:
                return "F3";
            case scan::f1 + 3:
                return "F4";
            default:
                return "";
        }
    }

    ScriptedBackend& inner_;
    std::map<std::string, std::vector<double>> times_;
    std::string name_;
    bool timing_ = false;
    bool heldBack_ = false;
    Steady::time_point taken_;
};

void report(const std::string& name, std::vector<double> us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double t : us) sum += t;
    std::printf("  %-4s %5zu keys: mean %7.1f us, median %7.1f us, max %7.1f us\n", name.c_str(),
                us.size(), sum / static_cast<double>(us.size()), us[us.size() / 2], us.back());
}

}  // namespace

int main(int argc, char** argv) {
    std::string work = argc > 1 ? argv[1] : "";
    if (work.empty()) {
        char pattern[] = "/tmp/tolmir-editor-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return 1;
        work = pattern;
    }
    if (work.back() != '/') work += '/';
    const std::string generate = std::string(TOLMIR_TOOLS_DIR) + "/tolmir-gen --names " +
                                 std::to_string(namesInList) +
                                 " --individuals 100000 --marriages 30000 " + work + " >/dev/null";
    if (std::system(generate.c_str()) != 0) {
        std::fprintf(stderr, "tolmir-gen failed\n");
        return 1;
    }

    VirtualClock clock;
    ScriptedBackend scripted(clock);
    TimingBackend backend(scripted);
    ScopedPlatform scoped(backend, clock);
    scripted.add(key(scan::end));
    scripted.add(key(scan::home));
    for (int i = 0; i < pageDowns; ++i) {
        scripted.add(key(scan::pgDn));
        scripted.add(key(scan::f1 + 3));
        scripted.add(key(scan::f1 + 2));
        scripted.add(key(scan::space, ' '));
    }
    scripted.add(key(scan::altF5, 0, 8));  // quit: the database stays as it is

    ControlBlock cb;
    startInput(cb);
    QuietView view;
    NameRunSettings settings{&systemFileSystem(), work, "", {}};
    std::int32_t shown = 0;
    double seconds = 0;
    NameRunHooks hooks;
    hooks.editor = [&](ListContext& list, int* answer) {
        shown = list.table.nameCount();
        const auto start = Steady::now();
        Status s = runNameListEditor(list, answer);
        seconds = std::chrono::duration<double>(Steady::now() - start).count();
        return s;
    };
    const NameRunResult result = runNames(settings, cb, view, hooks);
    if (result.end != RunEnd::stopped) {
        std::fprintf(stderr, "the run did not stop in the editor\n");
        return 1;
    }
    std::printf(
        "name list editor over %d names, %d keys, %.3f s in all, its similar spellings "
        "grouped at its start included (aim: < 1000 us a key)\n",
        shown, 4 * pageDowns + 3, seconds);
    for (const char* name : {"End", "Home", "PgDn", "F3", "F4"})
        report(name, backend.times().at(name));
    return 0;
}
