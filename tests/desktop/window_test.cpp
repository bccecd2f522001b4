// The runner in a window on a display of its own (Xvfb): the exit question is the real dialog
// over the game, which takes no input while it is up and goes when the game goes.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include "desktop/desktop_host.h"
#include "process_groups.h"
#include "runner_process.h"

namespace {

using namespace std::chrono_literals;

/// An X server of the test's own, on the first free display.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_server = ::fork();
        if (m_server == 0) {
            ::close(ready[0]);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                     "1280x1024x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // The server writes the number of the display it took once it is ready.
        pollfd readable{ready[0], POLLIN, 0};
        std::string number;
        char digit = 0;
        while (::poll(&readable, 1, 20000) == 1 && ::read(ready[0], &digit, 1) == 1 &&
               digit != '\n') {
            number += digit;
        }
        ::close(ready[0]);
        if (!number.empty()) m_name = ":" + number;
    }
    ~VirtualDisplay() {
        if (m_server <= 0) return;
        ::kill(m_server, SIGTERM);
        ::waitpid(m_server, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// "DISPLAY" for it, empty when no server came up.
    const std::string& name() const { return m_name; }

private:
    pid_t m_server = -1;
    std::string m_name;
};

// The question's process, from the host's log line, or 0.
pid_t questionIn(const std::string& log) {
    const std::string line = lineHolding(log, "I/host: asking whether to leave (process ");
    const auto at = line.find("(process ");
    return at == std::string::npos ? 0 : pid_t(std::atoi(line.c_str() + at + 9));
}

// A tap on Play under "Do you want to leave the game?" reached the chooser, and after a
// SIGTERM or a kill the dialog's process lived on with both windows on the display.
TEST_F(RunnerTest, InAWindowTheExitQuestionTakesTheInputAndGoesWhenTheGameGoes) {
    const VirtualDisplay display;
    ASSERT_NE(display.name(), "") << "no Xvfb: scripts/setup.sh installs it";
    // The main menu takes keys a second after it shows; Play leads on to the chooser.
    const std::string script = write("question.replay",
                                     "wait 3.5\nback\nwait 1\nstep press play\nwait 2\n"
                                     "shot under_the_question.png\n");
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        const std::string log = path("window" + std::to_string(signal) + ".log");
        pid_t question = 0;
        const RunnerRun run = runRunner(
            {"--script", script, "--data-dir", path("data"), "--shots", path("shots"), "--log",
             log},
            without({{"DISPLAY", display.name()}}), [&](pid_t runner, const std::string&) {
                const std::string written = readText(log);
                if (question != 0 || written.find("under_the_question.png") == std::string::npos) {
                    return;
                }
                question = questionIn(written);
                ::kill(runner, signal);
            });
        ASSERT_NE(question, 0) << run.output << readText(log);
        EXPECT_EQ(run.status, 128 + signal) << run.output;
        const std::string written = readText(log);
        EXPECT_EQ(count(written, "Android full screen called"), 0)
            << "the chooser never started: " << written;
        EXPECT_EQ(count(written, "\nx= "), 0) << "no touch reached the main menu";
        for (const auto end = std::chrono::steady_clock::now() + 10s;
             livingProcessesInGroup(question) > 0 && std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(livingProcessesInGroup(question), 0) << "the dialog went with the game";
    }
}

// Killing only the question left the box's own process on the display, holding the game's
// input for as long as it lived and outliving a later kill of the game. Whatever is killed,
// no process of the question outlives the game by a second, and a question that ends without
// an answer gives the game its input back at once, as "no" does.
TEST_F(RunnerTest, WhateverIsKilledNoProcessOfTheQuestionOutlivesTheGame) {
    using Clock = std::chrono::steady_clock;
    const VirtualDisplay display;
    ASSERT_NE(display.name(), "") << "no Xvfb: scripts/setup.sh installs it";
    // The question comes up on the main menu; then Play is tapped twice a second, which
    // reaches the chooser once the game takes input again.
    std::string text = "wait 3.5\nback\nwait 1\nshot asked.png\n";
    for (int i = 0; i < 120; ++i) text += "wait 0.5\nstep press play\n";
    const std::string script = write("kills.replay", text);
    enum class Victim { Game, Question, Box };
    struct Case {
        const char* what;
        Victim victim;
    };
    const Case cases[] = {{"the game", Victim::Game},
                          {"the question", Victim::Question},
                          {"the box's own process", Victim::Box}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = path(std::string("kill_") + c.what + ".log");
        pid_t question = 0;
        bool killed = false;
        Clock::time_point killedAt;
        bool inputBefore = false;
        std::optional<Clock::time_point> inputAgain;
        const RunnerRun run = runRunner(
            {"--script", script, "--data-dir", path("data"), "--shots", path("shots"), "--log",
             log},
            without({{"DISPLAY", display.name()}}), [&](pid_t runner, const std::string&) {
                const std::string written = readText(log);
                const bool chooser = count(written, "Android full screen called") > 0;
                if (!killed) {
                    if (written.find("asked.png") == std::string::npos) return;
                    question = questionIn(written);
                    // Once the box is up: a process of the question's but its guard.
                    pid_t box = 0;
                    for (const LivingProcess& p : livingProcessesOf(question)) {
                        if (p.pid != question && p.name != bridge::DesktopHost::kGuardName) {
                            box = p.pid;
                        }
                    }
                    if (question == 0 || box == 0) return;
                    inputBefore = chooser;
                    const pid_t victim = c.victim == Victim::Game       ? runner
                                         : c.victim == Victim::Question ? question
                                                                        : box;
                    ::kill(victim, SIGKILL);
                    killed = true;
                    killedAt = Clock::now();
                    return;
                }
                // Then the game is killed too, which the box's process used to outlive.
                if (chooser && !inputAgain) {
                    inputAgain = Clock::now();
                    ::kill(runner, SIGKILL);
                } else if (!inputAgain && Clock::now() > killedAt + 20s) {
                    ::kill(runner, SIGKILL);  // frozen: it never would
                }
            });
        const Clock::time_point ended = Clock::now();
        ASSERT_TRUE(killed) << run.output << readText(log);
        EXPECT_FALSE(inputBefore) << "no touch reached the game while the question was up";
        EXPECT_EQ(run.status, 128 + SIGKILL) << run.output;
        if (c.victim != Victim::Game) {
            EXPECT_TRUE(inputAgain.has_value()) << "the game took input again: " << readText(log);
            EXPECT_EQ(count(readText(log), "the player chose"), 0) << "no answer came";
        }
        // A second of room: the processes are told by the system itself, at once.
        while (livingProcessesInGroup(question) > 0 && Clock::now() < ended + 1s) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(livingProcessesInGroup(question), 0) << "every process of the question ended";
    }
}

}  // namespace
