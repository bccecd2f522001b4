#include "bench/update_instructions.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/session.h"
#include "engine/core/engine.h"

namespace bench {

int runUpdateInstructions(int, char**) {
    for (const ScreenRoute& screen : kScreens) {
        // The software renderer: update costs the same on either, and valgrind runs it well.
        Session session(Backend::Software);
        session.play(screen.route);
        session.play("wait 0.5");
        // A drawn frame, as every frame of the game is: an effect learns there whether its
        // particles could be seen.
        session.frame();
        eng::Engine& engine = session.engine();
        engine.setDrawEveryFrame(false);
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_ZERO_STATS;
        for (int i = 0; i < kUpdateInstructionFrames; ++i) engine.step(1.0 / 60.0);
        CALLGRIND_DUMP_STATS_AT(screen.name);
        CALLGRIND_STOP_INSTRUMENTATION;
        std::printf("%s\n", screen.name);
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace bench
