// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process's one terminal session: curses on standard input and output, the signals that
// end a run, and the restore that every way out shares (normal end, error, uncaught
// exception, exit(), SIGINT, SIGTERM, SIGHUP, and a crash signal as far as that can go).

#include "util/status.h"

namespace tolmir {

// True when standard input and standard output are both terminals.
bool stdioIsTerminal();

// Takes over the terminal: the locale's character set, a curses screen in the alternate
// screen, keys raw (Ctrl+C is a key; Ctrl+Z still suspends), and the signal handlers.
// refused when standard input or output is not a terminal, ioError when curses cannot run
// on it (unknown TERM). Starting twice is refused.
Status startTerminalSession();

// Gives the terminal back: drag reports off, curses ended, the normal screen shown. Safe to
// call at any time and more than once. Afterwards plain writes to stdout and stderr land on
// the normal screen, which is how the program leaves its final texts there.
void stopTerminalSession();

bool terminalSessionActive();

// A descriptor that becomes readable when a signal above or a resume after a stop arrives,
// for waiting on it next to standard input; clearTerminalWakeups() empties it.
int terminalWakeFd();
void clearTerminalWakeups();

// True once after each resume from a stop (Ctrl+Z, then fg): the terminal has been set up
// again by curses, and what curses does not restore must be sent again.
bool takeTerminalResumed();

// Sends bytes straight to the terminal, past curses' output buffer (for modes curses does
// not know, such as drag reports). Call after a refresh so that the order holds.
void writeTerminalBytes(const char* bytes);

}  // namespace tolmir
