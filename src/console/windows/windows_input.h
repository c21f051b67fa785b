// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The console's input records as the events the screens take: key events by their PC
// codes (the record's virtual key and scan code, the character typed and the modifiers),
// mouse events as the pointer's cell and buttons. A pure translation, so that tests can
// feed it records of their own.

#include <windows.h>

#include <optional>

#include "console/backend.h"

namespace tolmir {

class WindowsInputTranslator {
  public:
    // The event of `record`, none for what means nothing to the screens (key releases,
    // modifier keys alone, focus and menu records, the wheel, motion with no button held,
    // the pointer outside the 80 x 25 screen). A window-size record is noted in
    // takeResized().
    std::optional<InputEvent> translate(const INPUT_RECORD& record);
    bool takeResized();

  private:
    std::uint8_t buttons_ = 0;
    bool resized_ = false;
};

// The scan code of the unknown extended key: a key or character that no PC code stands
// for, answered by every screen as a key that means nothing.
inline constexpr std::uint8_t unknownKeyScan = 255;

}  // namespace tolmir
