#pragma once
// The program's one random generator: uniform values in [0, 1), never seeded, so a run starts
// from the same state each time, as the program's random filters expect. One thread uses it.
#include <cstdint>

namespace rnd {

// splitmix64: small, fast and good enough for picture grain.
inline uint64_t gState = 0x2545F4914F6CDD1DULL;

inline constexpr uint64_t kGamma = 0x9E3779B97F4A7C15ULL;

inline double Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

inline double Rnd() {
    return Mix(gState += kGamma);
}

// The (k + 1)-th next Rnd() gives Mix(gState + (k + 1) x kGamma): a pass can take its draws
// in another order than it makes them and still give each pixel its own.
// Moves the generator past n draws, as n calls of Rnd() would.
inline void Skip(uint64_t n) {
    gState += n * kGamma;
}

}  // namespace rnd
