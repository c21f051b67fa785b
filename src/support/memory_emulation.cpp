// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/memory_emulation.h"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace tolmir {
namespace {

constexpr int maxExpandedHandles = 30;
constexpr int maxConventionalBlocks = 50;

using Page = std::unique_ptr<std::uint8_t[]>;

struct Memory {
    bool managerPresent = true;
    std::int32_t expandedBudget = defaultExpandedPages;  // pages still free
    std::map<std::int16_t, std::vector<Page>> handles;
    // The handle mapped last and its pages: the store maps a page for nearly every record
    // it reaches, and nearly always of the same handle.
    std::int16_t lastHandle = 0;
    std::vector<Page>* lastPages = nullptr;
    std::uint8_t* frame[2] = {nullptr, nullptr};
    std::int32_t mappingsUntilFailure = 0;  // 0 = no failure planned
    bool mappingsFailing = false;

    std::int32_t conventionalBudget = defaultConventionalParagraphs;  // paragraphs free
    bool chainDamaged = false;
    struct Block {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::uint32_t paragraphs = 0;
    };
    std::map<std::uint16_t, Block> blocks;
    std::uint16_t nextSegment = 0x1000;

    std::int32_t heapFree = defaultHeapFreeBytes;
};

Memory& memory() {
    static Memory m;
    return m;
}

}  // namespace

bool expandedManagerPresent() {
    return memory().managerPresent;
}

std::int32_t expandedFreePages() {
    return memory().managerPresent ? memory().expandedBudget : 0;
}

ExpandedResult allocateExpanded(std::uint16_t pages, std::int16_t* handle) {
    Memory& m = memory();
    if (!m.managerPresent) return ExpandedResult::noManager;
    if (pages > m.expandedBudget || m.handles.size() >= maxExpandedHandles) {
        return ExpandedResult::refused;
    }
    std::int16_t h = 1;
    while (m.handles.count(h) != 0) ++h;
    std::vector<Page> storage;
    storage.reserve(pages);
    for (std::uint16_t p = 0; p < pages; ++p) {
        storage.push_back(std::make_unique<std::uint8_t[]>(expandedPageBytes));
    }
    m.handles.emplace(h, std::move(storage));
    m.expandedBudget -= pages;
    *handle = h;
    return ExpandedResult::ok;
}

bool mapExpandedPage(std::int16_t handle, std::uint16_t logicalPage, int physicalPage) {
    Memory& m = memory();
    if (m.mappingsUntilFailure > 0 && --m.mappingsUntilFailure == 0) m.mappingsFailing = true;
    if (m.mappingsFailing || !m.managerPresent) return false;
    if (physicalPage != 0 && physicalPage != 1) return false;
    if (m.lastPages == nullptr || m.lastHandle != handle) {
        auto it = m.handles.find(handle);
        if (it == m.handles.end()) return false;
        m.lastHandle = handle;
        m.lastPages = &it->second;
    }
    if (logicalPage >= m.lastPages->size()) return false;
    m.frame[physicalPage] = (*m.lastPages)[logicalPage].get();
    return true;
}

std::uint8_t* expandedFrame(int physicalPage) {
    if (physicalPage != 0 && physicalPage != 1) return nullptr;
    return memory().frame[physicalPage];
}

void releaseExpanded(std::int16_t handle) {
    Memory& m = memory();
    auto it = m.handles.find(handle);
    if (it == m.handles.end()) return;
    for (const Page& page : it->second) {
        for (std::uint8_t*& f : m.frame) {
            if (f == page.get()) f = nullptr;
        }
    }
    m.expandedBudget += static_cast<std::int32_t>(it->second.size());
    if (m.lastHandle == handle) m.lastPages = nullptr;
    m.handles.erase(it);
}

std::int32_t conventionalFreeParagraphs() {
    return memory().conventionalBudget;
}

ConventionalResult allocateConventional(std::uint32_t paragraphs, std::uint16_t* segment) {
    Memory& m = memory();
    if (m.chainDamaged) return ConventionalResult::damagedChain;
    if (paragraphs > static_cast<std::uint32_t>(m.conventionalBudget) ||
        m.blocks.size() >= maxConventionalBlocks) {
        return ConventionalResult::lackOfMemory;
    }
    while (m.nextSegment == 0 || m.blocks.count(m.nextSegment) != 0) ++m.nextSegment;
    const std::uint16_t seg = m.nextSegment++;
    Memory::Block block;
    // One byte at least, so that an empty block still has an address of its own.
    block.bytes = std::make_unique<std::uint8_t[]>(std::size_t{paragraphs} * paragraphBytes + 1);
    block.paragraphs = paragraphs;
    m.blocks.emplace(seg, std::move(block));
    m.conventionalBudget -= static_cast<std::int32_t>(paragraphs);
    *segment = seg;
    return ConventionalResult::ok;
}

std::uint8_t* conventionalBlock(std::uint16_t segment) {
    auto it = memory().blocks.find(segment);
    return it == memory().blocks.end() ? nullptr : it->second.bytes.get();
}

void releaseConventional(std::uint16_t segment) {
    Memory& m = memory();
    auto it = m.blocks.find(segment);
    if (it == m.blocks.end()) return;
    m.conventionalBudget += static_cast<std::int32_t>(it->second.paragraphs);
    m.blocks.erase(it);
}

std::int32_t heapFreeBytes() {
    return memory().heapFree;
}

bool heapGiveBack(std::int32_t bytes) {
    Memory& m = memory();
    if (bytes < 0 || bytes > m.heapFree) return false;
    m.heapFree -= bytes;
    m.conventionalBudget += (bytes + paragraphBytes - 1) / paragraphBytes;
    return true;
}

void releaseAllMemory() {
    Memory& m = memory();
    while (!m.handles.empty()) releaseExpanded(m.handles.begin()->first);
    while (!m.blocks.empty()) releaseConventional(m.blocks.begin()->first);
}

void resetMemoryEmulation() {
    releaseAllMemory();
    memory() = Memory();
}

void setExpandedBudget(std::int32_t pages) {
    memory().expandedBudget = pages;
}
void setExpandedManagerPresent(bool present) {
    memory().managerPresent = present;
}

void failMappingsFrom(std::int32_t k) {
    memory().mappingsUntilFailure = k > 0 ? k : 0;
    memory().mappingsFailing = false;
}

void setConventionalBudget(std::int32_t paragraphs) {
    memory().conventionalBudget = paragraphs;
}
void setConventionalChainDamaged(bool damaged) {
    memory().chainDamaged = damaged;
}
void setHeapFreeBytes(std::int32_t bytes) {
    memory().heapFree = bytes;
}

int expandedHandlesInUse() {
    return static_cast<int>(memory().handles.size());
}
int conventionalBlocksInUse() {
    return static_cast<int>(memory().blocks.size());
}

}  // namespace tolmir
