// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/scroll_bar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "console/idle_wait.h"
#include "console/platform.h"
#include "input/pointer.h"
#include "input/poll_input.h"
#include "support/screen_geometry.h"
#include "support/screen_services.h"
#include "util/stop_signals.h"

namespace tolmir {

namespace {

constexpr std::uint8_t leftArrow = 27;
constexpr std::uint8_t rightArrow = 26;
constexpr std::uint8_t upArrow = 24;
constexpr std::uint8_t downArrow = 25;
constexpr std::uint8_t trackGlyph = 176;
constexpr std::uint8_t thumbGlyph = 178;

enum Hit { hitNone = 0, hitTrack = 1, hitFirstArrow = 2, hitLastArrow = 3 };

struct Geometry {
    bool horizontal = true;
    int firstRow = 0;  // the first bar cell
    int firstColumn = 0;
    int cells = 0;
    int trackLen = 0;

    int trackRow(int k) const { return horizontal ? firstRow : firstRow + k; }
    int trackColumn(int k) const { return horizontal ? firstColumn + k : firstColumn; }
};

Geometry geometryOf(const ControlBlock& cb, int kind) {
    Geometry g;
    g.horizontal = kind <= barBottom;
    if (g.horizontal) {
        g.firstRow = kind == barTop ? cb.boxTop : cb.boxBottom;
        g.firstColumn = cb.boxLeft + 1;
        g.cells = cb.boxRight - cb.boxLeft - 1;
    } else {
        g.firstRow = cb.boxTop + 1;
        g.firstColumn = kind == barLeft ? cb.boxLeft : cb.boxRight;
        g.cells = cb.boxBottom - cb.boxTop - 1;
    }
    g.trackLen = g.cells - 2;
    return g;
}

// The track reaches across the whole screen, so that a drag goes on when the pointer
// leaves the bar sideways. With arrows only, the first entry ends the list at once.
std::array<Region, 3> regionsOf(const ControlBlock& cb, const Geometry& g) {
    auto cell = [](int row, int column) {
        return Region{static_cast<std::int16_t>(row), static_cast<std::int16_t>(row),
                      static_cast<std::int16_t>(column), static_cast<std::int16_t>(column)};
    };
    std::array<Region, 3> regions{};
    if (g.trackLen > 0) {
        if (g.horizontal) {
            regions[0] = {1, static_cast<std::int16_t>(screenRowsOf(cb)),
                          static_cast<std::int16_t>(cb.boxLeft + 2),
                          static_cast<std::int16_t>(cb.boxRight - 2)};
        } else {
            regions[0] = {static_cast<std::int16_t>(cb.boxTop + 2),
                          static_cast<std::int16_t>(cb.boxBottom - 2), 1,
                          static_cast<std::int16_t>(screenColumnsOf(cb))};
        }
    }
    regions[1] = cell(g.firstRow, g.firstColumn);
    regions[2] = g.horizontal ? cell(g.firstRow, g.firstColumn + g.cells - 1)
                              : cell(g.firstRow + g.cells - 1, g.firstColumn);
    return regions;
}

class ScrollBarRun {
  public:
    ScrollBarRun(ControlBlock& cb, int kind, std::int32_t& itemCount, std::int32_t& target)
        : cb_(cb),
          g_(geometryOf(cb, kind)),
          count_(itemCount),
          target_(target),
          regions_(regionsOf(cb, g_)) {}

    void run() {
        showPointer();
        if (g_.cells < 2) return;
        if (g_.trackLen > 0) {
            count_ = std::max<std::int32_t>(count_, 1);
            ratio_ = static_cast<float>(count_) / static_cast<float>(g_.trackLen);
        }
        drawBar();
        placeThumb(thumbFor(target_));
        if (target_ >= 0 && cb_.pointerButtons != 0) interact();
        hidePointer();
    }

  private:
    void write(int row, int column, const std::string& text, int attr) {
        ControlBlock at = cb_;
        at.boxTop = static_cast<std::int16_t>(row);
        at.boxLeft = static_cast<std::int16_t>(column);
        at.textAttr = static_cast<std::int16_t>(attr);
        hidePointer();
        writeText(at, text);
        showPointer();
    }

    void drawBar() {
        const std::uint8_t first = g_.horizontal ? leftArrow : upArrow;
        const std::uint8_t last = g_.horizontal ? rightArrow : downArrow;
        if (screenCharAt(g_.firstRow, g_.firstColumn) == first) {
            // Already on the screen: find the thumb it shows.
            for (int k = 1; k <= g_.trackLen; ++k) {
                if (screenCharAt(g_.trackRow(k), g_.trackColumn(k)) == thumbGlyph) {
                    previousThumb_ = k;
                    break;
                }
            }
            return;
        }
        std::string bar(1, static_cast<char>(first));
        bar.append(static_cast<std::size_t>(g_.trackLen), static_cast<char>(trackGlyph));
        bar.push_back(static_cast<char>(last));
        if (g_.horizontal) {
            write(g_.firstRow, g_.firstColumn, bar, cb_.currentAttr);
        } else {
            for (int i = 0; i < g_.cells; ++i) {
                write(g_.firstRow + i, g_.firstColumn, bar.substr(static_cast<std::size_t>(i), 1),
                      cb_.currentAttr);
            }
        }
        previousThumb_ = 0;
    }

