/*
 * Checks the engine log by what its sinks receive. The fixture registers a sink before each test
 * that appends every line to m_log, so a test logs something and then compares m_log, or the list
 * of a sink of its own, with the lines it expects in order. Sinks are told apart by the int that
 * addSink and addPlatformSink return. A sink added here must be removed before its test ends,
 * because its lambda holds the test's locals by reference.
 */
#include <fstream>
#include <sstream>
#include <tuple>

#include "services_support.h"

namespace {

class LogTest : public ServicesTest {};

TEST_F(LogTest, EachCallIsOneLineAsTheGameFormatsIt) {
    eng::log("x= %f  y = %f", 384.0, 512.5);
    eng::log("You pressed back button\n");
    eng::logWarning("cannot load %s", "missing.png");
    // 5000 letters and the bar must arrive uncut, which a short fixed format buffer would not
    // manage.
    const std::string longText(5000, 'a');
    eng::log("%s|", longText.c_str());
    ASSERT_EQ(m_log.size(), 4u);
    EXPECT_EQ(m_log[0], "x= 384.000000  y = 512.500000");
    EXPECT_EQ(m_log[1], "You pressed back button");
    EXPECT_EQ(m_log[2], "warning: cannot load missing.png");
    EXPECT_EQ(m_log[3], longText + "|");
}

TEST_F(LogTest, RemovedSinksHearNothingMoreAndEverySinkHearsEachLine) {
    std::vector<std::string> second;
    const int id = eng::Log::addSink([&](std::string_view line) { second.emplace_back(line); });
    eng::log("both");
    eng::Log::removeSink(id);
    eng::log("first only");
    EXPECT_EQ(second, std::vector<std::string>{"both"});
    EXPECT_EQ(m_log, (std::vector<std::string>{"both", "first only"}));
}

// Each line goes to the sinks there were when it came: one added meanwhile hears the lines
// after it, one removed meanwhile still hears this one and nothing after; a sink may log.
TEST_F(LogTest, ASinkMayAddRemoveAndLogWhileALineIsHandedOut) {
    std::vector<std::string> removed, added;
    int removedId = -1, addedId = -1;
    const int changing = eng::Log::addSink([&](std::string_view line) {
        // The line logged below comes back to this sink as well; without this return it would log
        // again without end.
        if (line != "change") return;
        eng::Log::removeSink(removedId);
        addedId = eng::Log::addSink([&](std::string_view l) { added.emplace_back(l); });
        eng::log("said while changing");
    });
    removedId = eng::Log::addSink([&](std::string_view line) { removed.emplace_back(line); });
    eng::log("change");
    eng::log("after");
    eng::Log::removeSink(changing);
    eng::Log::removeSink(addedId);
    EXPECT_EQ(removed, std::vector<std::string>{"change"});
    EXPECT_EQ(added, (std::vector<std::string>{"said while changing", "after"}));
    EXPECT_EQ(m_log, (std::vector<std::string>{"change", "said while changing", "after"}));
}

TEST_F(LogTest, LogFileHoldsOneLinePerEntryAsSoonAsItIsWritten) {
    ASSERT_TRUE(eng::Log::openFile(file("game.log")));
    eng::log("first");
    eng::log("second\n");
    // Read while still open: every entry is flushed at once.
    EXPECT_EQ(readText("game.log"), "first\nsecond\n");
    // An empty path closes the file and counts as success, so the next line reaches the sinks but
    // not the file.
    ASSERT_TRUE(eng::Log::openFile(""));
    eng::log("after closing");
    EXPECT_EQ(readText("game.log"), "first\nsecond\n");
    EXPECT_FALSE(eng::Log::openFile(file("no/such/folder/game.log")));
    // Three lines logged by the test and the warning of the failed open, which goes through the
    // log itself.
    ASSERT_EQ(m_log.size(), 4u);
    EXPECT_EQ(m_log.back().rfind("warning: cannot open the log file", 0), 0u) << m_log.back();
}

TEST_F(LogTest, PlatformLogGoesToPlatformSinksWithLevelAndTag) {
    std::vector<std::tuple<std::string, std::string, std::string>> lines;
    const int id = eng::Log::addPlatformSink(
        [&](auto level, auto tag, auto message) { lines.emplace_back(level, tag, message); });
    eng::platformLog("D", "main", "native entry\n");
    eng::Log::removeSink(id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::make_tuple("D", "main", "native entry"));
    // Platform lines do not reach the ordinary sinks.
    EXPECT_TRUE(m_log.empty());
}

}  // namespace
