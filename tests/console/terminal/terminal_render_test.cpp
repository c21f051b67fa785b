// SPDX-License-Identifier: GPL-3.0-or-later
// What the terminal backend draws, read back from a real tmux pane: every code page 437
// glyph, every colour and blink, the line-drawing fallback without UTF-8, the last cell, and
// the request to enlarge a small terminal.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/terminal/terminal_tmux.h"

namespace tolmir::testing {
namespace {

// The glyph rows of tolmir-termcheck (codes 0-255, 32 per row) as code page 437 shows them.
const char* const glyphRows[] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  " !\"#$%&'()*+,-./0123456789:;<=>?",
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_", "`abcdefghijklmnopqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ",  "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■",
};

// One cell of a `capture-pane -e` row: its character and the SGR state it was drawn in.
struct StyledCell {
    char ch = ' ';
    int foreground = -1;  // ANSI 0-15, -1 default
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool lineDrawing = false;  // inside SO ... SI
};

std::vector<StyledCell> parseStyledRow(const std::string& row) {
    std::vector<StyledCell> cells;
    StyledCell state;
    for (std::size_t i = 0; i < row.size(); ++i) {
        char ch = row[i];
        if (ch == '\016' || ch == '\017') {
            state.lineDrawing = ch == '\016';
        } else if (ch == '\033' && i + 1 < row.size() && row[i + 1] == '[') {
            std::size_t end = row.find('m', i);
            std::vector<int> codes;
            std::string params = row.substr(i + 2, end - i - 2);
            std::size_t start = 0;
            while (start <= params.size()) {
                std::size_t semi = params.find(';', start);
                if (semi == std::string::npos) semi = params.size();
                codes.push_back(semi > start ? std::stoi(params.substr(start, semi - start)) : 0);
                start = semi + 1;
            }
            for (std::size_t k = 0; k < codes.size(); ++k) {
                int code = codes[k];
                if (code == 0) {
                    bool lines = state.lineDrawing;
                    state = StyledCell{};
                    state.lineDrawing = lines;
                } else if (code == 1) {
                    state.bold = true;
                } else if (code == 5) {
                    state.blink = true;
                } else if (code == 22) {
                    state.bold = false;
                } else if (code == 25) {
                    state.blink = false;
                } else if (code >= 30 && code <= 37) {
                    state.foreground = code - 30;
                } else if (code >= 90 && code <= 97) {
                    state.foreground = code - 90 + 8;
                } else if (code >= 40 && code <= 47) {
                    state.background = code - 40;
                } else if (code >= 100 && code <= 107) {
                    state.background = code - 100 + 8;
                } else if ((code == 38 || code == 48) && k + 2 < codes.size()) {
                    (code == 38 ? state.foreground : state.background) = codes[k + 2];
                    k += 2;
                } else if (code == 39) {
                    state.foreground = -1;
                } else if (code == 49) {
                    state.background = -1;
                }
            }
            i = end;
        } else {
            StyledCell cell = state;
            cell.ch = ch;
            cells.push_back(cell);
        }
    }
    return cells;
}

constexpr int ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // PC colour order to ANSI

TEST(TerminalRenderTest, EveryGlyphShowsAsItsUnicodeCharacter) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TermcheckPane pane({"TERM=tmux-256color"});
    ASSERT_TRUE(pane.waitForLine("ready"));
    auto rows = pane.capture(1, 25);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "tolmir-termcheck: press q twice to quit");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(rows[2 + i], glyphRows[i]) << "glyph row " << i;
    // The last cell is drawn and nothing scrolled.
    EXPECT_EQ(rows[24], std::string(79, '-') + ">");
    EXPECT_EQ(rows[23], "");
}

struct ColourCase {
    const char* term;
    bool brightColours;  // false: bright foregrounds are the dark colour in bold
};

void PrintTo(const ColourCase& c, std::ostream* out) {
    *out << c.term;
}

class TerminalColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TerminalColourTest, EveryCombinationAndBlinkIsDrawn) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const ColourCase& c = GetParam();
    TermcheckPane pane({std::string("TERM=") + c.term});
    ASSERT_TRUE(pane.waitForLine("ready"));
    auto rows = pane.capture(12, 19, true);
    ASSERT_EQ(rows.size(), 8u);
    for (int background = 0; background < 8; ++background) {
        auto cells = parseStyledRow(rows[background]);
        ASSERT_GE(cells.size(), 36u);
        for (int foreground = 0; foreground < 16; ++foreground) {
            for (bool blink : {false, true}) {
                const StyledCell& cell = cells[(blink ? 20 : 0) + foreground];
                SCOPED_TRACE(::testing::Message() << c.term << " fg " << foreground << " bg "
                                                  << background << " blink " << blink);
                EXPECT_EQ(cell.ch, blink ? 'B' : 'A');
                int ansi = ansiOrder[foreground & 7];
                if (c.brightColours) {
                    EXPECT_EQ(cell.foreground, ansi + (foreground >= 8 ? 8 : 0));
                    EXPECT_FALSE(cell.bold);
                } else {
                    EXPECT_EQ(cell.foreground, ansi);
                    EXPECT_EQ(cell.bold, foreground >= 8);
                }
                EXPECT_EQ(cell.background, ansiOrder[background]);
                EXPECT_EQ(cell.blink, blink);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalColourTest,
                         ::testing::Values(ColourCase{"tmux-256color", true},
                                           ColourCase{"xterm-256color", true},
                                           ColourCase{"linux", false}),
                         [](const auto& test) {
                             std::string name = test.param.term;
                             for (char& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

TEST(TerminalRenderTest, WithoutUtf8LinesUseTheLineDrawingSet) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TermcheckPane pane({"TERM=tmux-256color", "LC_ALL=C"});
    ASSERT_TRUE(pane.waitForLine("ready"));
    auto rows = pane.capture(3, 10, true);
    ASSERT_EQ(rows.size(), 8u);
    std::vector<StyledCell> cells;
    for (const std::string& row : rows) {
        auto rowCells = parseStyledRow(row);
        rowCells.resize(32);
        cells.insert(cells.end(), rowCells.begin(), rowCells.end());
    }
    for (int code = 32; code < 127; ++code) {
        EXPECT_EQ(cells[code].ch, static_cast<char>(code)) << code;
        EXPECT_FALSE(cells[code].lineDrawing) << code;
    }
    // Shades, blocks and every single and double line.
    for (int code = 176; code <= 223; ++code) EXPECT_TRUE(cells[code].lineDrawing) << code;
    EXPECT_EQ(cells[196].ch, 'q');
    EXPECT_EQ(cells[186].ch, 'x');
    EXPECT_EQ(cells[201].ch, 'l');
    // Accented letters lose their accents but stay readable.
    EXPECT_EQ(cells[130].ch, 'e');
    EXPECT_EQ(cells[154].ch, 'U');
}

TEST(TerminalRenderTest, SmallTerminalAsksToBeEnlarged) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TermcheckPane pane({"TERM=tmux-256color"});
    ASSERT_TRUE(pane.waitForLine("ready"));
    pane.tmux({"resize-window", "-x", "60", "-y", "20"});
    auto startsWith = [&](int row, const std::string& text) {
        for (int attempt = 0; attempt < 500; ++attempt) {
            auto rows = pane.capture(row, row);
            if (!rows.empty() && rows[0].rfind(text, 0) == 0) return true;
            pane.display("");  // a round trip to the server between looks
        }
        return false;
    };
    EXPECT_TRUE(startsWith(1, "Please enlarge this window to 80 x 25 (it is 60 x 20)."));
    // Keys typed meanwhile were typed blind: they are dropped, not kept for the screen
    // that shows next. The resize is answered only after what came before it was read.
    const std::size_t before = pane.logLines().size();
    pane.sendKeys({"F1"});
    pane.tmux({"resize-window", "-x", "70", "-y", "20"});
    EXPECT_TRUE(startsWith(1, "Please enlarge this window to 80 x 25 (it is 70 x 20)."));
    // Larger than needed: the screen at the top left, and the next key is the first one.
    pane.tmux({"resize-window", "-x", "100", "-y", "30"});
    ASSERT_TRUE(startsWith(1, "tolmir-termcheck"));
    pane.sendKeys({"F2"});
    ASSERT_TRUE(pane.waitForLine("key 60 0 0", before));
    EXPECT_EQ(pane.logLines().size(), before + 1);
    EXPECT_TRUE(startsWith(3, glyphRows[0]));
    auto rows = pane.capture(1, 30);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[0], "tolmir-termcheck: press q twice to quit");
    EXPECT_EQ(rows[9], glyphRows[7]);
    EXPECT_EQ(rows[24], std::string(79, '-') + ">");
    EXPECT_EQ(rows[25], "");
}

}  // namespace
}  // namespace tolmir::testing
