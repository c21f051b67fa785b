// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/sort_failure.h"

namespace tolmir {

std::string sortFailureText(std::int16_t code) {
    switch (code) {
        case -1:
            return "Array unsuitable for sorting.";
        case -2:
            return "Not enough memory.";
        case -3:
            return "Insufficient workspace allocated.";
        case -4:
            return "Array bounds error.";
        default:
            return "Unidentified error in sorting.";
    }
}

std::vector<std::string> sortFailureLines(std::int16_t code) {
    return {sortFailureText(code), "", "Hit any key to continue."};
}

}  // namespace tolmir
