// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reaching records of one array during a single sort, search or removal call. Two records
// are needed at once, so an expanded array's pages are mapped into physical pages 0 and 1
// (one page when both records lie on it), and the pages already there are remembered so
// that they are not mapped again. Nothing is assumed mapped when a call begins.

#include <cstdint>

#include "support/array_store.h"
#include "support/memory_emulation.h"

namespace tolmir {

class RecordAccess {
  public:
    explicit RecordAccess(const ArraySlot& slot);

    // The address of record i; null when expanded memory refused the mapping.
    std::uint8_t* one(std::uint32_t i);
    // The addresses of records i and j, both valid together; false on a refused mapping.
    bool pair(std::uint32_t i, std::uint32_t j, std::uint8_t** pi, std::uint8_t** pj);

  private:
    int physicalOf(std::uint32_t page) const;
    bool map(std::uint32_t page, int physical);
    std::uint32_t offsetOf(std::uint32_t i) const { return (i % perUnit_) * elementSize_; }

    bool expanded_;
    std::int16_t emsHandle_ = 0;
    std::uint8_t* block_ = nullptr;
    std::uint32_t perUnit_;
    std::uint32_t elementSize_;
    std::int64_t mapped_[2] = {-1, -1};  // logical page in each physical page
    std::uint8_t* frame_[2] = {nullptr, nullptr};
};

inline RecordAccess::RecordAccess(const ArraySlot& slot)
    : expanded_(slot.memoryKind == expandedMemory),
      perUnit_(slot.perUnit == 0 ? 1 : slot.perUnit),
      elementSize_(slot.elementSize) {
    if (expanded_) {
        emsHandle_ = static_cast<std::int16_t>(slot.storageBase);
    } else {
        block_ = conventionalBlock(slot.storageBase);
    }
}

inline int RecordAccess::physicalOf(std::uint32_t page) const {
    if (mapped_[0] == page) return 0;
    if (mapped_[1] == page) return 1;
    return -1;
}

inline bool RecordAccess::map(std::uint32_t page, int physical) {
    if (!mapExpandedPage(emsHandle_, static_cast<std::uint16_t>(page), physical)) {
        mapped_[0] = mapped_[1] = -1;
        return false;
    }
    mapped_[physical] = page;
    frame_[physical] = expandedFrame(physical);
    return true;
}

inline std::uint8_t* RecordAccess::one(std::uint32_t i) {
    const std::uint32_t page = i / perUnit_;
    if (!expanded_) return block_ + std::size_t{page} * 65536 + offsetOf(i);
    int p = physicalOf(page);
    if (p < 0) {
        p = 0;
        if (!map(page, 0)) return nullptr;
    }
    return frame_[p] + offsetOf(i);
}

inline bool RecordAccess::pair(std::uint32_t i, std::uint32_t j, std::uint8_t** pi,
                               std::uint8_t** pj) {
    const std::uint32_t pageI = i / perUnit_;
    const std::uint32_t pageJ = j / perUnit_;
    if (!expanded_) {
        *pi = block_ + std::size_t{pageI} * 65536 + offsetOf(i);
        *pj = block_ + std::size_t{pageJ} * 65536 + offsetOf(j);
        return true;
    }
    int physI = physicalOf(pageI);
    int physJ = physicalOf(pageJ);
    if (pageI == pageJ) {
        if (physI < 0) {
            physI = 0;
            if (!map(pageI, 0)) return false;
        }
        physJ = physI;
    } else if (physI < 0 && physJ < 0) {
        physI = 0;
        physJ = 1;
        if (!map(pageI, 0) || !map(pageJ, 1)) return false;
    } else if (physI < 0) {
        physI = 1 - physJ;
        if (!map(pageI, physI)) return false;
    } else if (physJ < 0) {
        physJ = 1 - physI;
        if (!map(pageJ, physJ)) return false;
    }
    *pi = frame_[physI] + offsetOf(i);
    *pj = frame_[physJ] + offsetOf(j);
    return true;
}

}  // namespace tolmir
