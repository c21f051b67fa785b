// SPDX-License-Identifier: GPL-3.0-or-later
// A directory as given: on Windows kept as typed, its final separator the kind it uses; on
// POSIX the PC's "\" made "/".

#include "util/path_text.h"

#include <gtest/gtest.h>

namespace tolmir {
namespace {

TEST(PathText, ADirectoryAsGivenGetsItsFinalSeparator) {
    struct Case {
        const char* given;
        const char* windows;
        const char* posix;
    };
    const Case cases[] = {
        {"C:\\PAF\\DATA", "C:\\PAF\\DATA\\", "C:/PAF/DATA/"},
        {"C:/PAF/DATA", "C:/PAF/DATA/", "C:/PAF/DATA/"},
        {"C:\\PAF/DATA", "C:\\PAF/DATA\\", "C:/PAF/DATA/"},
        {"DATA", "DATA\\", "DATA/"},
        {"/srv/paf/", "/srv/paf/", "/srv/paf/"},
        {"D:\\", "D:\\", "D:/"},
    };
    for (const Case& c : cases) {
#if defined(_WIN32)
        EXPECT_EQ(withFinalSeparator(pathAsGiven(c.given)), c.windows) << c.given;
#else
        EXPECT_EQ(withFinalSeparator(pathAsGiven(c.given)), c.posix) << c.given;
#endif
    }
}

TEST(PathText, APathOfTheProgramsOwnIsWrittenAsTheSystemWritesIt) {
#if defined(_WIN32)
    EXPECT_EQ(systemPath("C:/PAF/DATA/"), "C:\\PAF\\DATA\\");
#else
    EXPECT_EQ(systemPath("C:/PAF/DATA/"), "C:/PAF/DATA/");
#endif
}

TEST(PathText, TheLastSeparatorIsEitherKindOnWindowsOnly) {
    EXPECT_EQ(lastPathSeparator("a/b"), 1u);
    EXPECT_EQ(lastPathSeparator("name"), std::string_view::npos);
#if defined(_WIN32)
    EXPECT_EQ(lastPathSeparator("a/b\\c"), 3u);
#else
    EXPECT_EQ(lastPathSeparator("a/b\\c"), 1u);
#endif
}

}  // namespace
}  // namespace tolmir
