#include <cstdio>
#include <cstdlib>

#include "tools/allocation_counter/allocation_counter.h"

// Present in sanitizer builds (the test build): prints the calling stack, symbolised.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace allocation_counter {

namespace {

// Counted only on the thread that turns counting on, so the audio and driver threads' work
// stays out.
thread_local bool t_counting = false;
thread_local int t_uncounted = 0;
thread_local long t_allocations = 0;
// MIRAVELLE_ALLOCATION_TRACE=1 prints where each counted allocation comes from (sanitizer
// builds only), to find what made a count go up.
thread_local bool t_tracing = false;

}  // namespace

void start() {
    t_allocations = 0;
    t_tracing = std::getenv("MIRAVELLE_ALLOCATION_TRACE") && __sanitizer_print_stack_trace;
    t_counting = true;
}

long stop() {
    t_counting = false;
    return t_allocations;
}

Uncounted::Uncounted() {
    ++t_uncounted;
}

Uncounted::~Uncounted() {
    --t_uncounted;
}

void detail::noteAllocation() {
    if (!t_counting || t_uncounted > 0) return;
    ++t_allocations;
    if (t_tracing) {
        // The trace allocates too; that is not counted.
        const Uncounted tracing;
        std::fprintf(stderr, "allocation %ld:\n", t_allocations);
        __sanitizer_print_stack_trace();
    }
}

}  // namespace allocation_counter
