// The runner in a window on a display of its own (Xvfb): the game keeps its shape in a window
// of any shape, and the exit question is the real dialog over the game, which takes no input
// while it is up and goes when the game goes.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>

#include "desktop/desktop_host.h"
#include "process_groups.h"
#include "render/render_fixture.h"
#include "runner_process.h"

namespace {

using namespace std::chrono_literals;
using render_test::Picture;

/// An X server of the test's own, on the first free display; with `screenFolder`, it keeps
/// its screen there as a picture a test can read (screenshot()).
class VirtualDisplay {
public:
    explicit VirtualDisplay(std::string screenFolder = {})
        : m_screenFolder(std::move(screenFolder)) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_server = ::fork();
        if (m_server == 0) {
            ::close(ready[0]);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            const std::string fd = std::to_string(ready[1]);
            if (!m_screenFolder.empty()) {
                ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen",
                         "0", "1280x1024x24", "-fbdir", m_screenFolder.c_str(),
                         static_cast<char*>(nullptr));
            }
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

    /// What the screen shows now, red, green and blue a pixel, rows from the top (the XWD
    /// picture the server keeps in its screen folder); empty without one.
    std::vector<std::array<unsigned char, 3>> screenshot(int& width, int& height) const {
        std::vector<std::array<unsigned char, 3>> pixels;
        std::ifstream file(m_screenFolder + "/Xvfb_screen0", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        const auto word = [&bytes](std::size_t at) {
            const auto b = [&bytes, at](std::size_t k) {
                return std::uint32_t(std::uint8_t(bytes[at + k]));
            };
            return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
        };
        // Until the picture reads whole, the screen is 0 x 0: a caller walks only what it got.
        width = 0;
        height = 0;
        if (bytes.size() < 100) return pixels;
        // The header: its size, then the picture's width and height, its bits per pixel (at
        // word 11), its bytes per row (12) and the number of colours that follow it (19).
        const int wide = int(word(16)), high = int(word(20));
        const std::size_t rowBytes = word(48), start = word(0) + word(76) * 12;
        if (word(44) != 32 || wide <= 0 || high <= 0 || rowBytes < std::size_t(wide) * 4 ||
            bytes.size() < start + rowBytes * std::size_t(high)) {
            return pixels;
        }
        width = wide;
        height = high;
        pixels.reserve(std::size_t(width) * std::size_t(height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t at = start + std::size_t(y) * rowBytes + std::size_t(x) * 4;
                pixels.push_back({std::uint8_t(bytes[at + 2]), std::uint8_t(bytes[at + 1]),
                                  std::uint8_t(bytes[at])});
            }
        }
        return pixels;
    }

private:
    std::string m_screenFolder;
    pid_t m_server = -1;
    std::string m_name;
};

// The question's process, from the host's log line, or 0.
pid_t questionIn(const std::string& log) {
    const std::string line = lineHolding(log, "I/host: asking whether to leave (process ");
    const auto at = line.find("(process ");
    return at == std::string::npos ? 0 : pid_t(std::atoi(line.c_str() + at + 9));
}

// The game's shape, its height over its width: the design size's under the screens' squeeze.
constexpr double kGameShape = (1024.0 / 768.0) / 0.85;

// A window opens at the game's shape, and a window of another shape shows the game in the
// middle at that shape, bars around: the main menu's round video button stays round and takes
// the same share of the game's width, whatever the window's shape.
TEST_F(RunnerTest, InAWindowOfAnyShapeTheGameKeepsItsShape) {
    const VirtualDisplay display;
    ASSERT_NE(display.name(), "") << "no Xvfb: scripts/setup.sh installs it";
    const std::string script = write("menu.replay", "wait 3.5\nshot menu.png\n");
    struct Case {
        const char* window;  ///< --window, or null for the size the runner chooses
    };
    const Case cases[] = {{nullptr}, {"900x500"}, {"420x900"}};
    std::vector<double> buttonShares;
    for (const Case& c : cases) {
        const std::string name = c.window ? c.window : "chosen";
        SCOPED_TRACE(name);
        const std::string shots = path("shots-" + name);
        std::vector<std::string> args = {"--script", script, "--data-dir", path("data"),
                                         "--shots",  shots,  "--log",      path(name + ".log")};
        if (c.window) args.insert(args.end(), {"--window", c.window});
        const RunnerRun run =
            runRunner(args, without({{"DISPLAY", display.name()}}), [&](pid_t runner, auto&) {
                if (fs::exists(shots + "/menu.png")) ::kill(runner, SIGTERM);
            });
        const Picture shot(shots + "/menu.png");
        ASSERT_GT(shot.width(), 0) << run.output;
        const int w = shot.width(), h = shot.height();
        if (!c.window) {
            EXPECT_NEAR(double(h) / w, kGameShape, 0.01 * kGameShape) << w << "x" << h;
        } else {
            EXPECT_EQ(name, std::to_string(w) + "x" + std::to_string(h));
        }

        // The game's view, as wide or as high as the window lets it be, centred.
        const bool sideBars = double(h) / w < kGameShape;
        const int viewWidth = sideBars ? int(std::lround(h / kGameShape)) : w;
        const int viewHeight = sideBars ? h : int(std::lround(w * kGameShape));
        const int viewX = (w - viewWidth) / 2, viewY = (h - viewHeight) / 2;
        // Bars, where there are any, are one blend from top to bottom: a bar's pixels match
        // across it, and differ from the game's just inside its edge.
        const auto far = [](eng::Color4B a, eng::Color4B b) {
            return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
        };
        for (int k = 1; k < 4 && c.window; ++k) {
            if (sideBars) {
                const int y = h * k / 4;
                EXPECT_FALSE(far(shot.at(1, y), shot.at(w - 2, y))) << "the bars at row " << y;
                EXPECT_FALSE(far(shot.at(1, y), shot.at(viewX - 2, y)));
            } else {
                const int x = w * k / 4;
                EXPECT_FALSE(far(shot.at(x, 1), shot.at(w / 2, viewY - 2))) << "the bar above";
            }
        }

        // The video button, a disc of violet on the grass at (100, 200) under the 0.85 squeeze.
        const double centreX = viewX + 100.0 / 768.0 * viewWidth;
        const double centreY =
            viewY + (1024.0 - (512.0 + (200.0 - 512.0) * 0.85)) / 1024.0 * viewHeight;
        const int reach = int(0.12 * viewWidth);
        int left = w, right = -1, top = h, bottom = -1;
        for (int y = std::max(0, int(centreY) - reach); y < std::min(h, int(centreY) + reach);
             ++y) {
            for (int x = std::max(0, int(centreX) - reach); x < std::min(w, int(centreX) + reach);
                 ++x) {
                const auto p = shot.at(x, y);
                if (p.b - p.g <= 25) continue;  // not violet: grass, sky, the white camera
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_GT(right, left) << "no video button near " << centreX << ", " << centreY;
        const double across = right - left + 1, down = bottom - top + 1;
        EXPECT_NEAR(down / across, 1.0, 0.05) << across << " across, " << down << " down";
        buttonShares.push_back(across / viewWidth);
    }
    for (const double share : buttonShares) {
        EXPECT_NEAR(share / buttonShares.front(), 1.0, 0.05) << "of the game's width";
    }
}

// The exit question asks in the game's language, in its own script: the pack's lettering of
// the question and the answers, whole on the screen, no before yes in reading order (so on the
// right in Arabic). SDL's own message box draws with X core fonts, which have no Arabic.
TEST_F(RunnerTest, TheExitQuestionAsksInTheGamesLanguageInItsOwnScript) {
    const std::string screen = path("screen");
    fs::create_directories(screen);
    const VirtualDisplay display(screen);
    ASSERT_NE(display.name(), "") << "no Xvfb: scripts/setup.sh installs it";
    constexpr std::array<unsigned char, 3> kEdge{206, 147, 216};
    constexpr std::array<unsigned char, 3> kGround{248, 187, 208};
    const std::array<const char*, 11> codes{"ar", "zh", "en", "fr", "de", "it",
                                            "pt", "ja", "ko", "ru", "es"};
    for (int language = 1; language <= 11; ++language) {
        const std::string code = codes[std::size_t(language - 1)];
        SCOPED_TRACE(code);
        int width = 0, height = 0;
        std::vector<std::array<unsigned char, 3>> shown;
        // The dialog's frame: the box of the lilac edge it draws around itself.
        int left = 0, top = 0, right = -1, bottom = -1;
        const auto findDialog = [&] {
            shown = display.screenshot(width, height);
            left = width, top = height, right = -1, bottom = -1;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    if (shown[std::size_t(y * width + x)] != kEdge) continue;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
            return right > left && bottom > top &&
                   shown[std::size_t((top + 8) * width + left + 8)] == kGround;
        };
        // The last language's dialog is off the screen first.
        for (const auto end = std::chrono::steady_clock::now() + 20s;
             findDialog() && std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_FALSE(findDialog()) << "the last dialog stayed on the screen";
        // The dialog, once the screen shows it whole: the same on two looks in a row.
        bool seen = false;
        std::vector<std::array<unsigned char, 3>> earlier;
        runRunner({"--ask-to-leave", "--question-language", std::to_string(language), "--assets",
                   MIRAVELLE_TEST_ASSETS},
                  without({{"DISPLAY", display.name()}}), [&](pid_t question, const std::string&) {
                      if (seen) return;
                      if (!findDialog()) {
                          earlier.clear();
                          return;
                      }
                      if (shown != earlier) {
                          earlier = shown;
                          return;
                      }
                      seen = true;
                      ::kill(question, SIGTERM);
                  });
        ASSERT_TRUE(seen) << "no dialog on the screen";

        // Each picture, laid over the pink as the dialog lays it, matches what the screen shows.
        struct Part {
            const char* picture;
            int x, y;  ///< where it lies in the dialog
        };
        const Picture question(std::string(MIRAVELLE_TEST_ASSETS) + "/desktop/Exit_Question_" +
                               code + ".png");
        const Picture stay(std::string(MIRAVELLE_TEST_ASSETS) + "/desktop/Exit_Stay_" + code +
                           ".png");
        ASSERT_GT(question.width(), 0);
        ASSERT_GT(stay.width(), 0);
        const int dialogWidth = right - left + 1, dialogHeight = bottom - top + 1;
        const int buttonsY = dialogHeight - 32 - stay.height();
        const int firstX = dialogWidth / 2 - 16 - stay.width(), secondX = dialogWidth / 2 + 16;
        const bool rightToLeft = code == "ar";
        const Part parts[] = {
            {"Exit_Question_", (dialogWidth - question.width()) / 2, 32},
            {"Exit_Stay_", rightToLeft ? secondX : firstX, buttonsY},
            {"Exit_Leave_", rightToLeft ? firstX : secondX, buttonsY},
        };
        for (const Part& part : parts) {
            SCOPED_TRACE(part.picture);
            const Picture picture(std::string(MIRAVELLE_TEST_ASSETS) + "/desktop/" + part.picture +
                                  code + ".png");
            ASSERT_TRUE(picture.loaded());
            const int atX = left + part.x, atY = top + part.y;
            if (atX < 0 || atY < 0 || atX + picture.width() > width ||
                atY + picture.height() > height) {
                ADD_FAILURE() << "the picture would lie off the screen, at " << atX << ", " << atY
                              << " on " << width << " x " << height;
                continue;
            }
            double off = 0.0;
            int inked = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const eng::Color4B p = picture.at(x, y);
                    const int rgb[] = {p.r, p.g, p.b};
                    const auto& on =
                        shown[std::size_t((top + part.y + y) * width + left + part.x + x)];
                    for (int c = 0; c < 3; ++c) {
                        const double laid =
                            (rgb[c] * p.a + kGround[std::size_t(c)] * (255 - p.a)) / 255.0;
                        off += std::abs(laid - on[std::size_t(c)]);
                    }
                    inked += p.a > 128;
                }
            }
            const double mean = off / (3.0 * picture.width() * picture.height());
            EXPECT_GT(inked, 100) << "the picture letters something";
            EXPECT_LT(mean, 6.0) << "levels apart on average from the screen";
        }
    }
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
    // The question draws its own window, so it is the box too: no process of its own to kill.
    enum class Victim { Game, Question };
    struct Case {
        const char* what;
        Victim victim;
    };
    const Case cases[] = {{"the game", Victim::Game}, {"the question", Victim::Question}};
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
                    // Once the question has its guard beside it.
                    bool guarded = false;
                    for (const LivingProcess& p : livingProcessesOf(question)) {
                        guarded = guarded || p.name == bridge::DesktopHost::kGuardName;
                    }
                    if (question == 0 || !guarded) return;
                    inputBefore = chooser;
                    const pid_t victim = c.victim == Victim::Game ? runner : question;
                    ::kill(victim, SIGKILL);
                    killed = true;
                    killedAt = Clock::now();
                    return;
                }
                // Then the game is killed too, which a process of the question once outlived.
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
