#pragma once

// The global operator new of this test program counts allocations while counting is on.
namespace counting_allocator {
void Start();
/// Stops counting and returns the allocations since Start.
long Stop();
}  // namespace counting_allocator
