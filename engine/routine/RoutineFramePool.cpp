#include "engine/routine/RoutineFramePool.h"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Idle blocks are poisoned past their free-list link, so a routine frame used after it was
// destroyed still trips the address sanitizer although the memory stays in the pool.
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace {

constexpr std::size_t kSmallestClass = 64;
constexpr int kClassCount = 7;  // 64, 128, ..., 4096
constexpr std::size_t kChunkBytes = 16 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::array<FreeBlock*, kClassCount> free{};
    std::size_t live = 0;
    std::size_t reserved = 0;
};

// Function-local so that frames created during static initialisation find the pool ready; never
// destroyed, because routines of static objects may still be freed at exit.
Pool& pool() {
    static Pool* p = new Pool();
    return *p;
}

int ClassOf(std::size_t size) {
    std::size_t blockSize = kSmallestClass;
    for (int c = 0; c < kClassCount; ++c, blockSize *= 2) {
        if (size <= blockSize) {
            return c;
        }
    }
    return -1;
}

std::size_t ClassSize(int c) {
    return kSmallestClass << c;
}

void Refill(Pool& p, int c) {
    std::size_t blockSize = ClassSize(c);
    std::size_t count = kChunkBytes / blockSize;
    auto* chunk = static_cast<unsigned char*>(
        ::operator new (kChunkBytes, std::align_val_t{alignof(std::max_align_t)}));
    p.reserved += kChunkBytes;
    for (std::size_t i = count; i-- > 0;) {
        auto* block = reinterpret_cast<FreeBlock*>(chunk + i * blockSize);
        block->next = p.free[c];
        p.free[c] = block;
        POOL_POISON(chunk + i * blockSize + sizeof(FreeBlock), blockSize - sizeof(FreeBlock));
    }
}

}  // namespace

void* RoutineFramePool::Allocate(std::size_t size) {
    Pool& p = pool();
    int c = ClassOf(size);
    if (c < 0) {
        ++p.live;
        return ::operator new(size);
    }
    if (!p.free[c]) {
        Refill(p, c);
    }
    FreeBlock* block = p.free[c];
    p.free[c] = block->next;
    ++p.live;
    POOL_UNPOISON(block, ClassSize(c));
    return block;
}

void RoutineFramePool::Free(void* block, std::size_t size) noexcept {
    if (!block) {
        return;
    }
    Pool& p = pool();
    --p.live;
    int c = ClassOf(size);
    if (c < 0) {
        ::operator delete(block, size);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = p.free[c];
    p.free[c] = b;
    POOL_POISON(static_cast<unsigned char*>(block) + sizeof(FreeBlock), ClassSize(c) - sizeof(FreeBlock));
}

std::size_t RoutineFramePool::liveBlocks() {
    return pool().live;
}

std::size_t RoutineFramePool::reservedBytes() {
    return pool().reserved;
}

}  // namespace engine
