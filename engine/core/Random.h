#pragma once

#include <cstdint>

namespace engine {

/// The game's one random stream (chances, jump arcs, colours). Deterministic from its seed, so a
/// test that calls InitState replays the same draws; no allocation, main thread only.
class Random {
public:
    /// Restarts the stream from `seed`.
    static void InitState(uint32_t seed);
    /// Uniform in [0, 1].
    static float value();
    /// Uniform in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    /// Uniform whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);

private:
    static uint32_t Next();
    static inline uint64_t state_ = 0x853c49e6748fea9bULL;
};

}  // namespace engine
