#pragma once

// Counts the heap allocations the calling thread makes between start and stop. The counting
// itself is a replaced global operator new (the `miravelle_allocation_counter` object library):
// link it only into programs that measure (the steady-frame test, the benchmarks), as it
// replaces operator new for the whole program. The rest (start, stop, Uncounted) is plain
// state, so code shared with other programs, such as the test doubles, may mark its own
// allocations as not the game's.
namespace allocation_counter {

/// Starts counting this thread's allocations from zero.
void start();
/// Stops counting and gives how many allocations this thread made since start().
long stop();

/// While one lives, this thread's allocations are not counted: a test double's own records
/// (the recording audio's list of calls, the captured log) are not the game's allocations.
class Uncounted {
public:
    Uncounted();
    ~Uncounted();
    Uncounted(const Uncounted&) = delete;
    Uncounted& operator=(const Uncounted&) = delete;
};

namespace detail {
/// Called by the replaced operator new for every allocation.
void noteAllocation();
}  // namespace detail

}  // namespace allocation_counter
