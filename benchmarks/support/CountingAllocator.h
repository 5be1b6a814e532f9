#pragma once

// The global operator new of a program linked with this counts allocations while counting is on.
// Benchmarks and tests that include this header get it linked in (see cmake/Bungeo.cmake).
namespace counting_allocator {
void Start();
/// Stops counting and returns the allocations since Start.
long Stop();
}  // namespace counting_allocator
