#include "desktop/desktop_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "desktop/leave_question.h"
#include "engine/core/engine.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "screens/common/game_language.h"

extern char** environ;

namespace bridge {
namespace {

constexpr const char* kYes = "yes\n";
constexpr const char* kNo = "no\n";
constexpr const char* kCannotAsk = "cannot ask: ";
// More than any answer; what a broken question prints beyond it is let go.
constexpr std::size_t kLongestAnswer = 512;

void hostLine(const char* level, const std::string& line) {
    eng::platformLog(level, "host", line.c_str());
}

// The question's process takes its whole group down with it (SDL shows the dialog from a
// process of its own), so no dialog outlives the game. Only async-signal-safe calls.
void takeDownQuestion(int) {
    ::kill(0, SIGKILL);
}

// The question's process as the game starts it: a process group of its own (so that the game
// can take down all of it), default signals, its answer into `answerPipe`, nothing else open.
pid_t spawnQuestion(const std::vector<std::string>& command, int answerPipe, int& error) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, answerPipe, STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    error = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : 0;
}

// Whether the child `process` has ended (it is left to be reaped).
bool hasEnded(pid_t process) {
    siginfo_t info{};
    return ::waitid(P_PID, id_t(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == process;
}

// A process of the question's group whose only work is to take the rest of the group down
// when the question goes, however it goes: SDL shows the box from a process of its own, which
// no one would tell should the question be killed, and which would hold the game's input for
// as long as it lived. It holds nothing open, so the answer's pipe ends with the question.
void startGuard() {
    const pid_t question = ::getpid();
    const pid_t guard = ::fork();
    if (guard != 0) return;  // the question (without a guard when none could be made)
    ::closefrom(0);
    (void)::prctl(PR_SET_NAME, DesktopHost::kGuardName);
    // Its handlers are the question's: the signal takes the group down.
    (void)::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != question) ::kill(0, SIGKILL);  // gone before the guard was told
    for (;;) ::pause();
}

// The first line of what the question printed, for a log line.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

}  // namespace

DesktopHost::DesktopHost(bool headless, std::vector<std::string> questionCommand)
    : m_headless(headless), m_questionCommand(std::move(questionCommand)) {}

DesktopHost::~DesktopHost() {
    // The engine asks this host whether the question still covers the game.
    if (m_question != 0) {
        if (eng::Engine* engine = eng::Engine::instance()) engine->setInputCover({});
    }
    endQuestion();
}

bool DesktopHost::callStatic(const char* className, const char* method, const char* signature,
                             std::optional<std::int64_t> argument) {
    if (!className || !method || !signature) return false;
    eng::platformLog("I", "host", requestLine(method, argument).c_str());

    if (std::strcmp(method, "extiDialog") == 0 && !m_headless) ask();
    return true;
}

void DesktopHost::ask() {
    // One question at a time, as a phone shows one dialog.
    if (m_question != 0 || m_questionCommand.empty()) return;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        hostLine("W", std::string("cannot ask whether to leave: ") + std::strerror(errno));
        return;
    }
    // What the question starts (its guard, and any window of its own) comes to this process should
    // the question end first, so that taking the question down can wait for all of it.
    int reaper = 0;
    if (::prctl(PR_GET_CHILD_SUBREAPER, &reaper) == 0 && reaper == 0 &&
        ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) {
        m_reaperWhileAsking = true;
    }
    int error = 0;
    // The question speaks the game's language, and letters it from the game's pack.
    std::vector<std::string> command = m_questionCommand;
    command.insert(command.end(), {"--question-language", std::to_string(currentLanguage()),
                                   "--assets", eng::assetRoot()});
    const pid_t question = spawnQuestion(command, pipe[1], error);
    ::close(pipe[1]);
    if (question == 0) {
        stopReaping();
        ::close(pipe[0]);
        hostLine("W", "cannot ask whether to leave: " + m_questionCommand[0] + ": " +
                          std::strerror(error));
        return;
    }
    (void)::fcntl(pipe[0], F_SETFL, O_NONBLOCK);
    m_question = question;
    m_answerPipe = pipe[0];
    m_answer.clear();
    hostLine("I", "asking whether to leave (process " + std::to_string(question) + ")");
    if (eng::Engine* engine = eng::Engine::instance()) {
        engine->setInputCover([this] { return questionUp(); });
    }
}

bool DesktopHost::questionUp() {
    if (m_question == 0) return false;
    // Looked at before the pipe, so that what it wrote before it ended is read below.
    const bool questionEnded = hasEnded(m_question);
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(m_answerPipe, buffer, sizeof buffer);
        if (got > 0) {
            const std::size_t room = kLongestAnswer - std::min(kLongestAnswer, m_answer.size());
            m_answer.append(buffer, std::min(room, std::size_t(got)));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // The pipe stays open while any process of the question holds it, as the box's own
        // process does when the question was killed under it: the question's end ends it.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !questionEnded) return true;
        break;  // the question has closed its end, or has ended: it is over
    }
    const std::string answer = m_answer;
    endQuestion();
    if (answer == kYes) {
        hostLine("I", "the player chose to leave");
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    } else if (answer == kNo) {
        hostLine("I", "the player chose to stay");
    } else if (answer.rfind(kCannotAsk, 0) == 0) {
        hostLine("W", "the exit question could not be shown: " +
                          firstLine(answer.substr(std::strlen(kCannotAsk))));
    } else {
        hostLine("W", "the exit question ended without an answer");
    }
    return false;
}

void DesktopHost::endQuestion() {
    if (m_question == 0) return;
    ::kill(-m_question, SIGKILL);
    // A killed process goes only once the system next runs it, which on a busy machine can be
    // a while: wait for every process of the group (the question, then what it started, which
    // is this process's child once the question is gone), so that none runs once it is down.
    for (;;) {
        if (::waitpid(-m_question, nullptr, 0) > 0 || errno == EINTR) continue;
        break;  // no process of the group is left
    }
    stopReaping();
    ::close(m_answerPipe);
    m_answerPipe = -1;
    m_question = 0;
    m_answer.clear();
}

void DesktopHost::stopReaping() {
    if (!m_reaperWhileAsking) return;
    (void)::prctl(PR_SET_CHILD_SUBREAPER, 0);
    m_reaperWhileAsking = false;
}

int DesktopHost::askToLeave(int language, const std::string& assetDir) {
    // Should the game go, even by a kill, the system tells this process, which takes its group
    // down. A process of someone else's group makes one of its own first.
    (void)::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getpgrp() != ::getpid()) (void)::setpgid(0, 0);
    if (::getpgrp() == ::getpid()) {
        struct sigaction action {};
        action.sa_handler = takeDownQuestion;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
        startGuard();
    }
    // The game may have gone before this process heard it would be told: then no one reads
    // the answer, and the pipe says so.
    pollfd answer{STDOUT_FILENO, 0, 0};
    if (::poll(&answer, 1, 0) == 1 && (answer.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        return 1;
    }
    std::string why;
    const LeaveAnswer chosen = askInAWindow(language, assetDir, why);
    if (chosen == LeaveAnswer::NotAsked) {
        std::printf("%s%s\n", kCannotAsk, why.c_str());
        return 1;
    }
    std::fputs(chosen == LeaveAnswer::Leave ? kYes : kNo, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace bridge
