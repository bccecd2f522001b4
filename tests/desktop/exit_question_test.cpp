// The desktop host's exit question, as the game meets it: a process of its own over the game,
// which runs on underneath but takes no touch or key until the question is answered, and which
// goes when the game goes. A shell stands in for the dialog here; the window tests show the
// real one (window_test.cpp).
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "desktop/desktop_host.h"
#include "engine/platform/log.h"
#include "process_groups.h"
#include "screens/chooser/chooser.h"
#include "screens/common/settings_panel.h"
#include "screens/front/main_menu.h"
#include "screens/front/splash.h"
#include "support/game_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr eng::Vec2 kPlay{384, 247};

class ExitQuestionTest : public GameTest {
protected:
    ~ExitQuestionTest() override {
        if (m_gameHost) bridge::setHost(std::move(m_gameHost));
    }

    /// Boots the game and gives it the desktop host of a window, whose question is a shell
    /// that waits for answer() and leaves a process of its own behind, as SDL's dialog is.
    bridge::DesktopHost& bootWithTheDesktopHost() {
        boot();
        m_answerFile = dataDir() + "answer";
        auto host = std::make_unique<bridge::DesktopHost>(
            false,
            std::vector<std::string>{"/bin/sh", "-c",
                                     "sleep 600 >/dev/null 2>&1 & "
                                     "while [ ! -e \"$0\" ]; do sleep 0.02; done; cat \"$0\"",
                                     m_answerFile});
        m_host = host.get();
        m_gameHost = bridge::setHost(std::move(host));
        return *m_host;
    }

    /// The player answers: the shell prints `text` and ends.
    void answer(const std::string& text) const {
        std::ofstream(m_answerFile + ".new") << text;
        std::filesystem::rename(m_answerFile + ".new", m_answerFile);
    }

    /// Plays frames until the question is down (a real process answers in real time).
    bool untilTheQuestionIsDown() {
        for (const auto end = std::chrono::steady_clock::now() + 20s;
             std::chrono::steady_clock::now() < end;) {
            frame();
            if (m_host->questionProcess() == 0) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    /// The game ends, and its host with it.
    void endTheGame() {
        bridge::setHost(std::move(m_gameHost));
        m_host = nullptr;
    }

    bridge::DesktopHost* m_host = nullptr;
    std::unique_ptr<bridge::HostInterface> m_gameHost;
    std::string m_answerFile;
};

template <class T>
T* findNode(eng::Node* root) {
    if (!root) return nullptr;
    if (auto* found = dynamic_cast<T*>(root)) return found;
    for (const auto& child : root->children()) {
        if (T* found = findNode<T>(child.get())) return found;
    }
    return nullptr;
}

// A tap on Play under the question used to reach the chooser.
TEST_F(ExitQuestionTest, WhileTheQuestionIsUpTheGameRunsOnButTakesNoTouchOrKey) {
    bridge::DesktopHost& host = bootWithTheDesktopHost();
    advance(0.5);
    back();  // the splash's back key asks
    const pid_t question = host.questionProcess();
    ASSERT_NE(question, 0);
    advance(3.0);
    ASSERT_NE(screen<HelloWorld>(), nullptr) << "the splash's timer led on underneath";
    tap(kPlay);
    back();
    advance(2.0);
    EXPECT_NE(screen<HelloWorld>(), nullptr) << "the tap on Play reached no one";
    EXPECT_EQ(host.questionProcess(), question) << "the back key asked no second question";

    answer("no\n");
    ASSERT_TRUE(untilTheQuestionIsDown());
    EXPECT_EQ(livingProcessesInGroup(question), 0) << "the dialog went with its question";
    tap(kPlay);
    advance(1.5);
    EXPECT_NE(screen<level_screen>(), nullptr) << "the game takes touches again";
}

// A touch that rests on a button when the question comes up is the question's from then on:
// the button lets go, as a phone's dialog cancels the touch under it.
TEST_F(ExitQuestionTest, ATouchHeldWhenTheQuestionComesUpIsCancelled) {
    bridge::DesktopHost& host = bootWithTheDesktopHost();
    advance(3.5);
    ASSERT_NE(screen<HelloWorld>(), nullptr);
    auto* panel = findNode<Baby_setting_panel>(scene());
    ASSERT_NE(panel, nullptr);
    eng::ImageButton* gear = panel->settingsButton();
    const eng::Vec2 onGear = drawnCentre(gear);
    down(onGear.x, onGear.y);
    frame();
    ASSERT_TRUE(gear->isSelected());
    back();
    frame();
    ASSERT_NE(host.questionProcess(), 0);
    EXPECT_FALSE(gear->isSelected());
    up(onGear.x, onGear.y);
    answer("no\n");
    ASSERT_TRUE(untilTheQuestionIsDown());
    advance(1.0);
    EXPECT_FALSE(gear->isSelected());
    EXPECT_EQ(effectCount("click.mp3"), 0) << "the gear was never pressed";
}

TEST_F(ExitQuestionTest, OnlyYesLeavesTheGameAndAQuestionThatCannotBeAskedSaysWhy) {
    struct Case {
        const char* what;
        std::string printed;
        bool leaves;
        std::string says;
    };
    const Case cases[] = {
        {"yes", "yes\n", true, "I/host: the player chose to leave"},
        {"no", "no\n", false, "I/host: the player chose to stay"},
        {"no dialog", "cannot ask: no display\n", false,
         "W/host: the exit question could not be shown: no display"},
        {"nothing", "", false, "W/host: the exit question ended without an answer"},
    };
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    bridge::DesktopHost& host = bootWithTheDesktopHost();
    std::vector<std::string> hostLines;
    const int sink = eng::Log::addPlatformSink(
        [&](std::string_view level, std::string_view tag, std::string_view message) {
            hostLines.push_back(std::string(level) + "/" + std::string(tag) + ": " +
                                std::string(message));
        });
    advance(3.5);  // the main menu, taking keys
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_FlushEvent(SDL_QUIT);
        std::filesystem::remove(m_answerFile);
        hostLines.clear();
        back();
        ASSERT_NE(host.questionProcess(), 0);
        answer(c.printed);
        ASSERT_TRUE(untilTheQuestionIsDown());
        SDL_PumpEvents();
        EXPECT_EQ(SDL_HasEvent(SDL_QUIT), c.leaves);
        EXPECT_EQ(std::count(hostLines.begin(), hostLines.end(), c.says), 1);
    }
    eng::Log::removeSink(sink);
    SDL_FlushEvent(SDL_QUIT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// After a kill or SIGTERM of the game, the dialog's process used to live on, and its windows.
TEST_F(ExitQuestionTest, TheQuestionAndItsDialogGoWhenTheGameGoes) {
    bridge::DesktopHost& host = bootWithTheDesktopHost();
    advance(0.5);
    back();
    const pid_t question = host.questionProcess();
    ASSERT_NE(question, 0);
    for (const auto end = std::chrono::steady_clock::now() + 20s;
         livingProcessesInGroup(question) < 2 && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_GE(livingProcessesInGroup(question), 2) << "the question and its dialog";
    endTheGame();
    EXPECT_EQ(livingProcessesInGroup(question), 0);
}

}  // namespace
