// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/list_cell_text.h"

namespace tolmir {

std::string fullName(const NameEntry& entry) {
    return std::string(entry.name.begin(), entry.name.end());
}

std::string nameCellText(const NameEntry& entry) {
    const std::string count = std::to_string(entry.usageCount);
    const std::size_t countWidth = count.size();
    if (countWidth <= 2) return fullName(entry) + std::string(2 - countWidth, ' ') + count;
    const std::string trimmed = trimmedName(entry);
    if (trimmed.size() + countWidth > nameCellWidth) return fullName(entry) + "**";
    return trimmed + std::string(nameCellWidth - countWidth - trimmed.size(), ' ') + count;
}

std::string changeCellText(std::int32_t subject, const NameEntry& subjectEntry,
                           std::int32_t replacement, const NameEntry& replacementEntry) {
    if (subject == 0) return "*****        This change deleted        *****";
    if (replacement == 0) return fullName(subjectEntry) + " to be deleted               ";
    return fullName(subjectEntry) + " replaced by " + fullName(replacementEntry);
}

}  // namespace tolmir
