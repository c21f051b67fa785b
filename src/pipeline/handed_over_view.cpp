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
    publish(std::move(call));
}

void HandedOverView::startProgress() {
    publish(callOf(Kind::scale));
}

void HandedOverView::showProgress(std::int32_t item, std::int32_t total) {
    if (runHeld_ && total == run_.total && item - 1 == run_.last) {
        run_.last = item;
        if (run_.last - run_.first + 1 >= batchItems) publish(std::nullopt);
        return;
    }
    if (runHeld_) publish(std::nullopt);
    run_ = callOf(Kind::progress);
    run_.first = run_.last = item;
    run_.total = total;
    runHeld_ = true;
}

void HandedOverView::showMessage(const std::vector<std::string>& lines) {
    Call call = callOf(Kind::message);
    call.lines = lines;
    publish(std::move(call));
}

void HandedOverView::reportFailure(const Status& status) {
    Call call = callOf(Kind::failure);
    call.status = status;
    publish(std::move(call));
}

void HandedOverView::clearScreen() {
    publish(callOf(Kind::clear));
}

void HandedOverView::waitForKey() {
    publish(callOf(Kind::key));
}

void HandedOverView::end() {
    publish(std::nullopt);
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

void HandedOverView::publish(std::optional<Call> call) {
    {
        std::lock_guard lock(mutex_);
        if (runHeld_) calls_.push_back(std::move(run_));
        if (call) calls_.push_back(std::move(*call));
    }
    runHeld_ = false;
    changed_.notify_all();
}

void HandedOverView::replayInto(RunView& view) {
    std::vector<Call> taken;
    for (bool ended = false; !ended;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !calls_.empty() || ended_; });
            taken.swap(calls_);
            ended = ended_;
        }
        for (const Call& call : taken) {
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
        }
        taken.clear();
    }
}

}  // namespace tolmir
