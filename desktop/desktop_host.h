#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "bridge/host_interface.h"

namespace bridge {

/// The host of the desktop runner: every request is one line in the platform log, and the
/// exit dialog is a real yes/no question over the window that quits on yes. Headless, it only
/// logs. It accepts every method, as a phone host with all of them would.
///
/// As on a phone, the question is the system's window and not the game's: a process of its
/// own (`questionCommand`: the runner's hidden --ask-to-leave, which runs askToLeave), leading
/// a process group of its own with the box's process and a guard. The game runs on underneath,
/// its frames and its music, but takes no touch or key while the question is up; once the
/// question ends, with an answer or without one (killed, or its box killed), the game takes
/// input again at once. Every process of the question goes with the game: when this host
/// goes, and by themselves should the game be killed; and with the question, should it be
/// killed first.
class DesktopHost final : public HostInterface {
public:
    /// `questionCommand` is the program (an absolute path) and its arguments that put the
    /// question up and print the answer, "yes" or "no", on their standard output; the host
    /// adds `--question-language N --assets DIR`, the game's language and its pack.
    explicit DesktopHost(bool headless, std::vector<std::string> questionCommand = {});
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    bool callStatic(const char* className, const char* method, const char* signature,
                    std::optional<std::int64_t> argument) override;

    bool isHeadless() const { return m_headless; }

    /// Whether the exit question is up. An answer that has come ends it (yes quits, as
    /// closing the window does); the engine asks each frame while the question covers it.
    bool questionUp();
    /// The process of the question that is up (it leads a process group of its own), or 0.
    pid_t questionProcess() const { return m_question; }

    /// The question's own process: shows the yes/no dialog in the game's language `language`
    /// (1 to 11), lettered from the pack in `assetDir`, prints the answer and returns the exit
    /// status. Should the game go first, even by a kill, it takes its dialog down; should it be
    /// killed itself, its guard does.
    static int askToLeave(int language, const std::string& assetDir);
    /// The name the question's guard goes by (the processes' list shows it).
    static constexpr const char* kGuardName = "miravelle-guard";

private:
    void ask();
    /// Takes the question down, its whole process group, and forgets it; once it returns, no
    /// process of the group runs.
    void endQuestion();
    /// This process no longer takes in what the question started (see ask).
    void stopReaping();

    bool m_headless;
    std::vector<std::string> m_questionCommand;
    pid_t m_question = 0;
    int m_answerPipe = -1;  ///< the read end of the question's standard output
    std::string m_answer;
    bool m_reaperWhileAsking = false;  ///< this process made itself the question's reaper
};

}  // namespace bridge
