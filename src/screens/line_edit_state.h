#pragma once
// The state of the one-line editor and what each key does to it, apart from the screen,
// so that editLine only draws and reads keys.

#include <string>

namespace tolmir {

// Key codes as keyCode gives them: the character, or 256 * the scan code.
namespace line_keys {
constexpr int enter = 13;
constexpr int backspace = 8;
constexpr int insert = 0x5200;
constexpr int del = 0x5300;
constexpr int left = 0x4B00;
constexpr int right = 0x4D00;
constexpr int home = 0x4700;
constexpr int end = 0x4F00;
constexpr int ctrlLeft = 0x7300;
constexpr int ctrlRight = 0x7400;
}  // namespace line_keys

struct LineEditState {
    // Starts on `initial` (cut to `limit`), in insert mode, the cursor at 0.
    LineEditState(std::string initial, int limit);

    // The working text: deletions keep its length by adding a blank at the end.
    std::string text;
    int limit;
    int position = 0;  // 0 to limit
    bool insertMode = true;

    enum class Outcome { handled, beep, finished };
    Outcome apply(int key);

    // The text with its trailing blanks removed.
    std::string result() const;

  private:
    int length() const { return static_cast<int>(text.size()); }
    bool blankAt(int at) const { return at >= length() || text[at] == ' '; }
    Outcome typeCharacter(char ch);
    void wordRight();
    void wordLeft();
};

}  // namespace tolmir
