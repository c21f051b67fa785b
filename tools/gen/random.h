// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small pseudo-random generator of our own (splitmix64), so that the same seed gives the
// same bytes with every compiler and standard library.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tolmir::gen {

class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // A generator for one part of the output, independent of how much the others draw, so
    // that asking for a dictionary never changes the bytes of NAME2.DAT.
    static Random stream(std::uint64_t seed, std::uint64_t streamId) {
        Random mixer(seed ^ (streamId * 0xD1B54A32D192ED03ull));
        mixer.next();
        return Random(mixer.next());
    }

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 to n - 1; n must be above 0. The slight bias of the modulo does not matter here.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

    // true with the given chance in a million.
    bool perMillion(std::uint32_t chance) { return next() % 1000000u < chance; }

    // A uniform fraction in [0, 1).
    double fraction() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

    unsigned char byte() { return static_cast<unsigned char>(next() >> 56); }

    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[below(items.size())];
    }

    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            std::size_t j = below(i);
            std::swap(items[i - 1], items[j]);
        }
    }

  private:
    std::uint64_t state_;
};

}  // namespace tolmir::gen
