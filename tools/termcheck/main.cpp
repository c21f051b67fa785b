// SPDX-License-Identifier: GPL-3.0-or-later
// tolmir-termcheck: shows every glyph and colour on the terminal backend and logs each
// decoded event, for checking a terminal by hand and for the terminal tests.
//
//   tolmir-termcheck [--crash-key] LOG
//
// Screen: rows 3-10 the 256 glyphs, 32 per row; rows 12-19 one row per background with
// the 16 foregrounds in columns 1-16 and again blinking in columns 21-36; row 25 filled to
// its last cell. LOG gets "ready pointer=N pid=P", then "key SCAN CHAR SHIFT" or
// "pointer ROW COLUMN BUTTONS" per event, "signal N" and "end".
// The key q twice in a row ends it; with --crash-key the key x throws an exception that
// nothing catches, to check the restore on that way out.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "console/screen_buffer.h"
#include "console/terminal/terminal_backend.h"
#include "console/terminal/terminal_session.h"
#include "util/stop_signals.h"

namespace {

using tolmir::ScreenBuffer;

void writeText(ScreenBuffer& screen, int row, int column, const std::string& text,
               std::uint8_t attr = 7) {
    for (char ch : text) {
        if (column > ScreenBuffer::columns) break;
        screen.at(row, column++) = {static_cast<std::uint8_t>(ch), attr};
    }
}

void drawTestScreen(ScreenBuffer& screen) {
    screen = ScreenBuffer{};
    writeText(screen, 1, 1, "tolmir-termcheck: press q twice to quit");
    for (int code = 0; code < 256; ++code) {
        screen.at(3 + code / 32, 1 + code % 32) = {static_cast<std::uint8_t>(code), 7};
    }
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            auto attr = static_cast<std::uint8_t>(background * 16 + foreground);
            screen.at(12 + background, 1 + foreground) = {'A', attr};
            screen.at(12 + background, 21 + foreground) = {'B',
                                                           static_cast<std::uint8_t>(attr | 0x80)};
        }
    }
    for (int column = 1; column <= ScreenBuffer::columns; ++column) {
        screen.at(25, column) = {static_cast<std::uint8_t>(column == 80 ? '>' : '-'), 0x1F};
    }
    screen.cursor = {22, 1, true, 6, 7};
}

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): a test's tool; terminate is a failure it shows
int main(int argc, char** argv) {
    bool crashKey = argc == 3 && std::strcmp(argv[1], "--crash-key") == 0;
    if (argc != 2 && !crashKey) {
        std::fprintf(stderr, "usage: tolmir-termcheck [--crash-key] LOG\n");
        return 2;
    }
    std::FILE* log = std::fopen(argv[argc - 1], "w");
    if (log == nullptr) {
        std::perror(argv[argc - 1]);
        return 1;
    }
    tolmir::TerminalBackend backend;
    if (tolmir::Status status = backend.start(); !status) {
        std::fprintf(stderr, "tolmir-termcheck: %s\n", status.message().c_str());
        return 1;
    }
    ScreenBuffer screen;
    drawTestScreen(screen);
    backend.present(screen, true);
    std::fprintf(log, "ready pointer=%d pid=%ld\n", backend.hasPointer() ? 1 : 0,
                 static_cast<long>(getpid()));
    std::fflush(log);

    int quitKeys = 0;
    while (tolmir::stopSignal() == 0 && quitKeys < 2) {
        tolmir::InputEvent event;
        // The same short waits as the program's input polling, so that idle use shows.
        if (!backend.peekEvent(&event, 10)) continue;
        backend.popEvent();
        char line[64];
        if (event.type == tolmir::InputEvent::Type::key) {
            std::snprintf(line, sizeof line, "key %d %d %d", event.key.scanCode, event.key.charCode,
                          event.key.shiftState);
            quitKeys = event.key.charCode == 'q' ? quitKeys + 1 : 0;
            if (crashKey && event.key.charCode == 'x') throw std::runtime_error("crash key");
        } else if (event.type == tolmir::InputEvent::Type::paste) {
            // The characters' codes, as far as the line holds them.
            std::string text = "paste";
            for (const tolmir::KeyEvent& key : event.pasted) {
                text += " " + std::to_string(key.charCode);
            }
            std::snprintf(line, sizeof line, "%s", text.c_str());
            quitKeys = 0;
        } else {
            std::snprintf(line, sizeof line, "pointer %d %d %d", event.pointer.row,
                          event.pointer.column, event.pointer.buttons);
            quitKeys = 0;
        }
        std::fprintf(log, "%s\n", line);
        std::fflush(log);
        writeText(screen, 22, 1, std::string(line) + std::string(40, ' '));
        screen.cursor.column = static_cast<int>(std::strlen(line)) + 1;
        backend.present(screen, true);
    }
    int sig = tolmir::stopSignal();
    if (sig != 0) std::fprintf(log, "signal %d\n", sig);
    backend.stop();
    std::printf("tolmir-termcheck: done\n");
    std::fprintf(log, "end\n");
    std::fclose(log);
    return sig != 0 ? 128 + sig : 0;
}
