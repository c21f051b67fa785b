// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/pick_list.h"

#include <algorithm>
#include <string>

#include "console/key_codes.h"
#include "console/platform.h"
#include "input/input_guard.h"
#include "input/pointer.h"
#include "input/poll_input.h"
#include "input/scroll_bar.h"
#include "screens/pick_list_layout.h"
#include "screens/typed_search.h"
#include "support/play_sound.h"
#include "support/screen_image.h"
#include "support/screen_services.h"
#include "util/stop_signals.h"

namespace tolmir {

namespace {

constexpr int buttonRow = 25;
constexpr int buttonAttr = 0x70;  // black on grey
constexpr int blink = 0x80;
constexpr int altBit = 8;

enum class LastKey { up, down, other };

// What the waiting loop does next.
enum class Next { wait, show, showRedrawn, end };

class PickListRun {
  public:
    PickListRun(ControlBlock& caller, const PickListSetup& setup)
        : caller_(caller),
          cb_(caller),
          spec_(setup),
          layout_(pickListLayout(cb_, setup.layout, setup.itemCount)),
          areas_(pickListHitAreas(layout_)) {}

    Status run(int* result) {
        const bool wasShown = pointerShown() != 0;
        hidePointer();
        if (cb_.noScreenSave == 0) {
            cb_.imageSegment = 0;
            cb_.imageTag = 0;  // the block is released when it is put back
            if (saveScreen(cb_) == -1) {
                errorSignal();
                if (wasShown) showPointer();
                return Status::ok();
            }
            saved_ = true;
        }
        drawBox(cb_);
        if (spec_.startSound != 0) playSound(spec_.startSound);
        const auto start = static_cast<std::uint16_t>(caller_.startItem);
        target_ = std::clamp<std::int32_t>(start, 1, std::max<std::int32_t>(count(), 1));
        showPointer();

        int answer = 0;
        Status status = showTarget(false);
        // A press that ended the screen before (its Proceed, say) is not this one's.
        ignoreEarlierPresses();
        if (status && spec_.inputGuardMicros != 0) ignoreInputFor(spec_.inputGuardMicros);
        if (status) status = waitForUser(&answer);

        caller_.startItem = static_cast<std::int16_t>(static_cast<std::uint16_t>(current_));
        hidePointer();
        if (saved_) {
            cb_.moveImage = 0;
            restoreScreen(cb_);
        }
        if (wasShown) showPointer();
        if (status && answer != 0) *result = answer;
        return status;
    }

  private:
    std::int32_t count() const { return spec_.itemCount; }

    void errorSignal() {
        if (cb_.toneOff == 0) playSound(spec_.errorSound);
    }

    void write(int row, int column, const std::string& text, int attr) {
        ControlBlock at = cb_;
        at.boxTop = static_cast<std::int16_t>(row);
        at.boxLeft = static_cast<std::int16_t>(column);
        at.textAttr = static_cast<std::int16_t>(attr);
        const bool shown = pointerShown() != 0;
        hidePointer();
        writeText(at, text);
        if (shown) showPointer();
    }

    // Draws `item` of the page in its plain colour, as current, or (forceMarked) marked.
    Status drawItem(std::int32_t item, bool asCurrent, bool forceMarked = false) {
        PickCell cell;
        if (Status s = spec_.cell(item, &cell); !s) return s;
        const bool marked = cell.marked || forceMarked;
        int attr = marked ? cb_.markedAttr : cb_.textAttr;
        if (asCurrent) attr = cb_.currentAttr | (marked ? blink : 0);
        const auto width = static_cast<std::size_t>(layout_.cellWidth);
        std::string text = cell.text.substr(0, width);
        if (spec_.layout == PickLayout::nameColumns) text.resize(width, ' ');
        const int k = static_cast<int>(item - firstShown_) + 1;
        write(layout_.cellRow(k), layout_.cellColumn(k), text, attr);
        return Status::ok();
    }

    void drawButtons() {
        for (const PickButton& b : spec_.buttons) write(buttonRow, b.column, b.text, buttonAttr);
    }

    Status drawPage() {
        for (std::int32_t item = firstShown_; item <= lastShown_; ++item) {
            if (Status s = drawItem(item, false); !s) return s;
        }
        const std::string blank(static_cast<std::size_t>(layout_.cellWidth), ' ');
        for (int k = static_cast<int>(lastShown_ - firstShown_) + 2; k <= layout_.pageSize; ++k) {
            write(layout_.cellRow(k), layout_.cellColumn(k), blank, cb_.textAttr);
        }
        drawButtons();
        return Status::ok();
    }

