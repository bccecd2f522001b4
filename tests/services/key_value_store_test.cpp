/*
 * Checks that the store of integers keeps its key=value text file through rereads, edits by hand,
 * damage and failed saves. setInteger changes values in memory, which getInteger sees at once, and
 * flush writes them out sorted by key. The tests therefore compare the text on the disk, and often
 * open a second store to see what really got there. The count of log lines matters as much as the
 * values: a problem is to be said once, and a good file gives no line.
 */
#include "engine/storage/key_value_store.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>

#include "services_support.h"

namespace {

class KeyValueStoreTest : public ServicesTest {};

TEST_F(KeyValueStoreTest, KeepsIntegersAcrossInstancesThroughOneTextFile) {
    {
        // The block ends the first store before the second is opened, so what `reread` returns can
        // come from the file alone.
        eng::KeyValueStore store;
        store.setInteger("set_language", 3);
        store.setInteger("lowest", INT_MIN);
        store.setInteger("highest", INT_MAX);
        store.setInteger("set_language", 7);
        EXPECT_EQ(store.getInteger("set_language"), 7);
        ASSERT_TRUE(store.flush());
    }
    // In order of key, not in the order of the calls, and with one line for set_language, whose
    // later value replaced the first.
    EXPECT_EQ(readText("store.txt"), "highest=2147483647\nlowest=-2147483648\nset_language=7\n");
    eng::KeyValueStore reread;
    EXPECT_EQ(reread.getInteger("set_language"), 7);
    EXPECT_EQ(reread.getInteger("lowest"), INT_MIN);
    EXPECT_EQ(reread.getInteger("highest"), INT_MAX);
    EXPECT_EQ(reread.getInteger("never set", 42), 42);
    EXPECT_EQ(reread.path(), dir() + "/store.txt");
    EXPECT_TRUE(m_log.empty());
}

// A later version of the game, or a person, may add a key: the language stays, and the new
// key outlives the next flush. It used to make the whole file read as damaged and empty.
TEST_F(KeyValueStoreTest, AKeyThisGameDoesNotKnowKeepsTheOthersAndSurvivesAFlush) {
    writeText("store.txt", "set_language=4\nvolume=0.5\n");
    eng::KeyValueStore store;
    EXPECT_EQ(store.getInteger("set_language", -1), 4);
    store.setInteger("sound", 1);
    ASSERT_TRUE(store.flush());
    // The unknown value keeps its exact text, 0.5, and takes its place in the sorted order.
    EXPECT_EQ(readText("store.txt"), "set_language=4\nsound=1\nvolume=0.5\n");
    EXPECT_TRUE(m_log.empty());
}

// Only what cannot be read is lost, and one log line names each such line by its number.
TEST_F(KeyValueStoreTest, LinesThatAreNotKeyEqualsValueAreSkippedAndNamedInOneLogLine) {
    std::string manyJunkLines;
    for (int i = 0; i < 15; ++i) manyJunkLines += "junk\n";
    struct Case {
        std::string text;
        int language;
        std::string says;
        std::string flushed;
    };
    const Case cases[] = {
        {"garbage", -1, "line 1 is not key=value", "set_language=5\n"},
        {"set_language=3\nno equals sign\nx=1\n", 3, "line 2 is not", "set_language=5\nx=1\n"},
        {"=3\nset_language=2\r\n", 2, "line 1 is not", "set_language=5\n"},
        {std::string("a=1\nb=\0\nc=\r3\n", 13), -1, "lines 2 and 3 are not",
         "a=1\nset_language=5\n"},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), -1, "lines 1, 2 and 3 are not",
         "set_language=5\n"},
        {manyJunkLines + "set_language=2\n", 2,
         "lines 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 5 more are", "set_language=5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        m_log.clear();
        writeText("store.txt", c.text);
        eng::KeyValueStore store;
        EXPECT_EQ(store.getInteger("set_language", -1), c.language);
        ASSERT_EQ(m_log.size(), 1u);
        EXPECT_EQ(linesMentioning(file("store.txt") + ": " + c.says), 1) << m_log[0];
        store.setInteger("set_language", 5);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(readText("store.txt"), c.flushed);
        EXPECT_EQ(eng::KeyValueStore().getInteger("set_language"), 5);
        // The flush left the refused lines out, so the store opened just above had nothing to
        // complain about.
        EXPECT_EQ(m_log.size(), 1u) << "the flushed file reads whole";
    }
}

