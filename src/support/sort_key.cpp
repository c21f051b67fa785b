// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>

#include "support/record_sort.h"
#include "util/letter_case.h"

namespace tolmir {
namespace {

std::int64_t readSigned(const std::uint8_t* p, std::uint32_t length) {
    switch (length) {
        case 2: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 4: {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: {
            std::int64_t v;
            std::memcpy(&v, p, 8);
            return v;
        }
    }
}

std::uint8_t folded(std::uint8_t c) {
    return smallOf(c);
}

int compareText(const std::uint8_t* x, const std::uint8_t* y, std::uint32_t length,
                bool exactCase) {
    for (std::uint32_t k = 0; k < length; ++k) {
        std::uint8_t a = x[k];
        std::uint8_t b = y[k];
        if (a == b) continue;
        if (!exactCase) {
            a = folded(a);
            b = folded(b);
            if (a == b) continue;
        }
        return a < b ? -1 : 1;
    }
    return 0;
}

}  // namespace

std::int16_t sortKeyFor(const ControlBlock& cb, std::uint32_t elementSize, SortKey* key) {
    // A negative position, or a key reaching past the record, would read another record's
    // bytes: such a key is as unusable as one of a wrong length.
    if (cb.keyPosition < 0) return -1;
    const std::uint32_t offset = cb.keyPosition == 0 ? 0 : std::uint32_t(cb.keyPosition) - 1;
    std::int64_t length = cb.keyLength;
    if (cb.keyType == textKey) {
        if (length == 0) length = std::int64_t{elementSize} - offset;
        if (length <= 0) return -1;
    } else {
        if (length == 0) length = elementSize;
        const bool usable = cb.keyType == floatingKey ? (length == 4 || length == 8)
                                                      : (length == 2 || length == 4 || length == 8);
        if (!usable) return -1;
    }
    if (offset + length > elementSize) return -1;
    key->offset = offset;
    key->length = static_cast<std::uint32_t>(length);
    key->type = cb.keyType == textKey || cb.keyType == floatingKey ? cb.keyType : integerKey;
    key->exactCase = cb.exactCase != 0;
    key->descending = cb.descending != 0;
    return 0;
}

int compareKeys(const std::uint8_t* a, const std::uint8_t* b, const SortKey& key) {
    const std::uint8_t* x = a + key.offset;
    const std::uint8_t* y = b + key.offset;
    int order;
    if (key.type == textKey) {
        order = compareText(x, y, key.length, key.exactCase);
    } else {
        const std::int64_t p = readSigned(x, key.length);
        const std::int64_t q = readSigned(y, key.length);
        order = p < q ? -1 : (p > q ? 1 : 0);
        // The bit patterns of two negative IEEE numbers order the opposite way.
        if (key.type == floatingKey && p < 0 && q < 0) order = -order;
    }
    return key.descending ? -order : order;
}

}  // namespace tolmir
