// SPDX-License-Identifier: GPL-3.0-or-later
// Another program (the host program, which ignores the lock) writes a database file while
// the real program's name list editor is open: the run must end with nothing replaced,
// saying which file changed, and the other program's work must still be there.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "testing/program.h"
#include "testing/temp_dir.h"
#include "tmux_pane.h"

namespace tolmir::testing {
namespace {

// The pane's lines joined by blanks, so that a message wrapped over lines reads whole.
std::string joined(const std::string& shown) {
    std::istringstream lines(shown);
    std::string text, line;
    while (std::getline(lines, line)) {
        const std::size_t end = line.find_last_not_of(' ');
        if (end != std::string::npos) text += line.substr(0, end + 1) + " ";
    }
    return text;
}

TEST(OtherWriterE2E, ADatabaseFileWrittenWhileTheEditorIsOpenReplacesNothing) {
    struct Case {
        const char* file;
        std::function<void(const TempDir&)> write;
        const char* said;
    };
    const Case cases[] = {
        {"NAME2.DAT",
         [](const TempDir& d) { d.write("NAME2.DAT", d.read("NAME2.DAT") + std::string(20, 'N')); },
         "its size went from"},
        {"INDIV2.DAT",
         [](const TempDir& d) {
             const std::string bytes = d.read("INDIV2.DAT");
             d.write("INDIV2.DAT", bytes + bytes.substr(bytes.size() - 92));
         },
         "its size went from"},
        {"MARR2.DAT",
         [](const TempDir& d) {
             std::string bytes = d.read("MARR2.DAT");
             bytes[bytes.size() - 1] = static_cast<char>(bytes.back() ^ 1);
             d.write("MARR2.DAT", bytes);
             const struct timespec times[2] = {{1000000, 0}, {1000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, d.file("MARR2.DAT").c_str(), times, 0), 0);
         },
         "it has been written to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir tmp;
        ASSERT_NO_FATAL_FAILURE(testing::generateDatabase(
            tmp.path(), {"--names", "200", "--individuals", "800", "--marriages", "300"}));
        TmuxPane pane(std::string(TOLMIR_BINARY) + " " + tmp.path());
        ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));

        ASSERT_NO_FATAL_FAILURE(c.write(tmp));
        const std::string names = tmp.read("NAME2.DAT"), individuals = tmp.read("INDIV2.DAT"),
                          marriages = tmp.read("MARR2.DAT");
        pane.send("Escape");  // the editor: proceed with no changes
        ASSERT_TRUE(pane.waitFor("Hit any key to continue.")) << pane.capture();
        pane.send("Enter");
        ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=1")) << pane.capture();
        const std::string shown = joined(pane.capture());
        EXPECT_NE(shown.find("TOLMIR had to stop because of an error:"), std::string::npos)
            << shown;
        EXPECT_NE(
            shown.find(std::string(c.file) + " changed while tolmir was working on it (" + c.said),
            std::string::npos)
            << shown;
        EXPECT_NE(shown.find("nothing was renamed"), std::string::npos) << shown;

        // What the other program wrote is all still there, and the run left nothing.
        EXPECT_EQ(tmp.read("NAME2.DAT"), names);
        EXPECT_EQ(tmp.read("INDIV2.DAT"), individuals);
        EXPECT_EQ(tmp.read("MARR2.DAT"), marriages);
        for (const char* left : {"NAME2.OLD", "INDIV2.OLD", "MARR2.OLD", "NAME2.NEW", "INDIV2.NEW",
                                 "MARR2.NEW", "TOLMIR.JNL", "CHANGES.LST"})
            EXPECT_FALSE(tmp.exists(left)) << left;
    }
}

// A program that keeps a database file mapped writes through the mapping: neither the
// size nor the times change (the page it writes to is already writable, so the system
// notes no modification), and only the file's content shows the write.
TEST(OtherWriterE2E, AWriteThroughASharedMappingIsFoundByTheContentAndReplacesNothing) {
    for (const char* file : {"NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"}) {
        SCOPED_TRACE(file);
        TempDir tmp;
        ASSERT_NO_FATAL_FAILURE(testing::generateDatabase(
            tmp.path(), {"--names", "200", "--individuals", "800", "--marriages", "300"}));
        const int fd = ::open(tmp.file(file).c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        struct stat st;
        ASSERT_EQ(::fstat(fd, &st), 0);
        const std::size_t size = static_cast<std::size_t>(st.st_size);
        auto* bytes = static_cast<unsigned char*>(
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        ASSERT_NE(bytes, MAP_FAILED);
        ::close(fd);
        // The host program's earlier write, before tolmir starts: the page is writable from
        // here on.
        bytes[size - 1] = static_cast<unsigned char>(bytes[size - 1] ^ 0x20);

        TmuxPane pane(std::string(TOLMIR_BINARY) + " " + tmp.path());
        ASSERT_NO_FATAL_FAILURE(openNameListEditor(pane));
        bytes[size - 2] = static_cast<unsigned char>(bytes[size - 2] ^ 0x20);
        const std::string written(reinterpret_cast<const char*>(bytes), size);
        ::munmap(bytes, size);

        pane.send("Escape");  // the editor: proceed with no changes
        ASSERT_TRUE(pane.waitFor("Hit any key to continue.")) << pane.capture();
        pane.send("Enter");
        ASSERT_TRUE(pane.waitFor("TOLMIR-EXIT=1")) << pane.capture();
        const std::string shown = joined(pane.capture());
        EXPECT_NE(shown.find(std::string(file) + " changed while tolmir was working on it"),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("nothing was renamed"), std::string::npos) << shown;
        EXPECT_EQ(tmp.read(file), written);
        for (const char* left : {"NAME2.OLD", "INDIV2.OLD", "MARR2.OLD", "NAME2.NEW", "INDIV2.NEW",
                                 "MARR2.NEW", "TOLMIR.JNL", "CHANGES.LST"})
            EXPECT_FALSE(tmp.exists(left)) << left;
    }
}

}  // namespace
}  // namespace tolmir::testing
