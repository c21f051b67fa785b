// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/handed_over_view.h"

#include <utility>

namespace tolmir {
namespace {

// Items kept before a run of progress is handed over while it goes on, so that the
// thread that shows the run can show a long pass as it goes.
constexpr std::int32_t batchItems = 4096;

}  // namespace

HandedOverView::Call HandedOverView::callOf(Kind kind) {
    Call call;
    call.kind = kind;
    return call;
}

void HandedOverView::announcePhase(const std::string& title) {
    Call call = callOf(Kind::phase);
    call.title = title;
    publish(&call);
}

void HandedOverView::startProgress() {
    Call call = callOf(Kind::scale);
    publish(&call);
}

void HandedOverView::showProgress(std::int32_t item, std::int32_t total) {
    showProgressRun(item, item, total);
}

void HandedOverView::showProgressRun(std::int32_t first, std::int32_t last, std::int32_t total) {
    if (last < first) return;
    if (!runHeld_ || total != run_.total || first - 1 != run_.last) {
        if (runHeld_) publishRun();
        run_ = callOf(Kind::progress);
        run_.first = first;
        run_.total = total;
        runHeld_ = true;
    }
    run_.last = last;
    if (run_.last - run_.first + 1 >= batchItems) publishRun();
}

void HandedOverView::showMessage(const std::vector<std::string>& lines) {
    Call call = callOf(Kind::message);
    call.lines = lines;
    publish(&call);
}

void HandedOverView::reportFailure(const Status& status) {
    Call call = callOf(Kind::failure);
    call.status = status;
    publish(&call);
}

void HandedOverView::clearScreen() {
    Call call = callOf(Kind::clear);
    publish(&call);
}

void HandedOverView::waitForKey() {
    Call call = callOf(Kind::key);
    publish(&call);
}

void HandedOverView::end() {
    publishRun();
    calls_.close();
}

void HandedOverView::publishRun() {
    if (!runHeld_) return;
    runHeld_ = false;
    calls_.put(&run_);
}

void HandedOverView::publish(Call* call) {
    publishRun();
    calls_.put(call);
}

void HandedOverView::replayInto(RunView& view) {
    replay(view, nullptr);
}

bool HandedOverView::replayThroughScale(RunView& view) {
    const Kind scale = Kind::scale;
    return replay(view, &scale);
}

bool HandedOverView::replay(RunView& view, const Kind* until) {
    while (calls_.take(&taken_)) {
        const Call& call = taken_;
        switch (call.kind) {
            case Kind::phase:
                view.announcePhase(call.title);
                break;
            case Kind::scale:
                view.startProgress();
                break;
            case Kind::progress:
                for (std::int32_t item = call.first; item <= call.last; ++item)
                    view.showProgress(item, call.total);
                break;
            case Kind::message:
                view.showMessage(call.lines);
                break;
            case Kind::failure:
                view.reportFailure(call.status);
                break;
            case Kind::clear:
                view.clearScreen();
                break;
            case Kind::key:
                view.waitForKey();
                break;
        }
        if (until != nullptr && call.kind == *until) return true;
    }
    return false;
}

}  // namespace tolmir
