/*
 * Puts the file readers, the atomic save and the choice of data folder through failures on real
 * files in the test's folder. Saves run through a replaceable eng::SaveCalls: the subclasses here
 * fail, shorten, record or interrupt single steps and hand the rest to the base class, and
 * SaveCallsInPlace installs one for a scope. The tests then compare the result, the files left
 * behind and the lines in m_log. The log is cleared just before the step under test wherever
 * earlier steps could have added to it.
 */
#include "engine/platform/files.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>

#include "engine/core/engine.h"
#include "engine/core/fixed_step_driver.h"
#include "engine/particles/particle_effect.h"
#include "engine/render/texture.h"
#include "engine/storage/key_value_store.h"
#include "services_support.h"

namespace {

class FilesTest : public ServicesTest {};

using Status = eng::FileContents::Status;

TEST_F(FilesTest, AFileReadsWholeAndWhatIsNotAReadableFileReadsAsMissingWithItsReason) {
    struct Case {
        const char* what;
        // Puts the thing to be read at the given path; the row for a missing file does nothing.
        std::function<void(const std::string& path)> make;
        Status status;
        std::string reason;
        std::string bytes;
    };
    const std::string big(300000, 'b');
    // Opening a pipe for reading normally waits for a writer. The last row expects an empty Read
    // instead, so the reader must not block on it.
    const Case cases[] = {
        {"a file", [&big](const std::string& p) { std::ofstream(p) << big; }, Status::Read, "",
         big},
        {"nothing there", [](const std::string&) {}, Status::Missing, "no such file", ""},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         Status::Unreadable, "it is a folder, not a file", ""},
        {"a file without read permission",
         [](const std::string& p) {
             std::ofstream(p) << "set_language=3\n";
             ::chmod(p.c_str(), 0);
         },
         Status::Unreadable, std::strerror(EACCES), ""},
        {"a named pipe no one writes to",
         [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, Status::Read, "",
         ""},
    };
    ::chmod(dir().c_str(), 0777);
    // All rows are made before `other` exists, while the test still has its own rights to the
    // folder. The reads come after it, because root may read a file of mode 0 and the permission
    // row would then come back as Read.
    for (const Case& c : cases) c.make(file(c.what));
    AsAnotherUser other;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto contents = eng::readFileContents(file(c.what));
        EXPECT_EQ(contents.status, c.status);
        EXPECT_EQ(contents.reason, c.reason);
        EXPECT_EQ(std::string(contents.bytes.begin(), contents.bytes.end()), c.bytes);
        // The short form gives a value exactly when the status is Read. The empty pipe therefore
        // gives an empty value, not a missing one.
        EXPECT_EQ(eng::readFile(file(c.what)).has_value(), c.status == Status::Read);
    }
    EXPECT_TRUE(m_log.empty()) << "the caller writes the log line";
}

// A limit stops the read at that many bytes, also on a device that never ends.
TEST_F(FilesTest, AReadWithALimitRefusesWhatIsLongerAfterReadingAtMostThat) {
    writeText("ten.txt", "0123456789");
    struct Case {
        std::string path;
        std::size_t maxBytes;
        Status status;
    };
    // The limit itself is allowed: ten bytes pass a limit of 10 and fail a limit of 9. /dev/zero
    // has no end to reach, so the reader has to stop by counting what it has read.
    const Case cases[] = {{file("ten.txt"), 10, Status::Read},
                          {file("ten.txt"), 9, Status::Unreadable},
                          {"/dev/zero", 1 << 20, Status::Unreadable}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.maxBytes));
        const auto contents = eng::readFileContents(c.path, c.maxBytes);
        EXPECT_EQ(contents.status, c.status);
        EXPECT_EQ(contents.reason, c.status == Status::Read
                                       ? ""
                                       : "longer than " + std::to_string(c.maxBytes) + " bytes");
        // A refused read hands back no bytes at all, not the part that fitted.
        EXPECT_EQ(contents.bytes.size(), c.status == Status::Read ? 10u : 0u);
    }
}

