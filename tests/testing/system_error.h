// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The faults tests inject are named by their POSIX error numbers (EIO, ENOSPC, ...); on
// Windows the file layer speaks the system's own numbers and words, so a test injects and
// expects the Windows counterpart there.

#include <string>

namespace tolmir::testing {

// The platform's error number for the POSIX one: itself on POSIX.
int platformError(int posixError);

// The system's words for it, as the file layer puts them after "cannot ... PATH: ".
std::string systemReason(int posixError);

}  // namespace tolmir::testing
