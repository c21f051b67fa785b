// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding an item of a list screen by typing the beginning of its name: the text typed so
// far, shown on row 24 of the message area, and the pause that ends it.

#include <cstdint>
#include <string>

namespace tolmir {

class TypedSearch {
  public:
    // A key that types into the search: letters, digits, blanks, apostrophes, hyphens and
    // the accented letters of code page 437.
    static bool types(int character);
    // How long the text stays after the last key typed into it.
    static constexpr std::uint64_t pauseMicroseconds = 1500000;

    bool active() const { return !text_.empty(); }
    const std::string& text() const { return text_; }

    // The text is now `text`, typed at `now` (microseconds of the platform's clock), and
    // shown; an empty one is cleared.
    void set(const std::string& text, std::uint64_t now);
    // Whether the pause since the last key has run out.
    bool expired(std::uint64_t now) const {
        return active() && now - typedAt_ >= pauseMicroseconds;
    }
    // Ends the search, blanking the row it was shown on.
    void clear();

  private:
    std::string text_;
    std::uint64_t typedAt_ = 0;
};

}  // namespace tolmir
