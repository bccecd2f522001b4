#pragma once

// The child process of the cold first entries: a fresh game walks from launch to every screen
// and popup in turn and prints, a line each, the longest of the first frames of each and the
// game thread's CPU time of that frame, then how many pictures were decoded when they were
// asked for. A process of its own, so nothing an earlier figure read or grew (fonts, particle
// files, spare particle buffers) is warm.

namespace bench {

inline constexpr const char* kFirstEntriesOption = "--first-entries";
/// Runs the child: `miravelle_bench --first-entries [software]`. Returns the exit status.
int runFirstEntries(int argc, char** argv);

}  // namespace bench
