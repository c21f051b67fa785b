// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes of the keyboard that curses hands over undecoded, as PC keys. Curses decodes the
// sequences its terminal description names; everything else arrives here byte by byte:
// typed characters in the locale's encoding, and escape sequences it does not know (the
// Shift, Ctrl and Alt forms many descriptions lack, Alt with a letter).
//
// An Esc that something follows at once starts a sequence, which is read whole and becomes
// one key: a PC key where the PC has one, else the unknown key. An Esc before a whole
// sequence is Alt with its key (rxvt's way of sending Alt). Only an Esc that nothing
// follows is Esc. A string the terminal sends (Esc ] ... BEL, an answer to a question that
// came late) is no input at all. A character without a code page 437 form is the unknown key too:
// no input is ever dropped or read as something the user did not press.

#include <cwchar>
#include <string>
#include <vector>

#include "console/backend.h"

namespace tolmir {

class TerminalKeyDecoder {
  public:
    // One byte as the terminal sent it.
    void byte(unsigned char b, std::vector<KeyEvent>& out);
    // A key curses decoded itself (after an Esc: the key with Alt).
    void cursesKey(const KeyEvent& key, std::vector<KeyEvent>& out);
    // Input that is no key (a mouse report) came between the bytes: a sequence or a
    // character begun before it is over. Inside a paste it was pasted bytes, and changes
    // nothing.
    void interrupted(std::vector<KeyEvent>& out);
    // Nothing more to read for now. Curses has waited its escape delay before it handed
    // over an Esc, so an Esc still alone is the key Esc. A sequence cut short stays open.
    void paused(std::vector<KeyEvent>& out);
    // True inside a bracketed paste, until its end.
    bool inPaste() const { return state_ == State::paste; }
    // True while a sequence, a character or a paste waits for its remaining bytes.
    bool incomplete() const { return state_ != State::ground || !character_.empty(); }
    // The remaining bytes did not come: what was begun is one key (Esc O alone is Alt+O),
    // and a paste whose end did not come ends.
    void giveUp(std::vector<KeyEvent>& out);
    // True once after a bracketed paste (Esc [ 200 ~ ... Esc [ 201 ~) has ended, with the
    // keys of its characters: nothing in it is read as a key of its own. Look after each
    // byte; keys before the paste have been given out before.
    bool takePaste(std::vector<KeyEvent>* keys);

  private:
    enum class State {
        ground,
        escape,
        csi,
        ss3,
        linuxFunction,
        mouseReport,
        paste,
        osc,
        oscEscape
    };

    void ground(unsigned char b, std::vector<KeyEvent>& out);
    void escape(unsigned char b, std::vector<KeyEvent>& out);
    void sequence(unsigned char b, std::vector<KeyEvent>& out);
    void linuxFunction(unsigned char b, std::vector<KeyEvent>& out);
    void finishSequence(unsigned char b, bool csi, std::vector<KeyEvent>& out);
    void character(unsigned char b, std::vector<KeyEvent>& out);
    void pasteByte(unsigned char b);
    void oscByte(unsigned char b, std::vector<KeyEvent>& out);
    // What began as a terminal's string (Esc ]) was no such thing: Alt with ], which means
    // nothing, and the bytes after it read as input of their own.
    void oscBroken(std::vector<KeyEvent>& out);
    void endPaste();
    // A key is complete: after an Esc that began nothing (Esc Esc and a character) it
    // means nothing.
    void emit(const KeyEvent& key, std::vector<KeyEvent>& out);
    void finishCharacter(char32_t ch, std::vector<KeyEvent>& out);

    State state_ = State::ground;
    bool altPrefix_ = false;  // an Esc came before the Esc of this sequence
    std::string body_;        // the sequence's bytes after Esc [ or Esc O
    int mouseBytesLeft_ = 0;  // of a mouse report curses did not take
    std::string character_;   // bytes of a character not yet complete
    std::string pasteBytes_;  // of the paste under way
    std::string oscBytes_;    // of a terminal's string (Esc ] ...) under way
    bool pasteEnded_ = false;
    std::vector<KeyEvent> pasted_;
    std::mbstate_t mbState_{};
};

// The key of a complete sequence: `introducer` is '[' (CSI) or 'O' (SS3), `body` what came
// after it up to and including the final byte, `extraModifiers` held besides those the
// sequence names (2 Alt, numbered as terminals number them less one). The unknown key when
// no PC key matches.
KeyEvent keyForSequence(char introducer, const std::string& body, int extraModifiers = 0);

}  // namespace tolmir
