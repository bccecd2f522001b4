#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/replay_script.h"

namespace {

using Kind = eng::ReplayCommand::Kind;

TEST(ReplayScript, ReadsEveryCommandWithCommentsAndDefaults) {
    const auto script = eng::parseReplayScript(
        "# the demo\n"
        "wait 1.5\n"
        "\n"
        "tap 384 512   # the button\n"
        "down 1 2\nmove 3 4\nup 5 6\n"
        "drag 10 20 30 40\n"
        "drag 10 20 30 40 4 1\n"
        "back\nbackground\nforeground\n"
        "shot demo_1.png\n");
    EXPECT_TRUE(script.errors.empty());
    ASSERT_EQ(script.commands.size(), 11u);
    const Kind kinds[] = {Kind::Wait,       Kind::Tap,        Kind::Down, Kind::Move,
                          Kind::Up,         Kind::Drag,       Kind::Drag, Kind::Back,
                          Kind::Background, Kind::Foreground, Kind::Shot};
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(script.commands[i].kind, kinds[i]) << i;
    }
    EXPECT_EQ(script.commands[0].seconds, 1.5);
    EXPECT_EQ(script.commands[1].from, eng::Vec2(384, 512));
    EXPECT_EQ(script.commands[1].line, 4);
    EXPECT_EQ(script.commands[5].from, eng::Vec2(10, 20));
    EXPECT_EQ(script.commands[5].to, eng::Vec2(30, 40));
    EXPECT_EQ(script.commands[5].steps, 10);
    EXPECT_EQ(script.commands[5].seconds, 0.3);
    EXPECT_EQ(script.commands[6].steps, 4);
    EXPECT_EQ(script.commands[6].seconds, 1.0);
    EXPECT_EQ(script.commands[10].name, "demo_1.png");
}

TEST(ReplayScript, UnreadableLinesAreNamedAndSkipped) {
    const char* bad[] = {
        "jump 1 2",
        "tap 1",
        "tap 1 2 3",
        "tap one 2",
        "wait -1",
        "wait",
        "drag 1 2 3",
        "drag 1 2 3 4 0",
        "drag 1 2 3 4 2.5",
        "shot",
        "shot ../x.png",
        "shot picture",
        "back now",
        "wait nan",
        // so long that a frame no longer shortens them: they would never end
        "wait 1e300",
        "drag 1 2 3 4 5 1e17",
    };
    std::string text = "wait 1\n";
    for (const char* line : bad) text += std::string(line) + "\n";
    const auto script = eng::parseReplayScript(text);
    ASSERT_EQ(script.commands.size(), 1u);
    ASSERT_EQ(script.errors.size(), std::size(bad));
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        EXPECT_EQ(script.errors[i].rfind("line " + std::to_string(i + 2) + ": ", 0), 0u)
            << script.errors[i];
    }
}

TEST(ReplayScript, APointFarOffTheScreenIsStillAPointButNotOnePastAFloat) {
    const auto script = eng::parseReplayScript("tap 75.5 79985071\ntap 1e39 2\n");
    ASSERT_EQ(script.commands.size(), 1u);
    EXPECT_EQ(script.commands[0].from, eng::Vec2(75.5f, 79985071.0f));
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].rfind("line 2: ", 0), 0u) << script.errors[0];
}

TEST(ReplayScript, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    const auto script = eng::parseReplayScript("\xEF\xBB\xBFwait 1\ntap 1 2\n");
    EXPECT_TRUE(script.errors.empty()) << script.errors.front();
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[0].kind, Kind::Wait);
    // Long but finite waits still play.
    EXPECT_TRUE(eng::parseReplayScript("wait 100000000\n").errors.empty());
}

// Writes what the replay does as one word a call.
class TraceDriver : public eng::ReplayDriver {
public:
    void advance(double seconds) override {
        m_time += seconds;
        say("advance", seconds);
    }
    void touchDown(eng::Vec2 p) override { say("down", p); }
    void touchMove(eng::Vec2 p) override { say("move", p); }
    void touchUp(eng::Vec2 p) override { say("up", p); }
    void backKey() override { m_trace << "back;"; }
    void background() override { m_trace << "background;"; }
    void foreground() override { m_trace << "foreground;"; }
    void shot(const std::string& name) override { m_trace << "shot " << name << ";"; }
    double frameSeconds() const override { return 0.25; }
    bool stopRequested() const override { return m_stopAfter >= 0 && m_calls >= m_stopAfter; }
    void stopAfter(int calls) { m_stopAfter = calls; }

    std::string trace() const { return m_trace.str(); }
    double time() const { return m_time; }

private:
    void say(const char* what, double seconds) {
        ++m_calls;
        m_trace << what << " " << seconds << ";";
    }
    void say(const char* what, eng::Vec2 p) {
        ++m_calls;
        m_trace << what << " " << p.x << "," << p.y << ";";
    }

    std::ostringstream m_trace;
    int m_calls = 0;
    int m_stopAfter = -1;
    double m_time = 0.0;
};

TEST(ReplayScript, TapsAndDragsAreFramedByTheDriversFrame) {
    struct Case {
        const char* script;
        const char* trace;
    };
    const Case cases[] = {
        {"tap 1 2", "down 1,2;advance 0.25;up 1,2;advance 0.25;"},
        {"drag 0 0 30 60 3 1.5",
         "down 0,0;advance 0.25;move 10,20;advance 0.5;move 20,40;advance 0.5;move 30,60;"
         "advance 0.5;up 30,60;advance 0.25;"},
        {"down 1 1\nmove 2 2\nup 3 3\nback\nbackground\nforeground\nshot a.png\nwait 2",
         "down 1,1;move 2,2;up 3,3;back;background;foreground;shot a.png;advance 2;"},
    };
    for (const Case& c : cases) {
        TraceDriver driver;
        eng::runReplay(eng::parseReplayScript(c.script), driver);
        EXPECT_EQ(driver.trace(), c.trace) << c.script;
    }
}

TEST(ReplayScript, DefaultDragEndsExactlyOnItsPointAfterItsSeconds) {
    TraceDriver driver;
    eng::runReplay(eng::parseReplayScript("drag 0.1 0.2 700.3 900.7"), driver);
    EXPECT_NEAR(driver.time(), 0.25 + 0.3 + 0.25, 1e-9);
    const std::string trace = driver.trace();
    EXPECT_NE(trace.find("move 700.3,900.7;advance 0.03;up 700.3,900.7;"), std::string::npos)
        << trace;
}

TEST(ReplayScript, AStopRequestEndsTheReplayBeforeItsNextCommand) {
    TraceDriver driver;
    driver.stopAfter(3);
    const auto played =
        eng::runReplay(eng::parseReplayScript("wait 1\ntap 5 6\nwait 2\nshot a.png\n"), driver);
    EXPECT_EQ(played, 2u);
    EXPECT_EQ(driver.trace(), "advance 1;down 5,6;advance 0.25;up 5,6;advance 0.25;");
}

}  // namespace
