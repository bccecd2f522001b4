// The bridge inside a real JVM: the Java host activity loads the game library and the game's
// requests must reach its static methods through JNI.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bridge_cases.h"

namespace {

namespace fs = std::filesystem;

#ifdef MIRAVELLE_JAVA
constexpr bool kJvmWired = true;
#else
constexpr bool kJvmWired = false;
#define MIRAVELLE_JAVA ""
#define MIRAVELLE_HOST_CLASSES ""
#define MIRAVELLE_HOST_LAUNCHER ""
#define MIRAVELLE_JNI_LIBRARY ""
#define MIRAVELLE_ASAN_RUNTIME ""
#endif

constexpr const char* kBareActivity = "org/miravelle/host/BareActivity";

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

/// What one run of the Java host left behind.
struct JvmRun {
    int exitCode = -1;
    std::vector<std::string> lines;  ///< what the host wrote to its --out file
    std::string console;             ///< standard output and error, JVM warnings included
};

/// Per operation: the requests the Java activity recorded and the log lines the game wrote.
struct OperationResult {
    std::vector<std::string> requests;
    std::vector<std::string> logLines;
};

class JvmHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kJvmWired) GTEST_SKIP() << "the JVM host is not part of this build";
        m_dir = fs::temp_directory_path() /
                ("miravelle_jvm_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!m_dir.empty()) fs::remove_all(m_dir, ignored);
    }

    /// Runs the host activity with these arguments under -Xcheck:jni, which turns JNI misuse
    /// (a call with an exception pending, piled-up local references) into console warnings.
    /// Through the launcher the activity comes from its own class loader, as on a phone.
    JvmRun runHost(const std::vector<std::string>& arguments, bool throughLauncher = false) {
        const fs::path out = m_dir / "out.txt";
        const fs::path console = m_dir / "console.txt";
        std::string command = "env";
        // An AddressSanitizer-built library needs its runtime first in the process; the JVM
        // uses SIGSEGV on purpose, so the sanitizer must leave that signal alone.
        if (std::string(MIRAVELLE_ASAN_RUNTIME).size() > 0) {
            command += " LD_PRELOAD=" + quoted(MIRAVELLE_ASAN_RUNTIME) +
                       " ASAN_OPTIONS=detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
        }
        command += " " + quoted(MIRAVELLE_JAVA) + " -Xcheck:jni -Djava.awt.headless=true";
        if (throughLauncher) {
            command += " -cp " + quoted(MIRAVELLE_HOST_LAUNCHER) +
                       " org.miravelle.launcher.AppLauncher " + quoted(MIRAVELLE_HOST_CLASSES);
        } else {
            command += " -cp " + quoted(MIRAVELLE_HOST_CLASSES) + " org.miravelle.host.AppActivity";
        }
        command += " --lib " + quoted(MIRAVELLE_JNI_LIBRARY) + " --out " + quoted(out.string());
        for (const std::string& argument : arguments) command += " " + quoted(argument);
        command += " > " + quoted(console.string()) + " 2>&1";

        JvmRun run;
        const int status = std::system(command.c_str());
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.console = readAll(console);
        for (std::string& line : split(readAll(out), '\n')) {
            if (!line.empty()) run.lines.push_back(std::move(line));
        }
        return run;
    }

    /// Runs every bridge operation once (or `repeat` times) through the host.
    std::map<std::string, OperationResult> runEveryOperation(std::vector<std::string> options,
                                                             JvmRun& run,
                                                             bool throughLauncher = false) {
        for (const BridgeCase& c : kBridgeCases) {
            options.push_back("--call");
            options.push_back(std::string(c.operation) + "=" + std::to_string(c.number));
        }
        run = runHost(options, throughLauncher);
        std::map<std::string, OperationResult> results;
        for (const std::string& line : run.lines) {
            const std::vector<std::string> fields = split(line, '\t');
            if (fields.size() != 3) {
                ADD_FAILURE() << "unreadable host line: " << line;
                continue;
            }
            auto nonEmpty = [](const std::string& text) {
                return text.empty() ? std::vector<std::string>{} : split(text, '|');
            };
            results[fields[0]] = {nonEmpty(fields[1]), nonEmpty(fields[2])};
        }
        return results;
    }

    static std::string javaRequest(const BridgeCase& c) {
        if (!c.argument) return c.method;
        return std::string(c.method) + "(J)=" + std::to_string(*c.argument);
    }

    static std::vector<std::string> times(int count, const char* text) {
        if (!text) return {};
        return std::vector<std::string>(static_cast<std::size_t>(count), text);
    }

    static void expectCleanConsole(const JvmRun& run) {
        EXPECT_EQ(run.exitCode, 0) << run.console;
        EXPECT_EQ(run.console.find("WARNING"), std::string::npos) << run.console;
        EXPECT_EQ(run.console.find("Exception"), std::string::npos) << run.console;
        EXPECT_EQ(run.console.find("ERROR"), std::string::npos) << run.console;
    }

    fs::path m_dir;
};

