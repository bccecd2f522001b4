#include "desktop/stop_signals.h"

#include <SDL.h>
#include <unistd.h>

#include <csignal>

namespace {

constexpr unsigned kGraceSeconds = 3;

volatile std::sig_atomic_t g_stopSignal = 0;

void askToStop(int signal) {
    g_stopSignal = signal;
    alarm(kGraceSeconds);
}

// Only async-signal-safe calls in here.
void graceOver(int) {
    _exit(stopStatus(g_stopSignal));
}

void handle(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

void installStopSignals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // After the first signal the default action is back: a second one ends the run at once.
    handle(SIGINT, askToStop, SA_RESETHAND | SA_RESTART);
    handle(SIGTERM, askToStop, SA_RESETHAND | SA_RESTART);
    handle(SIGALRM, graceOver, 0);
}

int stopSignal() {
    return g_stopSignal;
}

int stopStatus(int signal) {
    return 128 + signal;
}

void stoppedCleanly() {
    alarm(0);
}
