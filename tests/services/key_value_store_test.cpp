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
        eng::KeyValueStore store;
        store.setInteger("set_language", 3);
        store.setInteger("lowest", INT_MIN);
        store.setInteger("highest", INT_MAX);
        store.setInteger("set_language", 7);
        EXPECT_EQ(store.getInteger("set_language"), 7);
        ASSERT_TRUE(store.flush());
    }
    EXPECT_EQ(readText("store.txt"), "highest=2147483647\nlowest=-2147483648\nset_language=7\n");
    eng::KeyValueStore reread;
    EXPECT_EQ(reread.getInteger("set_language"), 7);
    EXPECT_EQ(reread.getInteger("lowest"), INT_MIN);
    EXPECT_EQ(reread.getInteger("highest"), INT_MAX);
    EXPECT_EQ(reread.getInteger("never set", 42), 42);
    EXPECT_EQ(reread.path(), dir() + "/store.txt");
    EXPECT_TRUE(m_log.empty());
}

TEST_F(KeyValueStoreTest, DamagedFileReadsEmptyWithOneLogLineAndTheNextFlushRepairsIt) {
    const std::string damaged[] = {
        "garbage",
        "set_language=3\nno equals sign\n",
        "set_language=three\n",
        "set_language=3x\n",
        "set_language=\n",
        "=3\n",
        "set_language=99999999999\n",
        std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        m_log.clear();
        writeText("store.txt", text);
        eng::KeyValueStore store;
        EXPECT_EQ(store.getInteger("set_language", -1), -1);
        EXPECT_EQ(store.getInteger("other", -1), -1);
        EXPECT_EQ(m_log.size(), 1u);
        store.setInteger("set_language", 5);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(readText("store.txt"), "set_language=5\n");
        EXPECT_EQ(eng::KeyValueStore().getInteger("set_language"), 5);
        EXPECT_EQ(m_log.size(), 1u);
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
            AsAnotherUser other;
            eng::KeyValueStore store;
            EXPECT_EQ(store.getInteger("set_language", -1), -1);
            store.setInteger("set_language", 2);
            EXPECT_EQ(store.getInteger("set_language", -1), 2) << "kept for this run";
            EXPECT_FALSE(store.flush());
            EXPECT_FALSE(store.flush());
        }
        ASSERT_EQ(m_log.size(), 3u);
        EXPECT_EQ(linesMentioning(c.reason), 1) << m_log[0];
        EXPECT_EQ(linesMentioning("was not written"), 2);
        if (!c.folder) {
            EXPECT_EQ(readText("store.txt"), "set_language=4\n");
        }
        EXPECT_EQ(entries(), std::vector<std::string>{"store.txt"});
        std::filesystem::remove_all(file("store.txt"));
    }
}

TEST_F(KeyValueStoreTest, KeysThatCannotBeWrittenAsALineAreRejected) {
    eng::KeyValueStore store;
    for (const std::string& key : {std::string("a=b"), std::string("two\nlines"), std::string(),
                                   std::string("nul\0key", 7)}) {
        m_log.clear();
        store.setInteger(key, 1);
        EXPECT_EQ(m_log.size(), 1u) << key;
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
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tiny = saved;
    tiny.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &tiny);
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
    EXPECT_EQ(m_log.size(), 1u);
    EXPECT_TRUE(entries().empty());
}

}  // namespace