    // The track cell that stands for `target`: halves round to even, as the float unit does.
    int thumbFor(std::int32_t target) const {
        if (g_.trackLen <= 0) return 0;
        if (target == 1) return 1;
        const float cells = static_cast<float>(std::abs(target)) / ratio_;
        const int p = static_cast<int>(std::nearbyint(cells));
        return std::clamp(p, 1, g_.trackLen);
    }

    void placeThumb(int p) {
        if (g_.trackLen <= 0) return;
        p = std::clamp(p, 1, g_.trackLen);
        if (target_ > count_) target_ = count_;
        if (lastHit_ == hitTrack) {
            if (p == 1) {
                target_ = 1;
            } else if (p == g_.trackLen) {
                target_ = count_;
            } else {
                target_ = static_cast<std::int32_t>(std::nearbyint(static_cast<float>(p) * ratio_));
            }
        }
        if (p == previousThumb_) return;
        if (previousThumb_ > 0) {
            write(g_.trackRow(previousThumb_), g_.trackColumn(previousThumb_),
                  std::string(1, static_cast<char>(trackGlyph)), cb_.currentAttr);
        }
        write(g_.trackRow(p), g_.trackColumn(p), std::string(1, static_cast<char>(thumbGlyph)),
              cb_.markedAttr);
        previousThumb_ = p;
    }

    void hitTestWithHold() {
        cb_.firstRegion = 1;
        cb_.lastRegion = 3;
        lastHit_ = hitTest(regions_, cb_);
        if (lastHit_ == hitTrack) {
            const int p =
                g_.horizontal ? cb_.eventCode - g_.firstColumn : cb_.eventChar - g_.firstRow;
            placeThumb(p == 0 ? 1 : p);
        } else if (lastHit_ == hitFirstArrow || lastHit_ == hitLastArrow) {
            holdOnArrow();
        }
    }

    // Waits for the next clock tick while the pointer stays on the arrow with the left
    // button down; a step then repeats about 18 times a second while the button is held.
    void holdOnArrow() {
        Platform& p = platform();
        const int row = cb_.eventChar;
        const int column = cb_.eventCode;
        const std::uint32_t start = p.clock->ticks();
        bool endHold = false;
        for (;;) {
            readPointer(cb_);
            if (cb_.eventLeft == 0) {
                endHold = true;
                break;
            }
            if (cb_.eventChar != row || cb_.eventCode != column) break;
            if (p.clock->ticks() != start) {
                endHold = true;
                break;
            }
            InputEvent event;
            if (!p.backend->peekEvent(&event, 0)) {
                waitIdle([&](int timeoutMs) { return p.backend->peekEvent(&event, timeoutMs); });
            } else if (event.type != InputEvent::Type::pointer) {
                endHold = true;  // the key is for the caller; the time is as good as up
                break;
            }
        }
        if (endHold) {
            cb_.eventLeft = 0;
            cb_.eventRight = 0;
        }
    }

    // One look at the input that leaves a waiting key where it is: keys typed ahead while
    // the pointer is busy belong to the caller. Result as readInputState's.
    int look() {
        Platform& p = platform();
        InputEvent event;
        if (!p.backend->peekEvent(&event, 0))
            waitIdle([&](int timeoutMs) { return p.backend->peekEvent(&event, timeoutMs); });
        return readInputState(cb_);
    }

    void interact() {
        bool clicked = false;
        // The press that brought the caller here is the first look: a terminal reports a
        // quick click as a press and a release, and the caller has taken the press.
        if (cb_.eventLeft == 0 && readInputState(cb_) != 1) return;
        for (;;) {
            // A terminal that went away with the button down never reports its release:
            // a stop signal (a hang-up is one) ends the drag, so that the run can end.
            if (stopSignal() != 0) return;
            if (cb_.eventRight != 0 && cb_.eventLeft == 0) return;
            if (cb_.eventLeft != 0) {
                clicked = true;
                hitTestWithHold();
            }
            if (cb_.eventLeft == 0 && cb_.eventRight == 0) break;
            if (look() == 2) break;
        }
        if (!clicked) return;
        readPointer(cb_);
        hitTestWithHold();
        cb_.rawButtons = 0;
        if (lastHit_ == hitFirstArrow) {
            if (target_ > 1) --target_;
            cb_.rawButtons = -1;
        } else if (lastHit_ == hitLastArrow) {
            if (target_ < count_) ++target_;
            cb_.rawButtons = 1;
        }
        placeThumb(thumbFor(target_));
    }

    ControlBlock& cb_;
    Geometry g_;
    std::int32_t& count_;
    std::int32_t& target_;
    std::array<Region, 3> regions_;
    float ratio_ = 1.0f;
    int previousThumb_ = 0;
    int lastHit_ = hitNone;
};

}  // namespace

void scrollBar(ControlBlock& cb, int kind, std::int32_t& itemCount, std::int32_t& target) {
    ScrollBarRun(cb, kind, itemCount, target).run();
}

}  // namespace tolmir