// A folder where the game expects a file used to throw out of the file reader.
TEST_F(FilesTest, EveryReaderGivenAFolderLogsItAndCarriesOnAsIfTheFileWereMissing) {
    // The texture and the effect are asked for by bare name, so the asset root has to point at the
    // folder where the cases make theirs.
    eng::setAssetRoot(dir());
    eng::Engine engine;
    struct Case {
        const char* name;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"store.txt",
         [] {
             eng::KeyValueStore store;
             EXPECT_EQ(store.getInteger("set_language", -1), -1);
         }},
        {"picture.png",
         [&engine] { EXPECT_TRUE(engine.textures().get("picture.png")->isEmpty()); }},
        {"effect.plist", [] { (void)eng::ParticleEffect::create("effect.plist"); }},
        {"route.replay",
         [&engine, this] {
             eng::FixedStepDriver driver(engine, dir());
             EXPECT_FALSE(driver.playFile(file("route.replay")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directory(file(c.name));
        m_log.clear();
        c.read();
        // One line in all, and one line for each of the two searches below, means that the same
        // line gives both the name and the reason.
        EXPECT_EQ(m_log.size(), 1u);
        EXPECT_EQ(linesMentioning(c.name), 1);
        EXPECT_EQ(linesMentioning("it is a folder"), 1);
    }
    // The asset root is shared by the whole process and would otherwise still point into this
    // test's folder.
    eng::setAssetRoot("");
}

// Every setting and save asks for the data folder; one with a file in its way used to log
// "cannot create the folder ...: File exists" at each ask, five times in one visit.
TEST_F(FilesTest, ADataFolderWithAFileInItsPlaceIsReportedOnceAsSuch) {
    std::ofstream(file("a file")) << "not a folder";
    struct Case {
        std::string folder;
        std::string says;
    };
    // In the second row the file stands in the place of a parent. The message starts with the
    // folder that was asked for, with its slash, and then names the file that is in the way.
    const Case cases[] = {
        {file("a file"), file("a file") + "/: " + file("a file") + " is a file, not a folder"},
        {file("a file/data"),
         file("a file/data") + "/: " + file("a file") + " is a file, not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        m_log.clear();
        eng::setWritableDir(c.folder);
        // The path is still answered when the folder cannot be made; the failure shows up later,
        // in the flush and the save that use it.
        for (int ask = 0; ask < 3; ++ask) EXPECT_EQ(eng::writableDir(), c.folder + "/");
        eng::KeyValueStore store;
        store.setInteger("set_language", 2);
        EXPECT_FALSE(store.flush());
        EXPECT_FALSE(eng::writeFileAtomically(eng::writableDir() + "Image_Save.png", "png", 3));
        // The first count takes in every complaint about a folder, the second just the full text.
        // Both being 1 rules out a second line with other words, after three direct asks, a store,
        // a flush and a save.
        EXPECT_EQ(linesMentioning("cannot create the folder"), 1);
        EXPECT_EQ(linesMentioning("cannot create the folder " + c.says), 1) << m_log[0];
    }
    eng::setWritableDir(dir());
}

// Makes one step of every save fail as the system would, after letting `allowedBytes`
// through when the failing step is the write.
class FailingCalls : public eng::SaveCalls {
public:
    enum class Step { MakeTemporary, Write, Flush, Rename, FlushFolder };
    // `allowedBytes` counts only when the failing step is Write; the other steps fail at their
    // first call.
    FailingCalls(Step step, int error, std::size_t allowedBytes = 0)
        : m_step(step), m_error(error), m_allowed(allowedBytes) {}

    int makeTemporary(std::string& pathTemplate) override {
        if (m_step == Step::MakeTemporary) return fail();
        return SaveCalls::makeTemporary(pathTemplate);
    }
    ssize_t write(int fd, const void* bytes, std::size_t size) override {
        if (m_step != Step::Write) return SaveCalls::write(fd, bytes, size);
        // With 3000 bytes allowed out of 10000, the first call writes 3000 and reports that short
        // count. The saver comes back for the rest, finds nothing allowed, and gets the error.
        // With 0 allowed, the very first write fails.
        if (m_allowed == 0) return fail();
        const ssize_t written = SaveCalls::write(fd, bytes, std::min(size, m_allowed));
        // Reduced by what really reached the file, which may be less than was asked for.
        if (written > 0) m_allowed -= std::size_t(written);
        return written;
    }
    int flush(int fd) override { return m_step == Step::Flush ? fail() : SaveCalls::flush(fd); }
    int rename(const std::string& from, const std::string& to) override {
        return m_step == Step::Rename ? fail() : SaveCalls::rename(from, to);
    }
    int flushFolder(const std::string& dir) override {
        return m_step == Step::FlushFolder ? fail() : SaveCalls::flushFolder(dir);
    }

private:
    int fail() const {
        // Fails the way a system call does, with -1 and errno, since the tests expect the text for
        // this error in the log line.
        errno = m_error;
        return -1;
    }
    Step m_step;
    int m_error;
    std::size_t m_allowed;
};

// Puts a set of save calls in place for a scope.
class SaveCallsInPlace {
public:
    // The calls are not owned, so they must outlive this object. The tests declare them first, and
    // as locals are destroyed in reverse order, the previous calls are back before these go.
    explicit SaveCallsInPlace(eng::SaveCalls* calls) : m_previous(eng::setSaveCalls(calls)) {}
    ~SaveCallsInPlace() { eng::setSaveCalls(m_previous); }
    // A copy would put the previous calls back a second time, perhaps in the middle of another
    // scope.
    SaveCallsInPlace(const SaveCallsInPlace&) = delete;
    SaveCallsInPlace& operator=(const SaveCallsInPlace&) = delete;

private:
    eng::SaveCalls* m_previous;
};

TEST_F(FilesTest, ASaveThatFailsAtAnyStepKeepsTheOldFileWholeAndSaysWhy) {
    using Step = FailingCalls::Step;
    struct Case {
        Step step;
        int error;
        std::size_t allowedBytes;
        const char* stepWords;
    };
    // The three write rows stop the save before the first byte, part way, and with one byte of the
    // 10000 still to go. The list ends at the rename; a folder flush that fails comes after the
    // new file is in place and has a test of its own.
    const Case cases[] = {
        {Step::MakeTemporary, EACCES, 0, "making a temporary file"},
        {Step::Write, ENOSPC, 0, "writing"},
        {Step::Write, ENOSPC, 3000, "writing"},  // part way
        {Step::Write, EIO, 9999, "writing"},
        {Step::Flush, EIO, 0, "flushing"},
        {Step::Rename, EXDEV, 0, "replacing the old file"},
    };
    const std::string replacement(10000, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepWords);
        writeText("Image_Save.png", "the old picture");
        m_log.clear();
        FailingCalls calls(c.step, c.error, c.allowedBytes);
        SaveCallsInPlace inPlace(&calls);
        EXPECT_FALSE(eng::writeFileAtomically(file("Image_Save.png"), replacement.data(),
                                              replacement.size()));
        // The new bytes go to a temporary, and the old file is not touched until the rename, so a
        // failure up to there leaves it as it was.
        EXPECT_EQ(readText("Image_Save.png"), "the old picture");
        EXPECT_EQ(entries(), std::vector<std::string>{"Image_Save.png"}) << "temporary removed";
        // ASSERT and not EXPECT, because the loop below reads m_log[0], which an empty log does
        // not have.
        ASSERT_EQ(m_log.size(), 1u);
        for (const std::string& words :
             {file("Image_Save.png"), std::string(c.stepWords), std::string(strerror(c.error))}) {
            EXPECT_NE(m_log[0].find(words), std::string::npos) << m_log[0];
        }
    }
}

// The rename is only on the disk once the folder is: without that flush a power cut could
// bring back the old file after the save was reported done.
TEST_F(FilesTest, ASaveFlushesTheFileThenRenamesItThenFlushesItsFolder) {
    struct Recording : eng::SaveCalls {
        // The comma operator notes the step first and then returns the result of the real call, so
        // the string holds the order in which the steps were started while the save still does its
        // work.
        int flush(int fd) override { return said("file"), SaveCalls::flush(fd); }
        int rename(const std::string& from, const std::string& to) override {
            return said("rename"), SaveCalls::rename(from, to);
        }
        int flushFolder(const std::string& dir) override {
            return said("folder " + dir), SaveCalls::flushFolder(dir);
        }
        void said(const std::string& what) { calls += (calls.empty() ? "" : ", ") + what; }
        std::string calls;
    };
    std::filesystem::create_directory(file("photos"));
    // The current folder belongs to the whole process. It is changed for the save alone and put
    // back before anything is checked, so a failed check cannot leave it moved.
    const std::string cwd = std::filesystem::current_path();
    struct Case {
        std::string path;
        std::string folder;
    };
    const Case cases[] = {{file("photos/Image_Save.png"), file("photos")},
                          {"store.txt", "."}};  // a bare name lies in the current folder
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Recording calls;
        SaveCallsInPlace inPlace(&calls);
        std::filesystem::current_path(dir());
        const bool saved = eng::writeFileAtomically(c.path, "new", 3);
        std::filesystem::current_path(cwd);
        EXPECT_TRUE(saved);
        EXPECT_EQ(calls.calls, "file, rename, folder " + c.folder);
    }
    // The bare name was resolved while dir() was the current folder, so the file has to be found
    // there.
    EXPECT_EQ(readText("store.txt"), "new");
    EXPECT_TRUE(m_log.empty());
}

// After the rename the new file is in place, but a folder that fails its flush may yet lose
// it: the save is reported as failed, with the reason.
TEST_F(FilesTest, AFolderThatCannotBeFlushedAfterTheRenameFailsTheSaveWithTheReason) {
    writeText("Image_Save.png", "the old picture");
    m_log.clear();
    FailingCalls calls(FailingCalls::Step::FlushFolder, EIO);
    SaveCallsInPlace inPlace(&calls);
    EXPECT_FALSE(eng::writeFileAtomically(file("Image_Save.png"), "the new picture", 15));
    // Unlike a failure in an earlier step, this one leaves the new picture: the rename has already
    // replaced the old file, and there is nothing left to go back to.
    EXPECT_EQ(readText("Image_Save.png"), "the new picture");
    EXPECT_EQ(entries(), std::vector<std::string>{"Image_Save.png"});
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(linesMentioning("cannot save " + file("Image_Save.png") +
                              ": syncing the folder failed: " + std::strerror(EIO)),
              1)
        << m_log[0];
}

// Writes at most a few bytes a call and is interrupted every other call, as a slow disk or
// a signal may make any write.
class DribblingCalls : public eng::SaveCalls {
public:
    ssize_t write(int fd, const void* bytes, std::size_t size) override {
        // Odd calls write up to 7 bytes, and even calls fail with EINTR, which means that nothing
        // was written and the same bytes must be offered again. A saver that took the -1 for a
        // real error would give up at the second call.
        if (++m_calls % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return SaveCalls::write(fd, bytes, std::min<std::size_t>(size, 7));
    }

private:
    int m_calls = 0;
};

TEST_F(FilesTest, ShortAndInterruptedWritesStillSaveEveryByte) {
    std::string text;
    // The numbers 0 to 499 with their commas come to 20 + 270 + 1600 = 1890 bytes, so the save
    // needs 270 writes of 7 bytes with an interruption between each two.
    for (int i = 0; i < 500; ++i) text += std::to_string(i) + ",";
    DribblingCalls calls;
    SaveCallsInPlace inPlace(&calls);
    ASSERT_TRUE(eng::writeFileAtomically(file("store.txt"), text.data(), text.size()));
    EXPECT_EQ(readText("store.txt"), text);
    struct stat info {};
    ASSERT_EQ(::stat(file("store.txt").c_str(), &info), 0);
    // A temporary made by mkstemp has mode 0600, so a save that just renamed one would leave a
    // file that other users cannot read.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// Another game starting on the same folder sweeps it while a save is under way, at each
// moment of the save; the sweep used to take the temporary, and the rename then failed.
class SweptMidSave : public eng::SaveCalls {
public:
    // The sweep is run from inside the save's own calls, in this process, which fixes the moment
    // exactly and needs no timing between two programs.
    enum class Moment { AfterMaking, MidWrite, BeforeRename };
    SweptMidSave(Moment moment, std::string dir) : m_moment(moment), m_dir(std::move(dir)) {}

    int makeTemporary(std::string& pathTemplate) override {
        const int fd = SaveCalls::makeTemporary(pathTemplate);
        // After the real call, since the temporary has to exist before a sweep can find it.
        sweepAt(Moment::AfterMaking);
        return fd;
    }
    ssize_t write(int fd, const void* bytes, std::size_t size) override {
        // At most 100 bytes a call, so the 1000 bytes of the test take ten writes and the sweep
        // after the first one falls in the middle of the save.
        const ssize_t written = SaveCalls::write(fd, bytes, std::min<std::size_t>(size, 100));
        sweepAt(Moment::MidWrite);
        return written;
    }
    int rename(const std::string& from, const std::string& to) override {
        // Before the real call, while the finished file still has its temporary name.
        sweepAt(Moment::BeforeRename);
        return SaveCalls::rename(from, to);
    }

private:
    void sweepAt(Moment moment) {
        // One sweep for each save; without the flag, MidWrite would sweep again after every write.
        if (moment != m_moment || m_swept) return;
        m_swept = true;
        (void)eng::removeLeftoverTemporaries(m_dir);
    }
    Moment m_moment;
    std::string m_dir;
    bool m_swept = false;
};

TEST_F(FilesTest, ASweepByAnotherGameAtAnyMomentOfASaveLeavesTheSaveWhole) {
    using Moment = SweptMidSave::Moment;
    const std::string text(1000, 's');
    for (const Moment moment : {Moment::AfterMaking, Moment::MidWrite, Moment::BeforeRename}) {
        SCOPED_TRACE(int(moment));
        writeText("store.txt", "set_language=3\n");
        m_log.clear();
        SweptMidSave calls(moment, dir());
        SaveCallsInPlace inPlace(&calls);
        // True here means that the rename found its temporary, so the sweep has to tell a file in
        // use from one left behind.
        EXPECT_TRUE(eng::writeFileAtomically(file("store.txt"), text.data(), text.size()));
        EXPECT_EQ(readText("store.txt"), text);
        EXPECT_EQ(entries(), std::vector<std::string>{"store.txt"}) << "no temporary is left";
        EXPECT_EQ(linesMentioning("cannot save"), 0);
    }
}

TEST_F(FilesTest, TemporariesLeftByAKilledSaveAreRemovedAtTheNextStart) {
    const std::string next = dir() + "/next/";
    std::filesystem::create_directory(next);
    std::ofstream(next + "store.txt") << "set_language=3\n";
    // A save killed half way through its write.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has its own copy of memory, so the save calls it installs do not reach the parent.
    // If it gets past the save it leaves through _exit, without running the rest of the tests or
    // the exit handlers it shares with the parent.
    if (child == 0) {
        // Lets 4 bytes through and then kills its own process. SIGKILL cannot be caught, so no
        // clean-up code runs and the half-written temporary stays on the disk.
        struct KilledMidWrite : eng::SaveCalls {
            ssize_t write(int fd, const void* bytes, std::size_t) override {
                (void)SaveCalls::write(fd, bytes, 4);
                ::raise(SIGKILL);
                // Not reached, as the signal ends the process first; the function needs a return
                // all the same.
                return -1;
            }
        } calls;
        eng::setSaveCalls(&calls);
        (void)eng::writeFileAtomically(next + "store.txt", "set_language=5\n", 15);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Proves that the child died by a signal. A normal exit would mean the write was not reached
    // and there is nothing to sweep.
    ASSERT_TRUE(WIFSIGNALED(status));
    // Look-alikes that are not ours stay.
    const std::vector<std::string> kept = {".hidden", ".x.tmp-abcde", ".y.tmp-abc!ef",
                                           "notes.tmp-abcdef", "store.txt"};
    // Each look-alike misses the pattern in one way: no ".tmp-" part, five characters after it
    // where six are needed, a "!" among the six, or no dot in front. store.txt is skipped because
    // it holds the settings checked at the end.
    for (const std::string& name : kept) {
        if (name != "store.txt") std::ofstream(next + name) << "keep";
    }
    std::size_t before = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(next)) ++before;
    ASSERT_EQ(before, kept.size() + 1) << "the kill left one temporary";

    m_log.clear();
    // Choosing the data folder is what sets off the sweep; nothing else is called before the names
    // are listed.
    eng::setWritableDir(next);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(next)) {
        names.push_back(entry.path().filename().string());
    }
    // A folder is listed in no fixed order, while `kept` is written in sorted order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, kept);
    EXPECT_EQ(linesMentioning("removed 1 temporary file"), 1);
    // Still 3 and not 5, as the child was killed before the rename.
    EXPECT_EQ(eng::KeyValueStore().getInteger("set_language"), 3) << "the old settings stand";
}

}  // namespace
