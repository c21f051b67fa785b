// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_key_decoder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/terminal/terminal_keys.h"

namespace tolmir {
namespace {

// Longer sequences are read to their end all the same, and mean nothing.
constexpr std::size_t longestSequence = 32;
constexpr int largestParameter = 9999;
// Bracketed paste: after Esc [, and the whole end.
constexpr char pasteStart[] = "200~";
constexpr std::string_view pasteEnd = "\033[201~";
// What a paste keeps: far more than any field takes, and not the memory of a whole file
// pasted by mistake.
constexpr std::size_t longestPaste = 4096;

bool isParameter(unsigned char b) {
    return b >= 0x30 && b <= 0x3F;
}
bool isIntermediate(unsigned char b) {
    return b >= 0x20 && b <= 0x2F;
}
bool isFinal(unsigned char b) {
    return b >= 0x40 && b <= 0x7E;
}

KeyEvent escKey() {
    return *keyFromCharacter(27);
}

// Numbers separated by ";", an empty one as 1; false for anything else (private markers,
// intermediates).
bool parseParameters(std::string_view text, std::vector<int>* values) {
    values->clear();
    if (text.empty()) return true;
    int value = -1;
    for (char ch : text) {
        if (ch == ';') {
            values->push_back(value < 0 ? 1 : value);
            value = -1;
        } else if (ch >= '0' && ch <= '9') {
            value = value < 0 ? ch - '0' : value * 10 + (ch - '0');
            if (value > largestParameter) return false;
        } else {
            return false;
        }
    }
    values->push_back(value < 0 ? 1 : value);
    return true;
}

// The modifier parameter of xterm's forms (1 = none, 2 = Shift, ..., up to Meta); -1 when it
// is none of them.
int modifiersFrom(const std::vector<int>& values, std::size_t index) {
    if (values.size() <= index) return 0;
    const int m = values[index];
    return m >= 1 && m <= 16 ? m - 1 : -1;
}

constexpr int shiftModifier = 1;
constexpr int altModifier = 2;
constexpr int ctrlModifier = 4;

// Cursor keys and F1-F4 by the final letter they share in CSI and SS3 forms.
bool letterKey(char final, int modifiers, KeyEvent* key) {
    static constexpr struct {
        char final;
        CursorKey key;
    } cursorKeys[] = {{'A', CursorKey::up},   {'B', CursorKey::down}, {'C', CursorKey::right},
                      {'D', CursorKey::left}, {'H', CursorKey::home}, {'F', CursorKey::end}};
    for (const auto& c : cursorKeys) {
        if (c.final == final) {
            *key = cursorKey(c.key, modifiers);
            return true;
        }
    }
    if (final >= 'P' && final <= 'S') {
        *key = functionKey(final - 'P' + 1, modifiers);
        return true;
    }
    return false;
}

// rxvt's arrows with a modifier: the small letters, after CSI with Shift, after SS3 with
// Ctrl.
bool rxvtArrow(char introducer, char final, int modifiers, KeyEvent* key) {
    static constexpr CursorKey arrowKeys[] = {CursorKey::up, CursorKey::down, CursorKey::right,
                                              CursorKey::left};
    if (final < 'a' || final > 'd') return false;
    const int held = introducer == '[' ? shiftModifier : ctrlModifier;
    *key = cursorKey(arrowKeys[final - 'a'], modifiers | held);
    return true;
}

// The keys that send CSI number ~ (VT220 and rxvt numbering). rxvt ends the same numbers
// with $ for Shift, ^ for Ctrl and @ for both, and numbers Shift+F3 ... Shift+F10 on from
// F12 (Shift+F1 and Shift+F2 are F11 and F12, and read so).
bool tildeKey(int number, int modifiers, KeyEvent* key) {
    static constexpr struct {
        int number;
        CursorKey key;
    } cursorKeys[] = {{1, CursorKey::home}, {2, CursorKey::insert}, {3, CursorKey::del},
                      {4, CursorKey::end},  {5, CursorKey::pageUp}, {6, CursorKey::pageDown},
                      {7, CursorKey::home}, {8, CursorKey::end}};
    for (const auto& c : cursorKeys) {
        if (c.number == number) {
            *key = cursorKey(c.key, modifiers);
            return true;
        }
    }
    static constexpr struct {
        int number;
        int n;
        int modifiers;
    } functionKeys[] = {{11, 1, 0},  {12, 2, 0},  {13, 3, 0}, {14, 4, 0}, {15, 5, 0},
                        {17, 6, 0},  {18, 7, 0},  {19, 8, 0}, {20, 9, 0}, {21, 10, 0},
                        {23, 11, 0}, {24, 12, 0}, {25, 3, 1}, {26, 4, 1}, {28, 5, 1},
                        {29, 6, 1},  {31, 7, 1},  {32, 8, 1}, {33, 9, 1}, {34, 10, 1}};
    for (const auto& f : functionKeys) {
        if (f.number == number) {
            *key = functionKey(f.n, modifiers | f.modifiers);
            return true;
        }
    }
    return false;
}

// The modifiers an rxvt final stands for; -1 for a final that is none of them.
int rxvtFinalModifiers(char final) {
    switch (final) {
        case '~':
            return 0;
        case '$':
            return shiftModifier;
        case '^':
            return ctrlModifier;
        case '@':
            return shiftModifier | ctrlModifier;
        default:
            return -1;
    }
}

// The numeric keypad in application mode (SS3 and a letter). With Num Lock on terminals
// send its digits as digits; what comes as SS3 is a key with Num Lock off, the cursor key
// it carries (the rxvt and st families; terminfo's ka1, ka3, kb2, kc1, kc3 are its corners
// and centre), or a key that types the same either way.
bool keypadKey(char final, int modifiers, KeyEvent* key) {
    static constexpr struct {
        char final;
        CursorKey key;
    } cursorKeys[] = {{'x', CursorKey::up},     {'r', CursorKey::down},
                      {'t', CursorKey::left},   {'v', CursorKey::right},
                      {'w', CursorKey::home},   {'q', CursorKey::end},
                      {'y', CursorKey::pageUp}, {'s', CursorKey::pageDown},
                      {'p', CursorKey::insert}, {'n', CursorKey::del}};
    for (const auto& c : cursorKeys) {
        if (c.final == final) {
            *key = cursorKey(c.key, modifiers);
            return true;
        }
    }
    // Keys that type the same with Num Lock on or off, Enter, and the centre key (5) with
    // Num Lock off as an enhanced keyboard gives it: its scan code without a character.
    static constexpr struct {
        char final;
        char ch;
        std::uint8_t scan;
    } typingKeys[] = {{'j', '*', 55}, {'k', '+', 78}, {'m', '-', 74},
                      {'o', '/', 53}, {'u', 0, 76},   {'M', 13, 28}};
    for (const auto& k : typingKeys) {
        if (k.final == final && modifiers == 0) {
            *key = KeyEvent{k.scan, static_cast<std::uint8_t>(k.ch), 0};
            return true;
        }
    }
    return false;
}

// SS3 with at most a modifier in front of the final (an old xterm form).
KeyEvent ss3Key(char final, const std::vector<int>& values, int extraModifiers) {
    const int modifiers = modifiersFrom(values, 0);
    if (values.size() > 1 || modifiers < 0) return unknownKey();
    const int all = modifiers | extraModifiers;
    KeyEvent key = unknownKey();
    if (letterKey(final, all, &key) || rxvtArrow('O', final, all, &key) ||
        keypadKey(final, all, &key)) {
        return key;
    }
    return unknownKey();
}

KeyEvent csiKey(char final, const std::vector<int>& values, int extraModifiers) {
    if (values.size() > 2) return unknownKey();
    const int modifiers = modifiersFrom(values, 1);
    if (modifiers < 0) return unknownKey();
    const int all = modifiers | extraModifiers;
    KeyEvent key = unknownKey();
    if (const int held = rxvtFinalModifiers(final); held >= 0) {
        if (!values.empty() && tildeKey(values[0], all | held, &key)) return key;
        return unknownKey();
    }
    // CSI 1 ; modifier letter, or the letter alone.
    if (!values.empty() && values[0] != 1) return unknownKey();
    if (letterKey(final, all, &key)) return key;
    if (values.empty() && rxvtArrow('[', final, all, &key)) return key;
    if (final == 'Z' && values.empty() && extraModifiers == 0) return KeyEvent{15, 0, 2};
    return unknownKey();
}

}  // namespace

KeyEvent keyForSequence(char introducer, const std::string& body, int extraModifiers) {
    if (body.empty() || body.size() > longestSequence) return unknownKey();
    const char final = body.back();
    std::vector<int> values;
    if (!parseParameters(std::string_view(body).substr(0, body.size() - 1), &values)) {
        return unknownKey();
    }
    return introducer == 'O' ? ss3Key(final, values, extraModifiers)
                             : csiKey(final, values, extraModifiers);
}

void TerminalKeyDecoder::byte(unsigned char b, std::vector<KeyEvent>& out) {
    switch (state_) {
        case State::paste:
            pasteByte(b);
            return;
        case State::osc:
        case State::oscEscape:
            oscByte(b, out);
            return;
        case State::ground:
            ground(b, out);
            return;
        case State::escape:
            escape(b, out);
            return;
        default:
            sequence(b, out);
            return;
    }
}

void TerminalKeyDecoder::ground(unsigned char b, std::vector<KeyEvent>& out) {
    if (!character_.empty() || b >= 0x80) {
        character(b, out);
    } else if (b == 27) {
        state_ = State::escape;
    } else {
        finishCharacter(b, out);
    }
}

void TerminalKeyDecoder::escape(unsigned char b, std::vector<KeyEvent>& out) {
    state_ = State::ground;
    body_.clear();
    if (b == '[') {
        state_ = State::csi;
    } else if (b == 'O') {
        state_ = State::ss3;
    } else if (b == ']' && !altPrefix_) {
        state_ = State::osc;
        oscBytes_.clear();
    } else if (b == 27) {
        // Esc Esc: Alt with whatever the second one begins: a whole sequence is its key
        // with Alt (rxvt's Alt), anything else means nothing.
        altPrefix_ = true;
        state_ = State::escape;
    } else if (b >= 0x80) {
        altPrefix_ = true;
        character(b, out);
    } else if (auto alt = altKey(b)) {
        emit(*alt, out);
    } else {
        emit(unknownKey(), out);
    }
}

void TerminalKeyDecoder::sequence(unsigned char b, std::vector<KeyEvent>& out) {
    if (state_ == State::mouseReport) {
        if (--mouseBytesLeft_ == 0) {
            state_ = State::ground;
            emit(unknownKey(), out);
        }
        return;
    }
    if (state_ == State::linuxFunction) {
        linuxFunction(b, out);
        return;
    }
    const bool csi = state_ == State::csi;
    if (csi && body_.empty() && b == '[') {
        state_ = State::linuxFunction;
        return;
    }
    // rxvt ends its Shift forms with "$" (Esc [ 2 $), which is an intermediate byte
    // elsewhere: after parameters it ends the sequence, so that it swallows no key.
    const bool rxvtFinal = csi && b == '$' && !body_.empty();
    if ((isParameter(b) || isIntermediate(b)) && !rxvtFinal) {
        if (body_.size() <= longestSequence) body_ += static_cast<char>(b);
        return;
    }
    if (isFinal(b) || rxvtFinal) {
        finishSequence(b, csi, out);
        return;
    }
    // A control character or a character beyond ASCII breaks the sequence off; it is input
    // of its own. Esc O so broken off was Alt with a capital O.
    const bool altO = !csi && body_.empty();
    state_ = State::ground;
    emit(altO ? *altKey('O') : unknownKey(), out);
    ground(b, out);
}

// The Linux console's F1-F5: Esc [ [ A ... Esc [ [ E.
void TerminalKeyDecoder::linuxFunction(unsigned char b, std::vector<KeyEvent>& out) {
    state_ = State::ground;
    const bool alt = altPrefix_;
    altPrefix_ = false;
    out.push_back(b >= 'A' && b <= 'E' ? functionKey(b - 'A' + 1, alt ? altModifier : 0)
                                       : unknownKey());
}

void TerminalKeyDecoder::finishSequence(unsigned char b, bool csi, std::vector<KeyEvent>& out) {
    if (csi && body_.empty() && b == 'M') {
        // A mouse report in the encoding curses did not ask for: three bytes follow.
        state_ = State::mouseReport;
        mouseBytesLeft_ = 3;
        return;
    }
    body_ += static_cast<char>(b);
    state_ = State::ground;
    if (csi && body_ == pasteStart && !altPrefix_) {
        state_ = State::paste;
        pasteBytes_.clear();
        return;
    }
    // After Esc Esc: the key with Alt, as rxvt sends Alt.
    const bool alt = altPrefix_;
    altPrefix_ = false;
    out.push_back(keyForSequence(csi ? '[' : 'O', body_, alt ? altModifier : 0));
}

void TerminalKeyDecoder::pasteByte(unsigned char b) {
    if (pasteBytes_.size() < longestPaste + pasteEnd.size()) {
        pasteBytes_ += static_cast<char>(b);
    } else {
        // Only the end is still looked for.
        pasteBytes_.erase(longestPaste, 1);
        pasteBytes_ += static_cast<char>(b);
    }
    if (pasteBytes_.ends_with(pasteEnd)) {
        pasteBytes_.resize(pasteBytes_.size() - pasteEnd.size());
        endPaste();
    }
}

void TerminalKeyDecoder::oscByte(unsigned char b, std::vector<KeyEvent>& out) {
    if (state_ == State::oscEscape) {
        if (b == '\\') {
            state_ = State::ground;  // the string's end: all of it dropped
            oscBytes_.clear();
            return;
        }
        oscBytes_ += '\033';
        oscBytes_ += static_cast<char>(b);
        oscBroken(out);
        return;
    }
    if (b == '\a') {
        state_ = State::ground;
        oscBytes_.clear();
    } else if (b == 27) {
        state_ = State::oscEscape;
    } else if (b < 0x20 || b == 0x7F || oscBytes_.size() >= longestSequence * 4) {
        oscBytes_ += static_cast<char>(b);
        oscBroken(out);
    } else {
        oscBytes_ += static_cast<char>(b);
    }
}

void TerminalKeyDecoder::oscBroken(std::vector<KeyEvent>& out) {
    std::string bytes;
    bytes.swap(oscBytes_);
    state_ = State::ground;
    emit(unknownKey(), out);
    for (char b : bytes) byte(static_cast<unsigned char>(b), out);
}

void TerminalKeyDecoder::endPaste() {
    state_ = State::ground;
    pasted_.clear();
    std::mbstate_t state{};
    std::size_t at = 0;
    const std::size_t length = std::min(pasteBytes_.size(), longestPaste);
    while (at < length) {
        wchar_t wide = 0;
        std::size_t used = std::mbrtowc(&wide, pasteBytes_.data() + at, length - at, &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            // Not a character of the locale: one unknown key for the byte, as typed.
            pasted_.push_back(unknownKey());
            state = std::mbstate_t{};
            ++at;
            continue;
        }
        if (used == 0) used = 1;  // a NUL byte
        auto key = keyFromCharacter(static_cast<char32_t>(wide));
        pasted_.push_back(key ? *key : unknownKey());
        at += used;
    }
    pasteBytes_.clear();
    pasteEnded_ = true;
}

bool TerminalKeyDecoder::takePaste(std::vector<KeyEvent>* keys) {
    if (!pasteEnded_) return false;
    pasteEnded_ = false;
    *keys = std::move(pasted_);
    pasted_.clear();
    return true;
}

void TerminalKeyDecoder::character(unsigned char b, std::vector<KeyEvent>& out) {
    const bool continued = !character_.empty();
    character_ += static_cast<char>(b);
    wchar_t wide = 0;
    const char c = static_cast<char>(b);
    const std::size_t used = std::mbrtowc(&wide, &c, 1, &mbState_);
    if (used == static_cast<std::size_t>(-2)) return;
    character_.clear();
    if (used == static_cast<std::size_t>(-1)) {
        mbState_ = std::mbstate_t{};
        emit(unknownKey(), out);
        // The byte that broke a character off may begin one of its own.
        if (continued) ground(b, out);
        return;
    }
    finishCharacter(static_cast<char32_t>(wide), out);
}

void TerminalKeyDecoder::finishCharacter(char32_t ch, std::vector<KeyEvent>& out) {
    auto key = keyFromCharacter(ch);
    emit(key ? *key : unknownKey(), out);
}

void TerminalKeyDecoder::emit(const KeyEvent& key, std::vector<KeyEvent>& out) {
    out.push_back(altPrefix_ ? unknownKey() : key);
    altPrefix_ = false;
}

void TerminalKeyDecoder::cursesKey(const KeyEvent& key, std::vector<KeyEvent>& out) {
    // A sequence curses knew inside a paste is pasted text, not a key: dropped.
    if (state_ == State::paste) return;
    if (state_ == State::escape) {
        // Esc and a key at once: the key with Alt, where the PC has that key.
        state_ = State::ground;
        const std::optional<KeyEvent> alt = withAlt(key);
        emit(alt ? *alt : unknownKey(), out);
        return;
    }
    interrupted(out);
    emit(key, out);
}

void TerminalKeyDecoder::interrupted(std::vector<KeyEvent>& out) {
    if (state_ == State::paste) return;  // what curses made of pasted bytes is dropped
    if (state_ == State::osc || state_ == State::oscEscape) {
        if (state_ == State::oscEscape) oscBytes_ += '\033';
        oscBroken(out);
    }
    if (!incomplete()) return;
    character_.clear();
    mbState_ = std::mbstate_t{};
    state_ = State::ground;
    emit(unknownKey(), out);
}

void TerminalKeyDecoder::paused(std::vector<KeyEvent>& out) {
    if (state_ != State::escape) return;
    state_ = State::ground;
    emit(escKey(), out);
}

void TerminalKeyDecoder::giveUp(std::vector<KeyEvent>& out) {
    if (state_ == State::osc || state_ == State::oscEscape) {
        if (state_ == State::oscEscape) oscBytes_ += '\033';
        oscBroken(out);
    } else if (state_ == State::paste) {
        endPaste();
    } else if (state_ == State::escape) {
        paused(out);
    } else if (state_ == State::ss3 && body_.empty() && character_.empty()) {
        state_ = State::ground;
        emit(*altKey('O'), out);
    } else {
        interrupted(out);
    }
}

}  // namespace tolmir
