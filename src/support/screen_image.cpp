// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/screen_image.h"

#include <algorithm>
#include <map>

#include "console/platform.h"
#include "support/library_error.h"
#include "support/screen_geometry.h"

namespace tolmir {

namespace {

constexpr std::uint8_t imageMarker[4] = {0xDE, 0xAD, 0xBE, 0xEF};
constexpr std::size_t headerBytes = 30;
constexpr std::int16_t noMemory = 8;
// Segments handed out for reserved blocks; all positive as 16-bit numbers.
constexpr std::int16_t firstSegment = 0x1000;
constexpr std::int16_t lastSegment = 0x7FFF;

using Key = std::uint32_t;

struct ImageMemory {
    std::map<Key, std::vector<std::uint8_t>> blocks;
    std::int16_t nextSegment = firstSegment;
};

ImageMemory& memory() {
    static ImageMemory m;
    return m;
}

Key keyOf(std::int16_t segment, std::int16_t offset) {
    return (static_cast<Key>(static_cast<std::uint16_t>(segment)) << 16) |
           static_cast<std::uint16_t>(offset);
}

// A free segment for a new block; 0 when every one is taken.
std::int16_t reserveSegment() {
    ImageMemory& m = memory();
    for (int tries = 0; tries <= lastSegment - firstSegment; ++tries) {
        const std::int16_t segment = m.nextSegment;
        m.nextSegment =
            segment == lastSegment ? firstSegment : static_cast<std::int16_t>(segment + 1);
        const auto next = m.blocks.lower_bound(keyOf(segment, 0));
        if (next == m.blocks.end() || (next->first >> 16) != static_cast<Key>(segment)) {
            return segment;
        }
    }
    return 0;
}

void put16(std::vector<std::uint8_t>& block, std::size_t at, int value) {
    block[at] = static_cast<std::uint8_t>(value & 0xFF);
    block[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

int get16(const std::vector<std::uint8_t>& block, std::size_t at) {
    return static_cast<std::int16_t>(block[at] | (block[at + 1] << 8));
}

std::int16_t fail(std::int16_t result, std::int16_t error) {
    libraryErrorCode() = error;
    return result;
}

// The rows and columns a saved image covers, 0-based and inclusive.
struct ImageArea {
    int top, bottom, left, right;
};

// The box widened by its shadow, on the sides it falls, where the screen has room.
void addShadow(const ControlBlock& cb, int rows, int columns, ImageArea& area) {
    const int width = cb.shadowWidth > 0 ? cb.shadowWidth : 0;
    const int height = cb.shadowHeight > 0 ? cb.shadowHeight : 0;
    if ((cb.shadowSide & 1) == 0) {
        if (area.right + width < columns) area.right += width;
    } else if (area.left - width >= 0) {
        area.left -= width;
    }
    if ((cb.shadowSide & 2) == 0) {
        if (area.bottom + height < rows) area.bottom += height;
    } else if (area.top - height >= 0) {
        area.top -= height;
    }
}

// The marker, the header and every cell of the area, its character then its attribute.
std::vector<std::uint8_t> imageBlock(const ControlBlock& cb, const ImageArea& area, int blockSize) {
    std::vector<std::uint8_t> block(static_cast<std::size_t>(blockSize), 0);
    std::copy(std::begin(imageMarker), std::end(imageMarker), block.begin());
    put16(block, 4, cb.imageTag);
    put16(block, 6, area.top);
    put16(block, 8, area.bottom);
    put16(block, 10, area.left);
    put16(block, 12, area.right);
    put16(block, 14, blockSize);
    std::size_t at = headerBytes;
    for (int r = area.top; r <= area.bottom; ++r) {
        for (int c = area.left; c <= area.right; ++c) {
            const Cell& cell = platform().screen.at(r + 1, c + 1);
            block[at++] = cell.ch;
            block[at++] = cell.attr;
        }
    }
    return block;
}

}  // namespace

std::int16_t saveScreen(ControlBlock& cb) {
    libraryErrorCode() = 0;
    const int rows = screenRowsOf(cb);
    const int columns = screenColumnsOf(cb);
    ImageArea area{cb.boxTop - 1, cb.boxBottom - 1, cb.boxLeft - 1, cb.boxRight - 1};
    if (area.top > area.bottom || area.left > area.right || area.top < 0 || area.left < 0 ||
        area.bottom >= rows || area.right >= columns) {
        return fail(-1, -1);
    }
    if (cb.shadowAttr != 0) addShadow(cb, rows, columns, area);

    const int height = area.bottom - area.top + 1;
    const int width = area.right - area.left + 1;
    const int blockSize = (height * width * 2 + 45) / 16 * 16;
    if (blockSize == 0) return fail(-1, -1);

    // TODO(lead): reserve through the conventional-memory budget of the record array store,
    // so that a lack of memory (error 8) can be reached and the blocks count against it.
    std::int16_t segment = cb.imageSegment;
    std::int16_t offset = cb.imageOffset;
    if (segment == 0) {
        segment = reserveSegment();
        offset = 0;
        if (segment == 0) return fail(-1, noMemory);
    }
    memory().blocks[keyOf(segment, offset)] = imageBlock(cb, area, blockSize);

    cb.imageSegment = segment;
    cb.imageOffset = offset;
    cb.imageBytes = blockSize;
    return segment;
}

std::int16_t restoreScreen(ControlBlock& cb) {
    libraryErrorCode() = 0;
    auto found = memory().blocks.find(keyOf(cb.imageSegment, cb.imageOffset));
    if (found == memory().blocks.end()) return fail(-1, -1);
    const std::vector<std::uint8_t>& block = found->second;
    if (block.size() < headerBytes ||
        !std::equal(std::begin(imageMarker), std::end(imageMarker), block.begin())) {
        return fail(-1, -1);
    }
    const int tag = get16(block, 4);
    const int top = get16(block, 6);
    const int bottom = get16(block, 8);
    const int left = get16(block, 10);
    const int right = get16(block, 12);
    const int height = bottom - top + 1;
    const int width = right - left + 1;
    if (height < 1 || width < 1 ||
        headerBytes + static_cast<std::size_t>(height * width * 2) > block.size()) {
        return fail(-1, -1);
    }

    const int row = cb.moveImage != 0 ? cb.moveRow - 1 : top;
    const int column = cb.moveImage != 0 ? cb.moveColumn - 1 : left;
    if (row < 0 || column < 0 || row + height > screenRowsOf(cb) ||
        column + width > screenColumnsOf(cb)) {
        return fail(-2, -2);
    }

    std::size_t at = headerBytes;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            Cell& cell = platform().screen.at(row + r + 1, column + c + 1);
            cell.ch = block[at++];
            cell.attr = block[at++];
        }
    }
    if (tag == 0) memory().blocks.erase(found);
    return 0;
}

const std::vector<std::uint8_t>* screenImageAt(std::int16_t segment, std::int16_t offset) {
    auto found = memory().blocks.find(keyOf(segment, offset));
    return found == memory().blocks.end() ? nullptr : &found->second;
}

void releaseScreenImages() {
    memory().blocks.clear();
}

}  // namespace tolmir
