// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the program writes a path. On POSIX "/" separates, and a "\" the user types (the PC's
// separator) is made "/". On Windows "\" and "/" both separate and a path keeps the ones
// the user typed, so that every message and the finishing text show it as it was given;
// what the program adds to it is a "\" unless the path uses "/" alone.

#include <algorithm>
#include <string>
#include <string_view>

namespace tolmir {

inline bool isPathSeparator(char c) {
#if defined(_WIN32)
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// Where the last separator is, npos when there is none.
inline std::size_t lastPathSeparator(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (isPathSeparator(path[i - 1])) return i - 1;
    return std::string_view::npos;
}

// The directory a file's path is in, ending in its separator, as directories are named
// inside the program: "." for a bare name.
inline std::string directoryOfPath(std::string_view path) {
    const std::size_t slash = lastPathSeparator(path);
    return slash == std::string_view::npos ? std::string(".")
                                           : std::string(path.substr(0, slash + 1));
}

// A path as the user gave it, made the program's own.
inline std::string pathAsGiven(std::string text) {
#if !defined(_WIN32)
    std::replace(text.begin(), text.end(), '\\', '/');
#endif
    return text;
}

// A path the program names itself, written here with "/": on Windows with "\", as the
// system writes it.
inline std::string systemPath(std::string path) {
#if defined(_WIN32)
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

// `path` ending in a separator, as a directory path does inside the program.
inline std::string withFinalSeparator(std::string path) {
    if (!path.empty() && isPathSeparator(path.back())) return path;
#if defined(_WIN32)
    const bool slashesOnly =
        path.find('/') != std::string::npos && path.find('\\') == std::string::npos;
    path += slashesOnly ? '/' : '\\';
#else
    path += '/';
#endif
    return path;
}

}  // namespace tolmir
