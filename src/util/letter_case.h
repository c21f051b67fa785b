#pragma once
// Making capital and small: only a to z and A to Z ever change, whatever the other bytes.

#include <string>
#include <string_view>

namespace tolmir {

inline char capitalOf(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
inline char smallOf(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

inline std::string capitals(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = capitalOf(c);
    return out;
}

}  // namespace tolmir
