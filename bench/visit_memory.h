#pragma once

// The child process of the memory figures: it plays the typical visit twice (the second
// time from the chooser where the first ends, back to the main menu first) and prints its
// peak resident memory in KiB after each, then the KiB of pictures the texture cache holds,
// one number a line.

namespace bench {

inline constexpr const char* kVisitMemoryOption = "--visit-memory";
/// Runs the child: `miravelle_bench --visit-memory [software]`. Returns the exit status.
int runVisitMemory(int argc, char** argv);

}  // namespace bench
