// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a real terminal: tmux drives tolmir as a user would.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/program.h"
#include "testing/temp_dir.h"
#include "tmux_pane.h"

namespace tolmir {
namespace {

using testing::TempDir;
using testing::TmuxPane;

void generate(const std::string& directory) {
    testing::generateDatabase(directory,
                              {"--names", "400", "--individuals", "2000", "--marriages", "500"});
}

std::vector<std::string> snapshot(const TempDir& dir) {
    std::vector<std::string> files;
    for (const std::string& name : dir.names()) files.push_back(name + "=" + dir.read(name));
    return files;
}

std::string tolmir(const std::string& args) {
    return std::string(TOLMIR_BINARY) + " " + args;
}

TEST(InteractiveRunE2E, FromTheWarningToTheFinishWithTheRulesToggled) {
    TempDir tmp;
    generate(tmp.path());
    const std::string names = tmp.read("NAME2.DAT");
    const std::string individuals = tmp.read("INDIV2.DAT");
    const std::string marriages = tmp.read("MARR2.DAT");

    TmuxPane pane(tolmir(tmp.path()));
    ASSERT_TRUE(pane.waitFor("HAVE YOU MADE A BACK UP"));
    pane.send("F1");
    ASSERT_TRUE(pane.waitFor("Rules to follow in capitalizing"));
    pane.send("-l 1");
    ASSERT_TRUE(pane.waitFor("First letter ALWAYS capitialized"));
    pane.send("Down Down Enter");
    ASSERT_TRUE(pane.waitFor("The letter following Mac is capitalized"));
    pane.send("-l 0");
    ASSERT_TRUE(pane.waitFor("Delete Name")) << pane.capture();
    pane.send("Escape");  // the name list editor: proceed with no changes
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0")) << pane.capture();
    const std::string shown = pane.capture();
    EXPECT_NE(shown.find("TOLMIR has finished.  Check the results with TAMBO " +
                         tmp.path().substr(0, tmp.path().size() - 1) + "."),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("If you have any questions, read the TOLMIRxx.DOC file."),
              std::string::npos);
    EXPECT_FALSE(pane.alternateScreen());

    EXPECT_EQ(tmp.read("NAME2.OLD"), names);
    EXPECT_EQ(tmp.read("INDIV2.OLD"), individuals);
    EXPECT_EQ(tmp.read("MARR2.OLD"), marriages);
    EXPECT_FALSE(tmp.exists("CHANGES.LST"));
    EXPECT_EQ(std::system((tolmir("--check " + tmp.path()) + " >/dev/null 2>&1").c_str()), 0);
}

TEST(InteractiveRunE2E, LeavingAtTheWarningOrTheDirectoryMenuChangesNothing) {
    TempDir tmp;
    generate(tmp.path());
    const std::vector<std::string> before = snapshot(tmp);
    {
        TmuxPane pane(tolmir(tmp.path()));
        ASSERT_TRUE(pane.waitFor("HAVE YOU MADE A BACK UP"));
        pane.send("-l n");
        ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0"));
        EXPECT_FALSE(pane.alternateScreen());
    }
    {
        TmuxPane pane("cd " + tmp.path() + " && " + tolmir(""));
        ASSERT_TRUE(pane.waitFor("HAVE YOU MADE A BACK UP"));
        pane.send("F1");
        ASSERT_TRUE(pane.waitFor("Where is NAME2.DAT located?"));
        pane.send("-l 4");
        ASSERT_TRUE(pane.waitFor("Location of NAME2.DAT:"));
        pane.send("-l " + tmp.path() + "nowhere");
        pane.send("Enter");
        ASSERT_TRUE(pane.waitFor("The directory you have selected does not exist."));
        pane.send("-l x");
        ASSERT_TRUE(pane.waitFor("Where is NAME2.DAT located?"));
        pane.send("-l 0");
        ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=0"));
        EXPECT_FALSE(pane.alternateScreen());
    }
    EXPECT_EQ(snapshot(tmp), before);
}

TEST(InteractiveRunE2E, FileErrorIsReportedAndStaysReadableAfterTheEnd) {
    TempDir tmp;
    generate(tmp.path());
    tmp.makeDirectory("INDIV2.NEW");  // the new individual file cannot be created
    const std::string names = tmp.read("NAME2.DAT");
    TmuxPane pane(tolmir(tmp.path()));
    ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
    pane.send("Escape");  // the name list editor: proceed with no changes
    ASSERT_TRUE(pane.waitFor("Hit any key to continue.")) << pane.capture();
    EXPECT_TRUE(pane.alternateScreen());
    pane.send("Enter");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=1"));
    const std::string shown = pane.capture();
    EXPECT_NE(shown.find("TOLMIR had to stop because of an error:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("INDIV2.NEW"), std::string::npos) << shown;
    EXPECT_FALSE(pane.alternateScreen());
    EXPECT_EQ(tmp.read("NAME2.DAT"), names);
    EXPECT_FALSE(tmp.exists("NAME2.OLD"));
}

// The interactive run refuses a database file that is a link or a FIFO as the command
// line does, before the warning screen and without waiting on the FIFO.
TEST(InteractiveRunE2E, ANameFileThatIsALinkOrAFifoIsRefusedNamingIt) {
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "FIFO" : "link");
        TempDir tmp, elsewhere;
        generate(tmp.path());
        std::filesystem::rename(tmp.file("NAME2.DAT"), elsewhere.file("NAME2.DAT"));
        const std::string names = elsewhere.read("NAME2.DAT");
        if (fifo)
            ASSERT_EQ(::mkfifo(tmp.file("NAME2.DAT").c_str(), 0600), 0);
        else
            ASSERT_EQ(::symlink(elsewhere.file("NAME2.DAT").c_str(), tmp.file("NAME2.DAT").c_str()),
                      0);
        TmuxPane pane(tolmir(tmp.path()));
        ASSERT_TRUE(pane.waitFor("Hit any key to continue.")) << pane.capture();
        // The message is word-wrapped on the screen: compared with its blanks folded.
        std::string shown;
        for (char c : pane.capture())
            if (!(c == ' ' || c == '\n') || (!shown.empty() && shown.back() != ' '))
                shown += c == '\n' ? ' ' : c;
        EXPECT_NE(
            shown.find(tmp.file("NAME2.DAT") + (fifo ? " is a FIFO, not a regular file"
                                                     : " is a symbolic link, not a regular file")),
            std::string::npos)
            << shown;
        pane.send("Enter");
        ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=1")) << pane.capture();
        EXPECT_EQ(elsewhere.read("NAME2.DAT"), names);
        EXPECT_FALSE(tmp.exists("NAME2.OLD"));
    }
}

TEST(InteractiveRunE2E, TerminationSignalRestoresTheTerminal) {
    TempDir tmp;
    generate(tmp.path());
    const std::vector<std::string> before = snapshot(tmp);
    TmuxPane pane(tolmir(tmp.path()));
    ASSERT_TRUE(pane.waitFor("HAVE YOU MADE A BACK UP"));
    pane.send("F1");
    ASSERT_TRUE(pane.waitFor("Rules to follow in capitalizing"));
    const int pid = pane.programPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=143")) << pane.capture();
    EXPECT_NE(pane.capture().find("tolmir: ended by signal 15"), std::string::npos);
    EXPECT_FALSE(pane.alternateScreen());
    EXPECT_EQ(snapshot(tmp), before);
}

TEST(InteractiveRunE2E, WindowLayoutErrorEndsWithTheTerminalRestored) {
    TmuxPane pane(std::string(TOLMIR_TOOLS_DIR) + "/tolmir-windowfault");
    ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=1")) << pane.capture();
    EXPECT_NE(pane.capture().find("Error: Windows - part of window is off screen"),
              std::string::npos);
    EXPECT_FALSE(pane.alternateScreen());
}

TEST(InteractiveRunE2E, RefusesWithoutATerminal) {
    const std::string command = tolmir("/tmp </dev/null >/dev/null 2>&1");
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
}

}  // namespace
}  // namespace tolmir
