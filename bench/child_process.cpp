/*
 * Starts a program with its stdout on a pipe, collects what it prints until the pipe closes, then
 * reaps it and hands the text back on exit status 0. The same binary plays both sides: runSelf
 * launches it with a mode option, and runChildMode in the new process matches that option to its
 * function.
 */
#include "bench/child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "bench/first_entries.h"
#include "bench/first_frame.h"
#include "bench/update_instructions.h"
#include "bench/visit_memory.h"

extern char** environ;

namespace bench {

std::optional<std::string> runSelf(const std::vector<std::string>& arguments) {
    return runProgram(std::filesystem::read_symlink("/proc/self/exe").string(), arguments);
}

std::optional<std::string> runProgram(const std::string& program,
                                      const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    // These pointers reach into the strings of `words`, which must not change until the spawn is
    // done.
    for (std::string& word : words) args.push_back(word.data());
    args.push_back(nullptr);
    pid_t child = 0;
    const bool spawned =
        posix_spawnp(&child, program.c_str(), &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The read loop ends once no write end is open, so the parent gives up its own first;
    // otherwise it would wait forever.
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    // Drained before waitpid: a child that fills the pipe blocks until someone reads.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    if (spawned) waitpid(child, &status, 0);
    // Death by a signal also counts as failure, and partial output is dropped.
    if (!spawned || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

int runChildMode(int argc, char** argv) {
    static constexpr ChildMode kModes[] = {
        {kFirstFrameOption, runToFirstFrame},
        {kFirstEntriesOption, runFirstEntries},
        {kVisitMemoryOption, runVisitMemory},
        {kUpdateInstructionsOption, runUpdateInstructions},
    };
    if (argc < 2) return -1;
    for (const ChildMode& mode : kModes) {
        if (std::string_view(argv[1]) == mode.option) return mode.run(argc, argv);
    }
    return -1;
}

}  // namespace bench