    void movePage() {
        const int column = layout_.rowsPerColumn;
        while (target_ < firstShown_) firstShown_ -= lastKey_ == LastKey::up ? 1 : column;
        firstShown_ = std::max<std::int32_t>(firstShown_, 1);
        lastShown_ = firstShown_ + layout_.pageSize - 1;
        while (lastShown_ < target_) {
            const int step = lastKey_ == LastKey::down ? 1 : column;
            firstShown_ += step;
            lastShown_ += step;
        }
        lastShown_ = std::min(lastShown_, count());
    }

    // Makes the target current, turning the page when it is not on it.
    Status showTarget(bool redraw) {
        if (count() < 1) {
            drawButtons();
            return Status::ok();
        }
        if (firstShown_ > 0 && target_ >= firstShown_ && target_ <= lastShown_) {
            if (target_ == current_ && !redraw) return Status::ok();
            if (current_ > 0) {
                if (Status s = drawItem(current_, false); !s) return s;
            }
        } else {
            target_ = std::clamp<std::int32_t>(target_, 1, count());
            movePage();
            if (Status s = drawPage(); !s) return s;
        }
        current_ = target_;
        if (Status s = drawItem(current_, true); !s) return s;
        if (layout_.barKind != 0) {
            // The bar only draws here; it follows the pointer when the press is on it.
            std::int32_t items = count();
            std::int32_t thumb = -target_;
            scrollBar(cb_, layout_.barKind, items, thumb);
        }
        showPointer();
        return Status::ok();
    }

    Status runAction(const PickAction& action) {
        if (!action || current_ < 1) {
            errorSignal();
            return Status::ok();
        }
        PickReaction reaction = PickReaction::none;
        if (Status s = action(current_, &reaction); !s) return s;
        if (reaction == PickReaction::errorSignal) {
            errorSignal();
        } else if (reaction == PickReaction::redrawMarked) {
            if (Status s = drawItem(current_, false, true); !s) return s;
            if (Status s = drawItem(current_, true); !s) return s;
        }
        return Status::ok();
    }

    Status pressButton(int column, Next* next, int* answer) {
        *next = Next::wait;
        for (const PickButton& b : spec_.buttons) {
            const int last = b.column + static_cast<int>(b.text.size()) - 1;
            if (column < b.column || column > last) continue;
            switch (b.command) {
                case PickCommand::proceed:
                    *answer = 1;
                    *next = Next::end;
                    return Status::ok();
                case PickCommand::quit:
                    *answer = -1;
                    *next = Next::end;
                    return Status::ok();
                case PickCommand::remove:
                case PickCommand::enter: {
                    const PickAction& action =
                        b.command == PickCommand::remove ? spec_.onDelete : spec_.onEnter;
                    Status s = runAction(action);
                    // A held button would run the action again on the next look.
                    waitButtonsReleased();
                    return s;
                }
            }
        }
        return Status::ok();
    }

    Status onPointer(Next* next, int* answer) {
        *next = Next::wait;
        cb_.firstRegion = 1;
        cb_.lastRegion = static_cast<std::int16_t>(areas_.size());
        const int hit = hitTest(areas_, cb_);
        if (hit >= 1 && hit <= layout_.pageSize) {
            const std::int32_t item = firstShown_ + hit - 1;
            if (item <= lastShown_) {
                target_ = item;
                lastKey_ = LastKey::other;
                *next = Next::show;
            }
        } else if (hit == layout_.pageSize + 1 && layout_.barKind != 0) {
            std::int32_t items = count();
            scrollBar(cb_, layout_.barKind, items, target_);
            lastKey_ = LastKey::other;
            *next = Next::show;
        } else if (hit <= 0 && cb_.eventChar == buttonRow) {
            return pressButton(cb_.eventCode, next, answer);
        }
        return Status::ok();
    }

    // The new target for an extended key; false when the key means nothing here.
    bool moveFor(int scanCode) {
        const std::int32_t last = count();
        const int column = layout_.rowsPerColumn;
        const bool wrap = cb_.wrapAround != 0;
        switch (scanCode) {
            case scan::up:
                if (current_ > 1)
                    target_ = current_ - 1;
                else if (wrap)
                    target_ = last;
                else
                    return false;
                return true;
            case scan::down:
                if (current_ < last)
                    target_ = current_ + 1;
                else if (wrap)
                    target_ = 1;
                else
                    return false;
                return true;
            case scan::left:
                target_ = current_ - column >= 1 ? current_ - column : (wrap ? last : 1);
                return true;
            case scan::right:
                target_ = current_ + column <= last ? current_ + column : (wrap ? 1 : last);
                return true;
            case scan::home:
                target_ = 1;
                return true;
            case scan::end:
                target_ = last;
                return true;
            case scan::pgUp:
                target_ = current_ != firstShown_
                              ? firstShown_
                              : std::max<std::int32_t>(firstShown_ - layout_.pageSize, 1);
                return true;
            case scan::pgDn:
                if (current_ != lastShown_) {
                    target_ = lastShown_;
                } else if (current_ != last) {
                    target_ = std::min<std::int32_t>(lastShown_ + layout_.pageSize, last);
                }
                return true;
            default:
                return false;
        }
    }

