#pragma once

// The child process of the start measurement: it boots the game, draws its first frame and
// prints the wall clock (CLOCK_MONOTONIC milliseconds) at that moment on stdout.

namespace bench {

inline constexpr const char* kFirstFrameOption = "--first-frame";
/// Runs the child: `miravelle_bench --first-frame [software]`. Returns the exit status.
int runToFirstFrame(int argc, char** argv);

}  // namespace bench
