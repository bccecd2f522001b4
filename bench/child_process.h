#pragma once

// Figures that need a fresh process of their own (the start, peak memory, instruction
// counts) run this program again in a child mode and read what it prints.

#include <optional>
#include <string>
#include <vector>

namespace bench {

/// Runs this program with `arguments` and returns what it wrote on stdout; nullopt when it
/// could not be started or did not exit with status 0.
std::optional<std::string> runSelf(const std::vector<std::string>& arguments);
/// The same for another program, found on PATH when `program` has no '/'.
std::optional<std::string> runProgram(const std::string& program,
                                      const std::vector<std::string>& arguments);

/// The child modes, by their first argument: `miravelle_bench OPTION ...`.
struct ChildMode {
    const char* option;
    int (*run)(int argc, char** argv);
};
/// Runs the child mode `argv[1]` names; -1 when it names none.
int runChildMode(int argc, char** argv);

}  // namespace bench
