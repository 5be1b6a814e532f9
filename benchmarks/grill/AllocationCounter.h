#pragma once

// This benchmark program's global operator new counts heap allocations while counting is on.
namespace allocation_counter {
void Start();
/// Stops counting and answers the allocations since Start.
long Stop();
}  // namespace allocation_counter
