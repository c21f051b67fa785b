// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the process sets up before anything else, whoever started it.

namespace tolmir {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Started from a
// daemon or with `>&- 2>&-`, the first file the program opens would otherwise become
// standard output or error, and messages would be written into it. False when one
// could not be opened.
bool openClosedStandardDescriptors();

// A write to a closed pipe then fails with EPIPE like any other write, so that the
// failure goes through the program's own clean-up instead of ending it on the spot.
void ignoreBrokenPipes();

}  // namespace tolmir
