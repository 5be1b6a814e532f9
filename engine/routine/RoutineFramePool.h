#pragma once

#include <cstddef>

namespace engine {

/// Where routine coroutine frames live. Frames are sized by the compiler, so blocks come in
/// power-of-two size classes (64 bytes to 4 KiB), each with a free list threaded through its idle
/// blocks; blocks are carved from chunks that are never given back. Once the game has run a frame
/// with its usual number of routines, starting and finishing routines allocates nothing.
/// Main thread only. Frames larger than the biggest class go to the global heap.
class RoutineFramePool {
public:
    static void* Allocate(std::size_t size);
    /// `size` must be the size that was passed to Allocate (the compiler passes it back).
    static void Free(void* block, std::size_t size) noexcept;

    /// Blocks handed out and not yet freed (frames of live routines).
    static std::size_t liveBlocks();
    /// Bytes taken from the global heap for chunks so far.
    static std::size_t reservedBytes();
};

}  // namespace engine
