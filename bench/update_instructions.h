#pragma once

// The child process that scripts/update_instructions.sh runs under callgrind: for each
// screen it plays the way there and then runs steady frames of update only (input, actions,
// particles, timers; no drawing) with callgrind's counting on, one dump per screen named
// after it. Without valgrind the requests do nothing and it simply plays the screens.

namespace bench {

inline constexpr const char* kUpdateInstructionsOption = "--update-instructions";
/// Frames counted per screen.
inline constexpr int kUpdateInstructionFrames = 60;
/// Runs the child: `miravelle_bench --update-instructions`. Returns the exit status.
int runUpdateInstructions(int argc, char** argv);

}  // namespace bench