TEST_F(JvmHostTest, EveryOperationReachesItsJavaMethodWithItsSignature) {
    JvmRun run;
    const auto results = runEveryOperation({}, run);
    expectCleanConsole(run);
    ASSERT_EQ(results.size(), std::size(kBridgeCases)) << run.console;
    for (const BridgeCase& c : kBridgeCases) {
        SCOPED_TRACE(c.operation);
        const OperationResult& result = results.at(c.operation);
        EXPECT_EQ(result.requests, std::vector<std::string>{javaRequest(c)});
        EXPECT_EQ(result.logLines, times(1, c.logLine));
    }
}

TEST_F(JvmHostTest, AnActivityWithoutTheMethodsCostsNothingButTheLogLine) {
    // Twice each, so that a Java exception left pending by a failed lookup would meet the
    // next JNI call and be reported by the JVM.
    JvmRun run;
    const auto results = runEveryOperation({"--host", kBareActivity, "--repeat", "2"}, run);
    expectCleanConsole(run);
    ASSERT_EQ(results.size(), std::size(kBridgeCases)) << run.console;
    for (const BridgeCase& c : kBridgeCases) {
        SCOPED_TRACE(c.operation);
        const OperationResult& result = results.at(c.operation);
        EXPECT_TRUE(result.requests.empty());
        EXPECT_EQ(result.logLines, times(2, c.logLine));
    }
}

TEST_F(JvmHostTest, ManyCallsInOneNativeFrameReleaseTheirClassReferences) {
    const JvmRun run =
        runHost({"--repeat", "100", "--call", "showVideo", "--call", "submitScore=5"});
    expectCleanConsole(run);
    ASSERT_EQ(run.lines.size(), 2u) << run.console;
    EXPECT_EQ(split(split(run.lines[0], '\t')[1], '|'), times(100, "displayVideoAds"));
    EXPECT_EQ(split(split(run.lines[1], '\t')[1], '|'), times(100, "Submit_Score(J)=5"));
}

TEST_F(JvmHostTest, NativeThreadsReachAnActivityLoadedByItsOwnClassLoader) {
    JvmRun run;
    const auto results = runEveryOperation({"--native-thread"}, run, /*throughLauncher=*/true);
    expectCleanConsole(run);
    ASSERT_EQ(results.size(), std::size(kBridgeCases)) << run.console;
    for (const BridgeCase& c : kBridgeCases) {
        EXPECT_EQ(results.at(c.operation).requests, std::vector<std::string>{javaRequest(c)})
            << c.operation;
    }
}

TEST_F(JvmHostTest, TheHostedGameAsksForTheExitDialogOnTheBackKey) {
    const fs::path script = m_dir / "back.replay";
    std::ofstream(script) << "# the back key on the splash\nwait 0.5\nback\nwait 0.2\n";
    const fs::path data = m_dir / "data";
    fs::create_directories(data);
    const JvmRun run =
        runHost({"--run", MIRAVELLE_TEST_ASSETS, data.string(), script.string(), "7"});
    ASSERT_EQ(run.exitCode, 0) << run.console;
    EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "extiDialog"), 1) << run.console;
}

// A host for a children's store asks for the grown-ups' gate with one call at start: the main
// menu's rate button then opens the gate instead of reaching the activity.
TEST_F(JvmHostTest, TheGrownUpsGateAskedForAtStartKeepsTheRateButtonFromTheActivity) {
    const fs::path script = m_dir / "rate.replay";
    // The splash, the main menu's settings row, its rate button (drawn under the squeeze).
    std::ofstream(script) << "wait 3.1\nstep open the main menu's settings row\nwait 1.5\ntap 700 349\nwait 0.5\n";
    const fs::path data = m_dir / "data";
    fs::create_directories(data);
    for (const bool gate : {false, true}) {
        SCOPED_TRACE(gate ? "with the gate" : "without the gate");
        std::vector<std::string> arguments;
        if (gate) arguments.push_back("--grown-ups-gate");
        for (const std::string& argument :
             {std::string("--run"), std::string(MIRAVELLE_TEST_ASSETS), data.string(),
              script.string(), std::string("7")}) {
            arguments.push_back(argument);
        }
        const JvmRun run = runHost(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.console;
        EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "rateUs"), gate ? 0 : 1)
            << run.console;
        // The rest of the visit asks the activity for the same either way.
        EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "showChartboost_FULLAD"), 1);
    }
}

}  // namespace
