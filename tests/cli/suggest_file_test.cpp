// SPDX-License-Identifier: GPL-3.0-or-later
// The file of --similar --suggest when it cannot be written: the message names the file
// the user asked for, and what the temporary copy beside it is.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "testing/fault_file_system.h"
#include "testing/rotation_database.h"
#include "testing/system_error.h"
#include "testing/temp_dir.h"

namespace tolmir::testing {
namespace {

std::string readAll(std::FILE* f) {
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
}

TEST(SuggestFile, AFailedWriteNamesTheFileAskedFor) {
    TempDir dir;
    const std::string data = dir.makeDirectory("data");
    writeFiles(data, rotationDatabase().files);
    const std::string wanted = dir.file("s.txt");
    for (const char* operation : {"create", "rename"}) {
        SCOPED_TRACE(operation);
        FaultFileSystem fs(systemFileSystem());
        fs.failAt(1, EACCES, true);
        fs.failOnly({operation});
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        EXPECT_EQ(cli::runCommandLine({"--similar", "--suggest", wanted, data}, fs, out, err), 1);
        const std::string said = readAll(err);
        std::fclose(out);
        std::fclose(err);
        EXPECT_NE(said.find("cannot write " + wanted + ": "), std::string::npos) << said;
        EXPECT_NE(said.find(systemReason(EACCES)), std::string::npos) << said;
        EXPECT_NE(said.find(" is the copy written first, which then takes the name " + wanted),
                  std::string::npos)
            << said;
        EXPECT_FALSE(dir.exists("s.txt"));
        EXPECT_EQ(dir.names(), std::vector<std::string>{"data"});
    }
}

}  // namespace
}  // namespace tolmir::testing
