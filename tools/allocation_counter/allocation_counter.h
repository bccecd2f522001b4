#pragma once

// Counts the heap allocations the calling thread makes between start and stop, through a
// replaced global operator new. Link it only into programs that measure (the steady-frame
// test, the benchmarks): it replaces operator new for the whole program.
namespace allocation_counter {

/// Starts counting this thread's allocations from zero.
void start();
/// Stops counting and gives how many allocations this thread made since start().
long stop();

}  // namespace allocation_counter
