#include "engine/storage/key_value_store.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>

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

// What a settings file is when the store is done with it: its kind, size, identity and
// change time as the folder shows it, without following a link.
struct FileMark {
    bool operator==(const FileMark&) const = default;
    mode_t mode = 0;
    off_t size = 0;
    ino_t inode = 0;
    long long changedNs = 0;
};
FileMark markOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    return {info.st_mode, info.st_size, info.st_ino,
            info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

// A 6 GB settings file aborted the game at every start on a phone's address space, and one
// linked outside the folder was copied in by the next save. Up to the limit a file is read as
// ever; past it, and whatever is not a regular file, is reported once with its reason, the
// defaults play, and no later save writes over it.
TEST_F(KeyValueStoreTest, ASettingsFileUpToTheLimitIsReadAndAnythingElseIsLeftAloneForGood) {
    constexpr std::size_t kLimit = eng::KeyValueStore::kMaxFileBytes;
    // "set_language=4" and one long line of another key, `bytes` in all.
    const auto settingsOf = [](std::size_t bytes) {
        const std::string language = "set_language=4\n";
        return language + "pad=" + std::string(bytes - language.size() - 5, 'x') + "\n";
    };
    const std::string outside = file("outside");
    std::filesystem::create_directory(outside);
    std::ofstream(outside + "/store.txt") << "set_language=9\n";
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        int language;        ///< what the store reads: 4 when read, -1 (the default) when not
        const char* reason;  ///< the refusal's reason, or null when the file is read
    };
    const Case cases[] = {
        {"an empty file", [](const std::string& p) { std::ofstream{p}; }, -1, nullptr},
        {"a file of the limit",
         [&](const std::string& p) { std::ofstream(p) << settingsOf(kLimit); }, 4, nullptr},
        {"a file a byte longer",
         [&](const std::string& p) { std::ofstream(p) << settingsOf(kLimit + 1); }, -1,
         "longer than 65536 bytes"},
        {"a 100 MB file",
         [](const std::string& p) {
             const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0644);
             ASSERT_EQ(::ftruncate(fd, off_t(100) << 20), 0);  // sparse: it costs no disk
             ::close(fd);
         },
         -1, "longer than 65536 bytes"},
        {"a link to settings outside the folder",
         [&](const std::string& p) { std::filesystem::create_symlink(outside + "/store.txt", p); },
         -1, "it is a symbolic link, not a file"},
        {"a link to /dev/zero",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }, -1,
         "it is a symbolic link, not a file"},
        {"a link to nothing",
         [&](const std::string& p) { std::filesystem::create_symlink(outside + "/none", p); }, -1,
         "it is a symbolic link, not a file"},
        {"a named pipe no one writes to",
         [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, -1,
         "it is a named pipe, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_log.clear();
        const std::string path = file("store.txt");
        c.make(path);
        const FileMark before = markOf(path);
        {
            eng::KeyValueStore store;
            EXPECT_EQ(store.getInteger("set_language", -1), c.language);
            store.setInteger("set_language", 5);
            EXPECT_EQ(store.getInteger("set_language", -1), 5) << "kept for this run";
            EXPECT_EQ(store.flush(), c.reason == nullptr);
            EXPECT_EQ(store.flush(), c.reason == nullptr);
        }
        if (c.reason) {
            EXPECT_EQ(linesMentioning(c.reason), 1) << "reported once";
            EXPECT_EQ(linesMentioning(path + " cannot be read (" + c.reason + ")"), 1);
            EXPECT_EQ(linesMentioning("was not written"), 2);
            EXPECT_EQ(m_log.size(), 3u);
            EXPECT_EQ(markOf(path), before) << "never written over";
            EXPECT_EQ(eng::KeyValueStore().getInteger("set_language", -1), -1);
        } else {
            EXPECT_TRUE(m_log.empty()) << m_log.front();
            EXPECT_EQ(eng::KeyValueStore().getInteger("set_language", -1), 5);
            EXPECT_LE(markOf(path).size, off_t(kLimit));
        }
        EXPECT_EQ(readText("outside/store.txt"), "set_language=9\n");
        std::vector<std::string> names = entries();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"outside", "store.txt"})) << "no temporary";
        std::filesystem::remove(path);
    }
}

// A save that would write more than a start reads keeps the old file whole, so the settings
// it holds are read again next time.
TEST_F(KeyValueStoreTest, ASaveThatWouldPassTheLimitKeepsTheOldFile) {
    const std::string old = "set_language=4\n";
    writeText("store.txt", old);
    eng::KeyValueStore store;
    store.setInteger("set_language", 6);
    // About 36 bytes a line: 2,000 of them pass 64 KiB.
    for (int i = 0; i < 2000; ++i) {
        store.setInteger("key_of_a_later_version_" + std::to_string(i), 1000000 + i);
    }
    m_log.clear();
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(linesMentioning("a settings file may hold"), 1) << m_log.front();
    EXPECT_EQ(readText("store.txt"), old);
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
