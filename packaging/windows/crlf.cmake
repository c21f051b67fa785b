# SPDX-License-Identifier: GPL-3.0-or-later
# Copies the text file IN to OUT with Windows line ends, for the documents a Windows user
# opens in Notepad.  cmake -DIN=... -DOUT=... -P crlf.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
