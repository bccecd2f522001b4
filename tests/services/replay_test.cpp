/*
 * Checks how the text of a replay script becomes commands and errors, and how those commands
 * become calls on a driver. Most tests hand a short script to eng::parseReplayScript and compare
 * the kinds, numbers and line numbers it returns, or the exact wording of its errors. The framing
 * tests pass the parsed script on to eng::runReplay with a TraceDriver, which writes the calls
 * down as text instead of waiting or touching anything. Named steps are state shared by all
 * parsing, so a test that needs them must hold a StepsInstalled before it parses.
 */
#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>
#include <vector>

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
    // An ASSERT and not an EXPECT: it leaves the test here when the count is wrong, so the
    // indexing below cannot run past the end of the vector.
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
    // This drag gives only its two points, so the defaults apply: 10 steps over 0.3 seconds. The
    // next one ends in "4 1", which sets the steps first and the seconds second.
    EXPECT_EQ(script.commands[5].steps, 10);
    EXPECT_EQ(script.commands[5].seconds, 0.3);
    EXPECT_EQ(script.commands[6].steps, 4);
    EXPECT_EQ(script.commands[6].seconds, 1.0);
    EXPECT_EQ(script.commands[10].name, "demo_1.png");
}

TEST(ReplayScript, UnreadableLinesAreNamedAndSkipped) {
    // These are 20 lines, just as many as the parser names one by one before it sums up the rest.
    // With one more, the last error would be the "and ... more lines" summary, which fails the
    // "line N: " check below; put further cases in a second script.
    const char* bad[] = {
        "jump 1 2",
        "tap 1",
        // a phone has five fingers, numbered from 0
        "tap 1 2 5",
        "up 1 2 1.5",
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
        // longer than a day: they would hold the run until a signal came
        "wait 1e12",
        "wait 86400.5",
        "drag 1 2 3 4 5 86401",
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
    // Script numbers are read wider than a float and then narrowed. 79985071 has no exact float
    // and becomes 79985072 on both sides of the comparison, while 1e39 fits a double but exceeds
    // the largest float, about 3.4e38, and makes its line an error.
    const auto script = eng::parseReplayScript("tap 75.5 79985071\ntap 1e39 2\n");
    ASSERT_EQ(script.commands.size(), 1u);
    EXPECT_EQ(script.commands[0].from, eng::Vec2(75.5f, 79985071.0f));
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].rfind("line 2: ", 0), 0u) << script.errors[0];
}

TEST(ReplayScript, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    const auto script = eng::parseReplayScript("\xEF\xBB\xBFwait 1\ntap 1 2\n");
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(script.errors.empty()) << script.errors.front();
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[0].kind, Kind::Wait);
    // A day is the longest wait.
    EXPECT_TRUE(eng::parseReplayScript("wait 86400\n").errors.empty());
    EXPECT_TRUE(eng::parseReplayScript("drag 1 2 3 4 5 86400\n").errors.empty());
}

