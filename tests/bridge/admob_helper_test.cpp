/*
 * Drives the AdmobHelper functions from the shared case table against a recording host, no host at
 * all and, by direct calls, a headless desktop host, then compares what the host and the log
 * received with the table row. The installed host, the log sinks and AdmobHelper::isAdShowing are
 * shared by the whole process. Tests therefore set the state they start from, and put the previous
 * host back and remove their sinks when done.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/AdmobHelper.h"
#include "bridge/host_interface.h"
#include "bridge_cases.h"
#include "desktop/desktop_host.h"
#include "engine/platform/log.h"
#include "support/recording_host.h"

namespace {

// A null logLine becomes an empty list, so a silent operation such as rateUs fails its test if it
// writes anything.
std::vector<std::string> expectedLines(const BridgeCase& c) {
    if (!c.logLine) return {};
    return {c.logLine};
}

/// Installs a recording host and captures the engine log for one test.
class AdmobHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto recording = std::make_unique<bridge::RecordingHost>();
        // Taken before the move empties `recording`; usable until TearDown installs the previous
        // host again.
        m_host = recording.get();
        m_previous = bridge::setHost(std::move(recording));
        m_sink = eng::Log::addSink([this](std::string_view line) { m_lines.emplace_back(line); });
        // The flag is static and outlives a test, so a fixed start keeps results independent of
        // test order.
        AdmobHelper::isAdShowing = true;
    }
    void TearDown() override {
        // The sink captures `this`, so it has to go before the fixture is destroyed.
        eng::Log::removeSink(m_sink);
        bridge::setHost(std::move(m_previous));
    }
    void clear() {
        m_host->clear();
        m_lines.clear();
    }

    bridge::RecordingHost* m_host = nullptr;
    std::vector<std::string> m_lines;

private:
    std::unique_ptr<bridge::HostInterface> m_previous;
    int m_sink = 0;
};

TEST_F(AdmobHelperTest, EveryOperationCallsItsHostMethodAndWritesItsLogLine) {
    for (const BridgeCase& c : kBridgeCases) {
        SCOPED_TRACE(c.operation);
        clear();
        c.run(c.number);
        // Comparing the whole list also catches a second, unwanted call.
        const std::vector<bridge::HostCall> expected{
            {AppActivityClassName, c.method, c.signature, c.argument}};
        EXPECT_EQ(m_host->calls(), expected);
        EXPECT_EQ(m_lines, expectedLines(c));
    }
}

TEST_F(AdmobHelperTest, AHostWithoutTheMethodCostsNothingButTheLogLine) {
    for (const bool wholeClassMissing : {false, true}) {
        for (const BridgeCase& c : kBridgeCases) {
            SCOPED_TRACE(std::string(c.operation) + (wholeClassMissing ? " (no class)" : ""));
            clear();
            m_host->setClassMissing(wholeClassMissing);
            // When the whole class is missing the method set is emptied, so the failed lookup can
            // come from the class alone.
            m_host->setMissingMethods(wholeClassMissing ? std::set<std::string>{}
                                                        : std::set<std::string>{c.method});
            c.run(c.number);
            EXPECT_TRUE(m_host->calls().empty());
            EXPECT_EQ(m_host->failedLookups(), std::vector<std::string>{c.method});
            EXPECT_EQ(m_lines, expectedLines(c));
            // Checked after each row, so hideAd with a failed lookup must leave the flag true.
            EXPECT_TRUE(AdmobHelper::isAdShowing);
        }
    }
}

TEST_F(AdmobHelperTest, BannerFlagChangesOnlyWhenTheHostMethodWasFound) {
    struct Step {
        void (*operation)();
        bool methodMissing;
        bool flagAfter;
    };
    // The steps build on each other from the true set in SetUp: a failed hideAd keeps true, a
    // found one gives false, a failed showAd keeps false, a found one gives true. The last two
    // show that rateUs leaves a false flag alone.
    const Step steps[] = {
        {AdmobHelper::hideAd, true, true},   {AdmobHelper::hideAd, false, false},
        {AdmobHelper::showAd, true, false},  {AdmobHelper::showAd, false, true},
        {AdmobHelper::hideAd, false, false}, {AdmobHelper::rateUs, false, false},
    };
    for (const Step& step : steps) {
        m_host->setClassMissing(step.methodMissing);
        step.operation();
        EXPECT_EQ(AdmobHelper::isAdShowing, step.flagAfter);
    }
}

TEST_F(AdmobHelperTest, IsSignedInAnswersFalseWhetherOrNotTheHostAnswers) {
    EXPECT_FALSE(AdmobHelper::isSignedIn());
    m_host->setClassMissing(true);
    EXPECT_FALSE(AdmobHelper::isSignedIn());
    // One entry for two calls: the second found no class, so nothing was recorded for it.
    EXPECT_EQ(m_host->methods(), std::vector<std::string>{"isSignedIn"});
}

TEST(HostInterfaceTest, WithoutAHostEveryOperationStillWritesItsLogLine) {
    auto previous = bridge::setHost(nullptr);
    std::vector<std::string> lines;
    const int sink =
        eng::Log::addSink([&lines](std::string_view line) { lines.emplace_back(line); });
    AdmobHelper::isAdShowing = true;
    for (const BridgeCase& c : kBridgeCases) {
        SCOPED_TRACE(c.operation);
        lines.clear();
        c.run(c.number);
        EXPECT_EQ(lines, expectedLines(c));
    }
    EXPECT_TRUE(AdmobHelper::isAdShowing);
    eng::Log::removeSink(sink);
    bridge::setHost(std::move(previous));
}

TEST(DesktopHostTest, HeadlessItAcceptsEveryRequestAndLogsItAsOneLine) {
    std::vector<std::string> lines;
    const int sink = eng::Log::addPlatformSink(
        [&lines](std::string_view, std::string_view tag, std::string_view message) {
            // Other tags are dropped so that unrelated engine lines cannot upset the exact
            // comparison.
            if (tag == "host") lines.emplace_back(message);
        });
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    bridge::DesktopHost host(/*headless=*/true);
    for (const BridgeCase& c : kBridgeCases) {
        SCOPED_TRACE(c.operation);
        lines.clear();
        EXPECT_TRUE(host.callStatic(AppActivityClassName, c.method, c.signature, c.argument));
        const std::string argument = c.argument ? std::to_string(*c.argument) : "";
        // A row without an argument gives "hideAd()", the score row "Submit_Score(-2000000000)".
        EXPECT_EQ(lines, std::vector<std::string>{std::string(c.method) + "(" + argument + ")"});
    }
    SDL_PumpEvents();
    // The table includes the extiDialog request, and even that must not queue a quit event when
    // headless.
    EXPECT_FALSE(SDL_HasEvent(SDL_QUIT));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    eng::Log::removeSink(sink);
}

}  // namespace
