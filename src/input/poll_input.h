// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Looking at the keyboard and the pointing device: every screen waits for the user by
// looping on pollInput until eventCode or eventChar is nonzero.

#include <string>

#include "support/control_block.h"

namespace tolmir {

// One look at the keyboard, then, when no key waits, at the pointer. Fills the five event
// fields and rawButtons; a waiting key stays waiting. Result: 1 a button (left or right) is
// down, 2 a key waits, 0 nothing.
int readInputState(ControlBlock& cb);

// Fills the event fields and `key`. A waiting key is taken: `key` is its character, or
// character 0 and the scan code for an extended key; while a button is down eventCode and
// eventChar hold the pointer's column and row and `key` is empty. Codes are made uniform:
// grey keys read like keypad keys, keypad Enter as Enter (28), Alt+1 ... Alt+0 as 2 ... 11,
// a key word of 0 (Ctrl-Break) as 70. When nothing waits it first shows the screen and may
// wait about 10 ms, so that a loop on it stays idle.
void pollInput(ControlBlock& cb, std::string& key);

}  // namespace tolmir