// Waits of a day each, line after line, used to hold a run for years.
TEST(ReplayScript, TheWaitsAndDragsOfAScriptAddUpToADayAtMost) {
    std::string years;
    // Only the first of these fits in the day. The other 94,999 are refused: 20 are named and the
    // last error counts the remaining 94,979.
    for (int i = 0; i < 95000; ++i) years += "wait 86400\n";
    struct Case {
        const char* what;
        std::string text;
        std::size_t commands;
        std::vector<std::string> errors;
    };
    const std::string pastADay =
        " would bring the script's waits and drags past a day (86400 seconds) in all";
    // A total of exactly 86400 is still allowed, as the two halves show. A refused command uses up
    // none of the day: after 86000 seconds the drag of 401 is dropped, yet the default drag of 0.3
    // seconds behind it is kept, which leaves two commands.
    const Case cases[] = {
        {"two halves", "wait 43200\ntap 1 2\ndrag 1 2 3 4 5 43200\n", 3, {}},
        {"a wait past it",
         "wait 43200\ndrag 1 2 3 4 5 43200\nwait 0.01\ntap 1 2\n",
         3,
         {"line 3: wait" + pastADay}},
        {"a drag past it",
         "wait 86000\ndrag 1 2 3 4 5 401\ndrag 1 2 3 4\n",
         2,
         {"line 2: drag" + pastADay}},
        {"95,000 days", years, 1, {"line 2: wait" + pastADay, "line 3: wait" + pastADay}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto script = eng::parseReplayScript(c.text);
        EXPECT_EQ(script.commands.size(), c.commands);
        // Must come before the range below, which would otherwise reach past the end when there
        // are too few errors. Only the first errors are compared, because the 95,000 days case has
        // far more than it lists.
        ASSERT_GE(script.errors.size(), c.errors.size());
        EXPECT_EQ(std::vector<std::string>(script.errors.begin(),
                                           script.errors.begin() + std::ptrdiff_t(c.errors.size())),
                  c.errors);
        double seconds = 0;
        // Relies on commands other than waits and drags having no seconds of their own; otherwise
        // the two halves with a tap between them would pass the limit.
        for (const auto& command : script.commands) seconds += command.seconds;
        EXPECT_LE(seconds, eng::kMaxReplaySeconds);
    }
    const auto script = eng::parseReplayScript(years);
    ASSERT_EQ(script.errors.size(), eng::kMaxReplayErrors + 1);
    EXPECT_EQ(script.errors.back(), "and 94979 more lines that cannot be read");
}

// A line, a word or a script past its limit is refused in a line that quotes only its start,
// with every byte that is not printable ASCII escaped: a runaway or binary file used to be
// split whole and echoed raw to the log and the terminal.
TEST(ReplayScript, WhatIsPastALimitIsRefusedAndQuotedShortAndPrintable) {
    // Grows by two bytes from the three of "tap", so it stops at 4097, a single byte past the
    // limit. The length is part of the expected message.
    const std::string numbers = [] {
        std::string line = "tap";
        while (line.size() <= eng::kMaxReplayLineBytes) line += " 1";
        return line;
    }();
    const std::string word(eng::kMaxReplayLineBytes + 1, 'w');
    struct Case {
        const char* what;
        std::string line;
        std::string says;
    };
    // Quotes stop after 40 bytes and then give the full length. The binary case passes its length,
    // 14, because a plain C string would end at the first zero byte, and its literal is split
    // after \x7f because the E of ELF would be read as another hex digit. The tab in the long file
    // name separates words, so that line fails for having two names, not for its ending.
    const Case cases[] = {
        {"a line of numbers", numbers,
         "line 2: longer than 4096 bytes: \"tap 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 \"... (4097 "
         "bytes)"},
        {"one long word", word,
         "line 2: longer than 4096 bytes: \"" + std::string(40, 'w') + "\"... (4097 bytes)"},
        {"more numbers than a command takes", "drag 1 2 3 4 5 6 7 8 9 10 11 12",
         "line 2: drag takes 4 to 6 numbers, got 12"},
        {"a sixth finger", "down 1 2 5", "line 2: down takes a finger from 0 to 4, got \"5\""},
        {"binary garbage",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\x1b[2J\xff",
                     14),
         "line 2: unknown command \"\\x7FELF\\x02\\x01\\x01\\x00\\x00\\x1B[2J\\xFF\""},
        {"a long number", "wait " + std::string(60, '9'),
         "line 2: wait 9999999999999999999999999999999999999999... (60 bytes) seconds is longer "
         "than a day (86400)"},
        {"a long file name", "shot " + std::string(50, 'p') + "\t.jpg",
         "line 2: shot takes one file name"},
        {"a bad name", "shot " + std::string(50, 'p') + "\x1b.jpg",
         "line 2: shot takes a plain file name ending in .png, got \"" + std::string(40, 'p') +
             "\"... (55 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto script = eng::parseReplayScript("wait 1\n" + c.line + "\ntap 3 4\n");
        ASSERT_EQ(script.commands.size(), 2u) << "the lines around it still play";
        EXPECT_EQ(script.commands[1].line, 3);
        ASSERT_EQ(script.errors.size(), 1u);
        EXPECT_EQ(script.errors[0], c.says);
    }

    // A script past its size is refused whole; one past the number of errors named counts
    // the rest in one line.
    const auto huge = eng::parseReplayScript(std::string(eng::kMaxReplayScriptBytes + 1, '\n'));
    EXPECT_TRUE(huge.commands.empty());
    EXPECT_EQ(huge.errors, std::vector<std::string>{"the script is 1048577 bytes long; at most "
                                                    "1048576 are read"});
    std::string junk;
    for (int i = 0; i < 1000; ++i) junk += "junk\n";
    const auto many = eng::parseReplayScript(junk);
    ASSERT_EQ(many.errors.size(), eng::kMaxReplayErrors + 1);
    EXPECT_EQ(many.errors.back(), "and 980 more lines that cannot be read");
}

/// Installs named steps for one test and takes them away after it.
class StepsInstalled {
public:
    // parseReplayScript takes no steps as an argument; it looks names up in whatever was set last.
    explicit StepsInstalled(std::span<const eng::ReplayStep> steps) { eng::setReplaySteps(steps); }
    // Runs even when an ASSERT leaves the test early, so a failed test does not pass its steps on
    // to the next one.
    ~StepsInstalled() { eng::setReplaySteps({}); }
};

// The second step uses the first, to cover nesting. In "broken" only the first line is bad.
constexpr eng::ReplayStep kSteps[] = {
    {"press play", "tap 384 246.8"},
    {"to the chooser", "wait 2.2\nstep press play   # through the menu\nwait 1.2"},
    {"broken", "tap 1\nwait 0.5"},
    {"itself", "step itself"},
};

TEST(ReplayScript, AStepReadsItsLinesInItsPlaceAtItsLine) {
    const StepsInstalled installed(kSteps);
    const auto script = eng::parseReplayScript(
        "wait 1\n"
        "  step   to the\tchooser  # from launch\n"
        "step press play\n");
    EXPECT_TRUE(script.errors.empty());
    ASSERT_EQ(script.commands.size(), 5u);
    const Kind kinds[] = {Kind::Wait, Kind::Wait, Kind::Tap, Kind::Wait, Kind::Tap};
    const int lines[] = {1, 2, 2, 2, 3};
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(script.commands[i].kind, kinds[i]) << i;
        EXPECT_EQ(script.commands[i].line, lines[i]) << i;
    }
    EXPECT_EQ(script.commands[1].seconds, 2.2);
    EXPECT_EQ(script.commands[2].from, eng::Vec2(384, 246.8f));
    EXPECT_EQ(script.commands[4].from, eng::Vec2(384, 246.8f));
}

TEST(ReplayScript, AStepThatCannotBeReadIsNamedAndTheLinesAroundItPlay) {
    const StepsInstalled installed(kSteps);
    struct Case {
        const char* line;
        std::string says;
    };
    const Case cases[] = {
        {"step press pause", "line 2: unknown step \"press pause\""},
        {"step", "line 2: step takes the name of a step"},
        {"step broken", "line 2: in step \"broken\": tap takes 2 to 3 numbers, got 1"},
        // a step that names itself ends at the depth limit instead of reading for ever
        {"step itself", "line 2: " +
                            [] {
                                std::string nested;
                                // Every level puts its own "in step" in front of the error, so the
                                // prefix appears once for each level entered before the limit
                                // refuses the next.
                                for (int i = 0; i < eng::kMaxReplayStepDepth; ++i)
                                    nested += "in step \"itself\": ";
                                return nested;
                            }() +
                            "step \"itself\" uses steps more than 8 deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto script =
            eng::parseReplayScript(std::string("wait 1\n") + c.line + "\ntap 3 4\n");
        ASSERT_EQ(script.errors.size(), 1u);
        EXPECT_EQ(script.errors[0], c.says);
        // At least two, not exactly two: "step broken" also holds a readable wait, and this test
        // does not fix whether it is kept.
        ASSERT_GE(script.commands.size(), 2u);
        EXPECT_EQ(script.commands.front().kind, Kind::Wait);
        EXPECT_EQ(script.commands.back().line, 3);
    }
    // Without steps installed (a reader outside the game), no name is known.
    eng::setReplaySteps({});
    EXPECT_EQ(eng::parseReplayScript("step press play").errors,
              std::vector<std::string>{"line 1: unknown step \"press play\""});
}

// Writes what the replay does as one word a call.
class TraceDriver : public eng::ReplayDriver {
public:
    // Time is only added up here, so a script of long waits still runs at once.
    void advance(double seconds) override {
        m_time += seconds;
        say("advance", seconds);
    }
    void touchDown(eng::Vec2 p, int finger) override { say("down", p, finger); }
    void touchMove(eng::Vec2 p, int finger) override { say("move", p, finger); }
    void touchUp(eng::Vec2 p, int finger) override { say("up", p, finger); }
    void backKey() override { m_trace << "back;"; }
    void background() override { m_trace << "background;"; }
    void foreground() override { m_trace << "foreground;"; }
    void shot(const std::string& name) override { m_trace << "shot " << name << ";"; }
    // A quarter is exact in binary, so sums of frames print without rounding noise.
    double frameSeconds() const override { return 0.25; }
    // The default of -1 means no stop. Only calls that go through say() are counted; keys,
    // background, foreground and shots write to the trace directly and do not bring a stop closer.
    bool stopRequested() const override { return m_stopAfter >= 0 && m_calls >= m_stopAfter; }
    void stopAfter(int calls) { m_stopAfter = calls; }

    std::string trace() const { return m_trace.str(); }
    double time() const { return m_time; }

private:
    void say(const char* what, double seconds) {
        ++m_calls;
        m_trace << what << " " << seconds << ";";
    }
    // The first finger goes unnamed, as a script names it.
    void say(const char* what, eng::Vec2 p, int finger) {
        ++m_calls;
        m_trace << what << " " << p.x << "," << p.y;
        if (finger != 0) m_trace << " finger " << finger;
        m_trace << ";";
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
    // A tap holds the finger for one frame and waits another after lifting it. A drag has the same
    // frame at each end, with its seconds split evenly between the steps: 1.5 over 3 gives 0.5
    // after each move, and the moves land at thirds of the way. Plain down, move and up take no
    // time themselves.
    const Case cases[] = {
        {"tap 1 2", "down 1,2;advance 0.25;up 1,2;advance 0.25;"},
        {"drag 0 0 30 60 3 1.5",
         "down 0,0;advance 0.25;move 10,20;advance 0.5;move 20,40;advance 0.5;move 30,60;"
         "advance 0.5;up 30,60;advance 0.25;"},
        {"down 1 1\nmove 2 2\nup 3 3\nback\nbackground\nforeground\nshot a.png\nwait 2",
         "down 1,1;move 2,2;up 3,3;back;background;foreground;shot a.png;advance 2;"},
        // A second finger's touches are its own, the first's unnamed as before.
        {"down 1 1 0\ndown 1 1 1\nmove 2 2 1\ntap 5 5 4\nup 3 3 1\nup 1 1",
         "down 1,1;down 1,1 finger 1;move 2,2 finger 1;down 5,5 finger 4;advance 0.25;"
         "up 5,5 finger 4;advance 0.25;up 3,3 finger 1;up 1,1;"},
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
    // One frame, the default 0.3 seconds, one frame. The drag's time is added in ten parts of
    // 0.03, which have no exact binary form, hence the tolerance.
    EXPECT_NEAR(driver.time(), 0.25 + 0.3 + 0.25, 1e-9);
    const std::string trace = driver.trace();
    EXPECT_NE(trace.find("move 700.3,900.7;advance 0.03;up 700.3,900.7;"), std::string::npos)
        << trace;
}

TEST(ReplayScript, AStopRequestEndsTheReplayBeforeItsNextCommand) {
    TraceDriver driver;
    // The third call falls inside the tap: the wait is one call, the finger going down the second,
    // the held frame the third. The tap still finishes, so no finger stays down, and the replay
    // ends before "wait 2" with two commands played.
    driver.stopAfter(3);
    const auto played =
        eng::runReplay(eng::parseReplayScript("wait 1\ntap 5 6\nwait 2\nshot a.png\n"), driver);
    EXPECT_EQ(played, 2u);
    EXPECT_EQ(driver.trace(), "advance 1;down 5,6;advance 0.25;up 5,6;advance 0.25;");
}

}  // namespace
