#pragma once

/// Makes SIGINT and SIGTERM ask the runner to stop rather than kill it: every loop of the
/// runner checks stopSignal() each frame and ends cleanly. Should the runner not get there
/// within a few seconds (a blocking dialog), it exits anyway with the same status; a second
/// signal of the same kind ends it at once. SDL's own handlers are switched off, so the
/// headless runner, which reads no SDL events, hears the signals too.
void installStopSignals();

/// The signal that asked the runner to stop, or 0.
int stopSignal();

/// The exit status for a run stopped by `signal`: 128 + its number, as a shell reports it.
int stopStatus(int signal);

/// Called once the runner has stopped cleanly: the grace period's deadline is lifted.
void stoppedCleanly();
