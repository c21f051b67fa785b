// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-8, the program's own text, to and from the UTF-16 of the Windows API.

#include <string>
#include <string_view>

namespace tolmir {

std::wstring utf8ToWide(std::string_view text);
std::string wideToUtf8(std::wstring_view text);

}  // namespace tolmir
