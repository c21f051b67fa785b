// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keys of the PC's cursor block and function keys in xterm's forms with every modifier,
// and Alt with every letter and digit, each with the PC codes it must give, and the keys a
// terminal description names: what the decoder's, the terminal's and the end-to-end tests
// press.

#include <string>
#include <vector>

namespace tolmir::testing {

struct KeyForm {
    std::string bytes;  // as the terminal sends them
    int scan = 0;       // the PC key expected; -1: any extended key but Esc and Enter
    int ch = 0;
    int shift = 0;
    std::string name;  // the capability's name, for a key of a description
    // "key SCAN CHAR SHIFT", as tolmir-termcheck logs it.
    std::string logLine() const;
};

// Up, Down, Left, Right, Home, End (CSI 1;m X), PgUp, PgDn, Ins, Del, Home and End of VT220
// (CSI n;m ~) and F1-F12 (CSI 1;m P..S, CSI n;m ~), for m = 2 (Shift) to 8.
std::vector<KeyForm> modifiedKeyForms();

// Esc with a-z, A-Z and 0-9.
std::vector<KeyForm> altKeyForms();

// The key capabilities of terminal type `term` (infocmp) that send an escape sequence, but
// for what is no key of the cursor block or a function key: the mouse, the keypad (its keys
// type their characters, its Enter is Enter), focus reports.
std::vector<KeyForm> describedKeyForms(const std::string& term);

}  // namespace tolmir::testing
