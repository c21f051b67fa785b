#pragma once
// The keys of the PC's cursor block and function keys in xterm's forms with every modifier,
// and Alt with every letter and digit, each with the PC codes it must give: the table the
// decoder's tests and the terminal tests share.

#include <string>
#include <vector>

namespace tolmir::testing {

struct KeyForm {
    std::string bytes;  // as the terminal sends them
    int scan = 0;       // the PC key expected
    int ch = 0;
    int shift = 0;
    // "key SCAN CHAR SHIFT", as tolmir-termcheck logs it.
    std::string logLine() const;
};

// Up, Down, Left, Right, Home, End (CSI 1;m X), PgUp, PgDn, Ins, Del, Home and End of VT220
// (CSI n;m ~) and F1-F12 (CSI 1;m P..S, CSI n;m ~), for m = 2 (Shift) to 8.
std::vector<KeyForm> modifiedKeyForms();

// Esc with a-z, A-Z and 0-9.
std::vector<KeyForm> altKeyForms();

}  // namespace tolmir::testing
