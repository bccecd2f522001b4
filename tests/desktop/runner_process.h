#pragma once

// Starts the desktop runner the build made as its own process, as a person or a phone does,
// and gathers its console and exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assets/manifest_file.h"

namespace fs = std::filesystem;

struct RunnerRun {
    int status = -1;         ///< exit status, or 128 + the signal that killed it
    std::string output;      ///< standard output and standard error together
    long peakKilobytes = 0;  ///< the most memory it held resident at once
};

/// What the runner's environment changes: a value, or nullopt to remove the variable.
using Environment = std::map<std::string, std::optional<std::string>>;

/// What a runner started with the source tree hidden prints when the system allows no
/// mount namespace for it.
constexpr const char* kCannotHideSourceTree = "[the source tree cannot be hidden here]";

namespace runner_process {

inline bool writeProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// Hides the source and build tree from this process (a child about to start a copied runner),
// as on a machine the runner was installed on: in a mount namespace of its own, an empty file
// system lies over the tree. As root the namespace comes at once; others get one in a user
// namespace of their own, where they keep their ids.
inline bool hideSourceTree() {
    if (::unshare(CLONE_NEWNS) != 0) {
        const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !writeProcFile("/proc/self/uid_map", uid + " " + uid + " 1") ||
            !writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/gid_map", gid + " " + gid + " 1")) {
            return false;
        }
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", MIRAVELLE_SOURCE_DIR, "tmpfs", MS_RDONLY, "size=4k") == 0;
}

}  // namespace runner_process

// Starts `program` (a runner), gathers its console, and calls `watch` with what it printed so
// far, as it prints and at least every 0.2 s (the signal tests stop it from there). A runner
// that never ends is killed after four minutes, within ctest's five, so that its console
// still shows where it hung: only a hang guard, with room for a slow machine, where a
// sanitized monkey of 3,000 events beside seven other tests on two busy cores has taken over a
// minute (it takes seven seconds on an idle one). With `hideSourceTree` the runner finds
// nothing of the source and build tree (it prints kCannotHideSourceTree where that cannot be).
inline RunnerRun runProgram(const std::string& program, const std::vector<std::string>& args,
                            const Environment& environment,
                            const std::function<void(pid_t, const std::string&)>& watch = {},
                            bool hideSourceTree = false) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        if (hideSourceTree && !runner_process::hideSourceTree()) {
            std::fputs(kCannotHideSourceTree, stdout);
            std::fflush(stdout);
            ::_exit(125);
        }
        for (const auto& [name, value] : environment) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    RunnerRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    char buffer[4096];
    for (;;) {
        pollfd ready{out[0], POLLIN, 0};
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            run.output += "\n[the runner did not end and was killed]";
            break;
        }
        if (::poll(&ready, 1, 200) <= 0) {
            if (watch) watch(child, run.output);
            continue;
        }
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        run.output.append(buffer, std::size_t(got));
        if (watch) watch(child, run.output);
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    run.peakKilobytes = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

/// Starts the runner the build made (runProgram).
inline RunnerRun runRunner(const std::vector<std::string>& args, const Environment& environment,
                           const std::function<void(pid_t, const std::string&)>& watch = {}) {
    return runProgram(MIRAVELLE_RUNNER, args, environment, watch);
}

inline int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() {
        std::string pattern = (fs::temp_directory_path() / "miravelle-runner-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data()) ? pattern + "/" : std::string("/tmp/");
        // The player's own data folder, which no demo may touch. A desktop session names its
        // message bus; without one, SDL's D-Bus library would go looking for a bus through the
        // X display, start one there, or leak on its way when the display does not answer.
        m_home = {{"XDG_DATA_HOME", m_dir + "player"},
                  {"HOME", m_dir + "home"},
                  {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_dir + "no-session-bus"}};
    }
    ~RunnerTest() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    std::string path(const std::string& name) const { return m_dir + name; }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name)) << text;
        return path(name);
    }
    /// The environment of a person's desktop with no display, plus `changes`.
    Environment without(Environment changes) const {
        Environment environment = m_home;
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
            environment[name] = std::nullopt;
        }
        for (auto& [name, value] : changes) environment[name] = value;
        return environment;
    }
    std::vector<std::string> shots(const std::string& dir) const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (fs::directory_iterator it(dir, ignored), end; !ignored && it != end; ++it) {
            names.push_back(it->path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_dir;
    Environment m_home;
};

/// The whole of a text file ("" when it cannot be read).
inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The whole line of `output` that holds `part` (without its line break), or "".
inline std::string lineHolding(const std::string& output, const std::string& part) {
    const auto at = output.find(part);
    if (at == std::string::npos) return {};
    const auto start = output.rfind('\n', at);
    const auto from = start == std::string::npos ? 0 : start + 1;
    return output.substr(from, output.find('\n', at) - from);
}

/// How many files the game names: the lines of the manifest the runner checks its folder by.
inline std::string packFileCount() {
    return std::to_string(assets_test::packManifest().entries.size());
}

/// The line of `output` that starts with `start` (without its line break), or "".
inline std::string lineStarting(const std::string& output, const std::string& start) {
    const auto at = output.find(start);
    if (at == std::string::npos) return {};
    return output.substr(at, output.find('\n', at) - at);
}