// A value that is not a whole number is kept for whoever wrote it; asked for as one, it
// gives the default, said once.
TEST_F(KeyValueStoreTest, AValueThatIsNotAWholeNumberGivesTheDefaultAndIsKeptUntilSet) {
    // None of these is wholly an int: "3x" has a letter after the digit, 99999999999 is past
    // INT_MAX (2147483647), and " 3" starts with a space, which strtol would have skipped.
    for (const std::string value : {"three", "3x", "", "99999999999", " 3"}) {
        SCOPED_TRACE(value);
        m_log.clear();
        writeText("store.txt", "set_language=" + value + "\n");
        {
            eng::KeyValueStore store;
            EXPECT_EQ(store.getInteger("set_language", -1), -1);
            // Asked a second time to show that the default comes back again without a second log
            // line.
            EXPECT_EQ(store.getInteger("set_language", -1), -1);
            EXPECT_EQ(linesMentioning("set_language does not hold a whole number; using -1"), 1);
            EXPECT_EQ(m_log.size(), 1u);
            ASSERT_TRUE(store.flush());
            // Being asked for as a number does not change the stored text; just setInteger
            // replaces it.
            EXPECT_EQ(readText("store.txt"), "set_language=" + value + "\n");
            store.setInteger("set_language", 5);
            ASSERT_TRUE(store.flush());
        }
        EXPECT_EQ(eng::KeyValueStore().getInteger("set_language"), 5);
    }
}

// The player's settings are not lost because they could not be read once.
TEST_F(KeyValueStoreTest, AFileThatIsThereButCannotBeReadIsNeverWrittenOver) {
    struct Case {
        const char* what;
        bool folder;
        const char* reason;
    };
    const Case cases[] = {
        {"no read permission", false, std::strerror(EACCES)},
        {"a folder", true, "it is a folder"},
    };
    ::chmod(dir().c_str(), 0777);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_log.clear();
        if (c.folder) {
            std::filesystem::create_directories(file("store.txt/keep"));
        } else {
            std::ofstream(file("store.txt")) << "set_language=4\n";
            ::chmod(file("store.txt").c_str(), 0);
        }
        {
            // Root can read a file of mode 0, so the store has to run under `other` to be refused.
            // The block ends before the file is read back below.
            AsAnotherUser other;
            eng::KeyValueStore store;
            EXPECT_EQ(store.getInteger("set_language", -1), -1);
            store.setInteger("set_language", 2);
            EXPECT_EQ(store.getInteger("set_language", -1), 2) << "kept for this run";
            // The refusal lasts: a second flush fails as the first did, and does not take the new
            // value as leave to replace the file.
            EXPECT_FALSE(store.flush());
            EXPECT_FALSE(store.flush());
        }
        // One line for the failed read and one for each of the two flushes.
        ASSERT_EQ(m_log.size(), 3u);
        EXPECT_EQ(linesMentioning(c.reason), 1) << m_log[0];
        EXPECT_EQ(linesMentioning("was not written"), 2);
        if (!c.folder) {
            EXPECT_EQ(readText("store.txt"), "set_language=4\n");
        }
        EXPECT_EQ(entries(), std::vector<std::string>{"store.txt"});
        // Clears the path, because the next row makes a folder where this one made a file.
        std::filesystem::remove_all(file("store.txt"));
    }
}

TEST_F(KeyValueStoreTest, KeysThatCannotBeWrittenAsALineAreRejected) {
    eng::KeyValueStore store;
    // Written out, "a=b" with 1 would give a=b=1, which no longer shows where the key ends, and a
    // line break would split the entry in two. An empty key is refused on reading too. The key
    // with a NUL gives its length, 7, or it would be cut to "nul".
    for (const std::string& key : {std::string("a=b"), std::string("two\nlines"), std::string(),
                                   std::string("nul\0key", 7)}) {
        m_log.clear();
        store.setInteger(key, 1);
        EXPECT_EQ(m_log.size(), 1u) << key;
        // The refused key is not kept in memory either, so the default comes back.
        EXPECT_EQ(store.getInteger(key, -1), -1) << key;
    }
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(readText("store.txt"), "");
}

TEST_F(KeyValueStoreTest, FlushReplacesTheFileWholeOrNotAtAll) {
    eng::KeyValueStore store;
    store.setInteger("set_language", 2);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(entries(), std::vector<std::string>{"store.txt"});

    // A full disk, even for root: writes past the limit fail (and raise no signal).
    for (int i = 0; i < 50; ++i) store.setInteger("key" + std::to_string(i), i);
    // Passing the file size limit raises SIGXFSZ, which by default ends the process. When it is
    // ignored, the write fails with an error that the store can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tiny = saved;
    // The first ten lines, key0=0 to key9=9, take 7 bytes each, 70 in all, so the new text cannot
    // fit. Just the soft limit is lowered, as a process may raise that again up to its hard limit
    // without special rights.
    tiny.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &tiny);
    // The result is kept for later, because the limit holds for every file this process writes,
    // including a log the test's own messages may go to.
    const bool flushed = store.flush();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(flushed);
    EXPECT_EQ(m_log.size(), 1u);
    EXPECT_EQ(readText("store.txt"), "set_language=2\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"store.txt"});
}

TEST_F(KeyValueStoreTest, FlushIntoAFolderThatCannotHoldTheFileFailsWithOneLogLine) {
    eng::KeyValueStore store("missing/store.txt");
    store.setInteger("set_language", 2);
    EXPECT_FALSE(store.flush());
    // The failed flush gives the one line; opening a store whose file does not exist gives none.
    EXPECT_EQ(m_log.size(), 1u);
    // The missing folder is not made on the way, and no temporary is left.
    EXPECT_TRUE(entries().empty());
}

}  // namespace
