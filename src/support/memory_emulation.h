// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our stand-in for the machine's expanded-memory manager and conventional memory blocks.
// The record array store and the sort's workspace obtain all their storage here, so that
// budgets, a missing manager and refused mappings can be set by tests to reach every
// failure path, and so that everything obtained can be given back when the program ends.
//
// Expanded memory: 16 KB logical pages allocated under a handle and reached through a
// page frame of two physical pages; a mapping makes one logical page visible in physical
// page 0 or 1. Conventional memory: blocks counted in 16-byte paragraphs, named by a
// segment number. The general-purpose heap can give bytes back to the system, which then
// has that many more paragraphs to hand out.

#include <cstdint>

namespace tolmir {

constexpr int expandedPageBytes = 16384;
constexpr int paragraphBytes = 16;

// Default budgets: expanded memory well above what 65,535 names need; conventional memory
// as much as a 640 KB machine would leave a program.
constexpr std::int32_t defaultExpandedPages = 2048;
constexpr std::int32_t defaultConventionalParagraphs = 40960;
constexpr std::int32_t defaultHeapFreeBytes = 0;

// --- Expanded memory ---

bool expandedManagerPresent();
std::int32_t expandedFreePages();

enum class ExpandedResult { ok, noManager, refused };

// Allocates `pages` logical pages under a new handle (at most 30 handles at once).
ExpandedResult allocateExpanded(std::uint16_t pages, std::int16_t* handle);
// Makes logical page `logicalPage` of `handle` visible in physical page 0 or 1. False when
// the manager refuses (no manager, unknown handle, page out of range, or a test hook).
bool mapExpandedPage(std::int16_t handle, std::uint16_t logicalPage, int physicalPage);
// The 16 KB of physical page 0 or 1 as last mapped; null before any mapping.
std::uint8_t* expandedFrame(int physicalPage);
void releaseExpanded(std::int16_t handle);

// --- Conventional memory ---

std::int32_t conventionalFreeParagraphs();

enum class ConventionalResult { ok, lackOfMemory, damagedChain };

// Reserves one contiguous block of `paragraphs` paragraphs (at most 50 blocks at once).
ConventionalResult allocateConventional(std::uint32_t paragraphs, std::uint16_t* segment);
// The first byte of a block obtained by allocateConventional; null for an unknown segment.
std::uint8_t* conventionalBlock(std::uint16_t segment);
void releaseConventional(std::uint16_t segment);

// The general-purpose heap: bytes it has free, and giving `bytes` of them back to the
// system. False (and nothing given) when it has fewer free.
std::int32_t heapFreeBytes();
bool heapGiveBack(std::int32_t bytes);

// --- Program end and tests ---

// Gives back every block and handle still listed.
void releaseAllMemory();

// Releases everything and restores the default budgets and a working manager.
void resetMemoryEmulation();
void setExpandedBudget(std::int32_t pages);
void setExpandedManagerPresent(bool present);
// The k-th mapping from now on (1 = the next one) and every later one are refused; 0 ends it.
void failMappingsFrom(std::int32_t k);
void setConventionalBudget(std::int32_t paragraphs);
void setConventionalChainDamaged(bool damaged);
void setHeapFreeBytes(std::int32_t bytes);
// Counts of what is currently obtained, for checks that nothing leaks.
int expandedHandlesInUse();
int conventionalBlocksInUse();

}  // namespace tolmir
