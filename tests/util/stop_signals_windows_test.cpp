// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+C as the console delivers it, to the handler StopSignals installs: outside the hold
// of the renames it is SIGINT at once; inside it it waits, unnoted, and is noted by the
// time the hold has ended, before the run can look for it. (Ctrl+Break, which Wine does
// not send this way, goes through the same handler: the stop-signal loop of the command
// line calls it for both.) Skipped without a console; tests/windows/e2e.sh runs it in one.

#include <gtest/gtest.h>
#include <windows.h>

#include "util/held_signals.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

// Sent to every process of this console, this one among them, whose handler then runs
// on a thread of its own. False when there is no console to send it through.
bool sendToConsole(DWORD event) {
    // Started without one (by ctest from a pipe), the test makes itself a console.
    static const bool console = AttachConsole(ATTACH_PARENT_PROCESS) || AllocConsole() ||
                                GetLastError() == ERROR_ACCESS_DENIED;  // one is there
    return console && GenerateConsoleCtrlEvent(event, 0) != 0;
}

void waitUntilNotedOrHeld() {
    while (stopSignalNotedOrHeld() == 0) Sleep(1);
}

TEST(ConsoleControlEvents, CtrlCIsSigintAtOnceOrOnceTheHoldHasEnded) {
    {
        StopSignals stop;
        // Ctrl+C reaches a process only while its own handling of it is on.
        SetConsoleCtrlHandler(nullptr, FALSE);
        if (!sendToConsole(CTRL_C_EVENT)) GTEST_SKIP() << "no console to send Ctrl+C through";
        while (stopSignal() == 0) Sleep(1);
        EXPECT_EQ(stopSignal(), interruptSignal);
    }
    StopSignals stop;
    {
        HeldSignals held;
        ASSERT_TRUE(sendToConsole(CTRL_C_EVENT));
        waitUntilNotedOrHeld();
        EXPECT_EQ(stopSignal(), 0) << "noted while the renames were held";
        EXPECT_EQ(stopSignalNotedOrHeld(), interruptSignal);
    }
    EXPECT_EQ(stopSignal(), interruptSignal) << "not noted when the hold ended";
}

}  // namespace
}  // namespace tolmir