    Status onExtendedKey(Next* next, int* answer) {
        const int code = cb_.eventCode;
        lastKey_ = code == scan::up     ? LastKey::up
                   : code == scan::down ? LastKey::down
                                        : LastKey::other;
        *next = Next::show;
        if (code == scan::del) {
            *next = Next::showRedrawn;
            return runAction(spec_.onDelete);
        }
        if (code == scan::altF5) {
            if (cb_.eventShift == altBit) {
                *answer = -1;
                *next = Next::end;
            } else {
                errorSignal();
            }
            return Status::ok();
        }
        if (spec_.onKey && current_ >= 1 && cb_.eventChar == 0) {
            PickKeyResult result;
            if (Status s = spec_.onKey(code, current_, &result); !s) return s;
            if (result.handled) return afterKey(result);
        }
        if (count() < 1 || !moveFor(code)) errorSignal();
        return Status::ok();
    }

    Status afterKey(const PickKeyResult& result) {
        if (result.reaction == PickReaction::errorSignal) errorSignal();
        if (result.moveTo >= 1 && result.moveTo <= count()) target_ = result.moveTo;
        return Status::ok();
    }

    static std::uint64_t now() { return platform().clock->microseconds(); }

    // A key typed into the search; false when the key is not one.
    bool onTyped(Next* next) {
        if (!spec_.find || count() < 1) return false;
        const int c = static_cast<std::uint8_t>(cb_.eventChar);
        std::string text = search_.text();
        if (c == 8 && search_.active())
            text.pop_back();
        else if (TypedSearch::types(c))
            text += static_cast<char>(c);
        else
            return false;
        lastKey_ = LastKey::other;
        *next = Next::show;
        if (text.empty()) {
            search_.clear();
            return true;
        }
        const std::int32_t found = spec_.find(text);
        if (found < 1 || found > count()) {
            errorSignal();
            return true;
        }
        search_.set(text, now());
        target_ = found;
        return true;
    }

    Status onCharacter(Next* next, int* answer) {
        lastKey_ = LastKey::other;
        *next = Next::show;
        if (cb_.eventChar == 27) {
            *answer = 1;
            *next = Next::end;
            return Status::ok();
        }
        if (cb_.eventChar == 13) {
            *next = Next::showRedrawn;
            return runAction(spec_.onEnter);
        }
        errorSignal();
        return Status::ok();
    }

    // The next key or press; false when a termination signal quits the list (the run then
    // ends through its closing step).
    bool nextEvent(std::string& key) {
        do {
            if (stopSignal() != 0) return false;
            pollInput(cb_, key);
            if (search_.expired(now())) search_.clear();
        } while (cb_.eventCode == 0 && cb_.eventChar == 0);
        return true;
    }

    Status onEvent(Next* next, int* answer) {
        const bool extended =
            cb_.eventChar == 0 || (cb_.eventChar == scan::grey && cb_.eventCode != 0);
        const bool character = cb_.eventLeft == 0 && cb_.eventRight == 0 && !extended;
        if (character && onTyped(next)) return Status::ok();
        // Any other key or press ends the search.
        if (cb_.eventRight == 0) search_.clear();
        if (cb_.eventLeft != 0) return onPointer(next, answer);
        if (cb_.eventRight != 0) return Status::ok();  // the right button alone means nothing
        if (extended) return onExtendedKey(next, answer);
        return onCharacter(next, answer);
    }

    Status waitForUser(int* answer) {
        std::string key;
        for (;;) {
            if (!nextEvent(key)) {
                *answer = -1;
                return Status::ok();
            }
            Next next = Next::wait;
            Status s = onEvent(&next, answer);
            if (s && (next == Next::show || next == Next::showRedrawn)) {
                s = showTarget(next == Next::showRedrawn);
            }
            if (!s || next == Next::end) return s;
        }
    }

    ControlBlock& caller_;
    ControlBlock cb_;  // the list's private copy
    const PickListSetup& spec_;
    PickListLayout layout_;
    std::vector<Region> areas_;
    bool saved_ = false;
    std::int32_t firstShown_ = 0;
    std::int32_t lastShown_ = 0;
    std::int32_t current_ = 0;
    std::int32_t target_ = 0;
    LastKey lastKey_ = LastKey::other;
    TypedSearch search_;
};

}  // namespace

Status runPickList(ControlBlock& cb, const PickListSetup& setup, int* result) {
    return PickListRun(cb, setup).run(result);
}

}  // namespace tolmir
