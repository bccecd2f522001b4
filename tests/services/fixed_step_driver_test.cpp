/*
 * Runs the fixed-step driver on an engine with a headless view, and checks how many logic frames
 * it steps, how many it draws, and which times and scripts it refuses. The engine's frame count
 * gives the steps, and a node in the running scene adds to m_draws each time it is drawn, so
 * stepping and drawing are measured apart. One second is 60 frames.
 */
#include "engine/core/fixed_step_driver.h"

#include <fstream>

#include "engine/core/engine.h"
#include "engine/render/render_view.h"
#include "engine/scene/layer.h"
#include "services_support.h"

namespace {

// Counts the frames that draw it.
class CountingNode : public eng::Node {
public:
    explicit CountingNode(int& draws) : m_draws(draws) {}
    void draw(eng::Renderer&, const eng::Affine&) override { ++m_draws; }

private:
    int& m_draws;
};

class FixedStepDriverTest : public ServicesTest {
protected:
    FixedStepDriverTest() {
        m_engine.setRenderView(eng::RenderView::createHeadless("driver test", 64, 64));
        m_engine.runScene(eng::Scene::create());
        // The scene owns the node, which holds a reference to the fixture's counter, so the count
        // can be read without reaching into the scene.
        m_engine.runningScene()->addChild(std::make_unique<CountingNode>(m_draws));
    }

    eng::Engine m_engine;
    int m_draws = 0;
};

TEST_F(FixedStepDriverTest, LogicStepsEveryFrameWhileOnlyOneFrameInNIsDrawn) {
    struct Case {
        int oneFrameIn;
        int drawnInOneSecond;
    };
    // One in 10 gives 60 / 10 = 6. One in 7 gives 8, as 8 groups take 56 frames and the last 4
    // fill no group; drawing the first frame of each group would give 9. Zero draws none.
    const Case cases[] = {{0, 0}, {1, 60}, {10, 6}, {7, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oneFrameIn);
        eng::FixedStepDriver driver(m_engine, dir());
        driver.drawOneFrameIn(c.oneFrameIn);
        m_draws = 0;
        // The engine is shared by all rows, so the frames are counted from here.
        const auto framesBefore = m_engine.frameCount();
        driver.advance(1.0);
        EXPECT_EQ(m_engine.frameCount() - framesBefore, 60u);
        EXPECT_EQ(m_draws, c.drawnInOneSecond);
        // A shot is looked at, so it is drawn whatever N is.
        driver.shot("shot.png");
        EXPECT_EQ(m_draws, c.drawnInOneSecond + 1);
        EXPECT_TRUE(driver.allShotsSaved());
    }
}

TEST_F(FixedStepDriverTest, TimeThatAFrameCannotShortenIsRefusedInsteadOfNeverEnding) {
    eng::FixedStepDriver driver(m_engine, dir());
    // Taking a sixtieth from 1e300 gives 1e300 again, so a loop counting the time down would not
    // end. Comparisons with NaN are false.
    for (double seconds : {1e300, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        m_log.clear();
        driver.advance(seconds);
        EXPECT_EQ(m_engine.frameCount(), 0u);
        EXPECT_EQ(linesMentioning("could never finish"), 1);
    }
    // A time of normal size still runs after the refusals.
    driver.advance(0.5);
    EXPECT_EQ(m_engine.frameCount(), 30u);
}

// A runaway script is refused before it is read whole, or split, or echoed: a gigabyte line
// of numbers used to take 17.9 GB on its way to being refused.
TEST_F(FixedStepDriverTest, AScriptPastItsLimitsIsRefusedInOneShortLogLine) {
    {
        // Three bytes and then two at a time stop at 3 + 2 * 524287 = 1048577, one byte past the
        // limit.
        std::string numbers = "tap";
        numbers.reserve(eng::kMaxReplayScriptBytes + 2);
        while (numbers.size() <= eng::kMaxReplayScriptBytes) numbers += " 1";
        std::ofstream(file("numbers.replay")) << numbers;
        // Below the limit for a whole script, but its first line is far past the 4096 bytes
        // allowed for one. That line is skipped, and the wait after it still runs its 30 frames,
        // though playFile reports failure.
        std::ofstream(file("word.replay")) << std::string(512 * 1024, 'w') << "\nwait 0.5\n";
    }
    struct Case {
        std::string path;
        std::string says;
        unsigned frames;
    };
    const Case cases[] = {
        {file("numbers.replay"), ": longer than 1048576 bytes", 0},
        {"/dev/zero", ": longer than 1048576 bytes", 0},
        {file("word.replay"),
         ": line 1: longer than 4096 bytes: \"" + std::string(40, 'w') + "\"... (524288 bytes)",
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_log.clear();
        const auto framesBefore = m_engine.frameCount();
        eng::FixedStepDriver driver(m_engine, dir());
        EXPECT_FALSE(driver.playFile(c.path));
        EXPECT_EQ(m_engine.frameCount() - framesBefore, c.frames);
        ASSERT_EQ(m_log.size(), 1u);
        EXPECT_EQ(linesMentioning(c.path + c.says), 1) << m_log[0];
        EXPECT_LT(m_log[0].size(), 300u);
    }
}

}  // namespace
