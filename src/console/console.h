// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text console: colours, cursor, text at the cursor, line and key input, the beep. All
// of it works on the one screen of platform(); the backend shows it and delivers the keys.
// Text is cell codes (code page 437), one byte a character.

#include <string>
#include <string_view>
#include <vector>

namespace tolmir {

// The current colour pair: foreground 0-15, or 16-31 for colour (foreground - 16) blinking;
// background 0-15, shown as background mod 8.
void setColours(int foreground, int background);
// The attribute byte setColours made: background * 16 + foreground, bit 7 blink.
int currentAttribute();
// The attribute of a colour pair as setColours takes it.
int colourAttribute(int foreground, int background);

// Every cell becomes a blank in the current colours; the cursor goes to row 1, column 1.
void clearScreen();

// Rows 1-25, columns 1-80 (values outside are brought inside); the shape is the first and
// last scan line of the cell.
void placeCursor(int row, int column, bool visible, int startLine, int endLine);
int cursorRow();
int cursorColumn();

// The cursor to (row, column), keeping its shape; hidden unless `visible`.
void moveCursor(int row, int column, bool visible = false);
// moveCursor(row, column), hidden, then writeAtCursor(text, false): how the screens put a
// text in its place.
void writeAt(int row, int column, std::string_view text);

// Writes `text` from the cursor on in the current colours, one cell a character, wrapping at
// the end of a row. The screen never scrolls: after the last cell of row 25 the cursor stays
// on that cell. With `endLine` the cursor then goes to column 1 of the next row, or of
// row 25 when it is on row 25.
void writeAtCursor(std::string_view text, bool endLine);

// Reads a line typed at the cursor into *line, showing each character; Backspace removes
// the last one; Enter ends the line and is not part of it. A paste is typed without its line
// breaks and tabs. The cursor stays after the
// text. Gives up, answering false, once a stop signal has been noted.
bool readLine(std::string* line);

// Looks at the keyboard: empty when no key waits, one character for an ordinary key, or
// character 0 followed by the scan code for an extended key. Pointer events ahead of the key
// are taken into the kept pointer state. When nothing waits it shows the screen and may wait
// about 10 ms, so that a loop on it uses almost no processor time.
std::string readKey();

// The same, for a field that takes text: when a paste comes first, it is taken whole, the
// codes of its keys (as keyCode gives them, in order) go to *pasted, and the answer is empty.
// With a null `pasted` a paste is one key without a meaning, as readKey gives it.
std::string readKeyOrPaste(std::vector<int>* pasted);

// A key's code as readKey returned it: the character code, or 256 * the scan code for an
// extended key; 0 for no key.
int keyCode(std::string_view key);

// The line editor's beep: the terminal bell, then a pause of `ticks` clock ticks.
void tone(int frequency, int ticks);

}  // namespace tolmir
