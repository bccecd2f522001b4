#include "engine/platform/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "engine/platform/log.h"

namespace eng {
namespace {

std::string& assetRootStorage() {
    static std::string root;
    return root;
}

std::string& writableDirStorage() {
    static std::string dir;
    return dir;
}

bool& assetsArrivingStorage() {
    static bool arriving = false;
    return arriving;
}

std::string withTrailingSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// The part of `dir` that is there but is no folder (a file in its place, or in place of a
// folder above it); empty when there is none.
std::filesystem::path fileInTheWay(const std::string& dir) {
    std::error_code ignored;
    for (std::filesystem::path p = std::filesystem::path(dir).lexically_normal(); !p.empty();
         p = p.parent_path()) {
        if (p.filename().empty()) continue;  // the trailing slash
        const auto status = std::filesystem::status(p, ignored);
        if (std::filesystem::exists(status)) {
            return std::filesystem::is_directory(status) ? std::filesystem::path() : p;
        }
        if (p == p.parent_path()) break;
    }
    return {};
}

// Makes the folder when it is missing. Every save and setting asks for it, so why it cannot
// be had is said once per folder.
void ensureDirectory(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    static std::set<std::string> reported;
    if (!error || !reported.insert(dir).second) return;
    if (const auto file = fileInTheWay(dir); !file.empty()) {
        logWarning("cannot create the folder %s: %s is a file, not a folder", dir.c_str(),
                   file.c_str());
    } else {
        logWarning("cannot create the folder %s: %s", dir.c_str(), error.message().c_str());
    }
}

constexpr const char* kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryRandomLetters = 6;  // what mkstemp fills in

SaveCalls& systemSaveCalls() {
    static SaveCalls calls;
    return calls;
}

// Saves run off the game thread too (a photo's), while a test may put its calls in place.
std::atomic<SaveCalls*>& currentSaveCalls() {
    static std::atomic<SaveCalls*> calls{&systemSaveCalls()};
    return calls;
}

// ".NAME.tmp-XXXXXX" beside NAME: hidden, and recognisable when a kill leaves one behind.
bool isLeftoverTemporary(const std::string& name) {
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (name.size() < 2 || name.front() != '.' || mark == std::string::npos || mark < 2) {
        return false;
    }
    const std::string letters = name.substr(mark + std::strlen(kTemporaryMark));
    return letters.size() == kTemporaryRandomLetters &&
           std::all_of(letters.begin(), letters.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::string temporaryTemplateFor(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string name = "." + target.filename().string() + kTemporaryMark +
                             std::string(kTemporaryRandomLetters, 'X');
    return (target.parent_path() / name).string();
}

// Each folder is swept once per process, the first time it is used.
void sweepOnce(const std::string& dir) {
    static std::set<std::string> swept;
    if (swept.insert(dir).second) removeLeftoverTemporaries(dir);
}

// A save holds an advisory lock on its temporary from the moment it makes it until the file
// has its final name, and a sweep removes only temporaries it can lock: another game's save
// in progress is left alone, while the kernel drops the lock of a writer that was killed.
// Where the file system has no locks, neither side gets one and the sweep removes as before.
constexpr int kTemporaryAttempts = 3;

// Locks a temporary just made; false when a sweep removed it before the lock was taken.
bool holdAgainstSweeps(int fd) {
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    struct stat info {};
    return locked != 0 || ::fstat(fd, &info) != 0 || info.st_nlink > 0;
}

// Removes a leftover temporary unless a live save holds it.
bool removeIfAbandoned(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR)) {
        // The name may have been given to the file since it was opened: only that file goes.
        struct stat held {
        }, named{};
        removed = ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
                  held.st_dev == named.st_dev && held.st_ino == named.st_ino &&
                  ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

// Writes every byte, riding out short writes and interrupted calls; false with errno set.
bool writeAll(SaveCalls& calls, int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = calls.write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;  // a write that makes no progress would loop for ever
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

void setAssetRoot(const std::string& dir) {
    assetRootStorage() = dir;
}

const std::string& assetRoot() {
    return assetRootStorage();
}

std::string assetPath(const std::string& name) {
    const std::string& root = assetRootStorage();
    if (root.empty() || name.empty() || name.front() == '/') return name;
    return withTrailingSlash(root) + name;
}

void setAssetsArriving(bool arriving) {
    assetsArrivingStorage() = arriving;
}

bool assetsArriving() {
    return assetsArrivingStorage();
}

bool assetHere(std::string_view name) {
    if (!assetsArrivingStorage()) return true;
    struct stat info {};
    return ::stat(assetPath(std::string(name)).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void setWritableDir(const std::string& dir) {
    writableDirStorage() = dir.empty() ? std::string() : withTrailingSlash(dir);
    if (dir.empty()) return;
    ensureDirectory(writableDirStorage());
    sweepOnce(writableDirStorage());
}

const std::string& writableDir() {
    std::string& dir = writableDirStorage();
    if (dir.empty()) {
        // SDL_GetPrefPath creates the folder itself.
        if (char* pref = SDL_GetPrefPath("Miravelle", "miravelle")) {
            dir = withTrailingSlash(pref);
            SDL_free(pref);
            sweepOnce(dir);
        } else {
            logWarning("no writable folder from SDL (%s); using the current folder",
                       SDL_GetError());
            dir = "./";
        }
    } else {
        // The folder may have been removed since it was set; a writer expects it.
        std::error_code error;
        if (!std::filesystem::is_directory(dir, error)) ensureDirectory(dir);
    }
    return dir;
}

namespace {

FileContents unreadable(std::string reason) {
    FileContents contents;
    contents.status = FileContents::Status::Unreadable;
    contents.reason = std::move(reason);
    return contents;
}

// Why `path` could not be opened, as a read reports it; `followsLinks` false when the open
// refused a link.
FileContents notOpened(const std::string& path, int error, bool followsLinks) {
    if (error == ENOENT || error == ENOTDIR) {
        FileContents contents;
        contents.reason = error == ENOENT ? "no such file" : std::strerror(error);
        return contents;
    }
    struct stat link {};
    if (!followsLinks && error == ELOOP && ::lstat(path.c_str(), &link) == 0 &&
        S_ISLNK(link.st_mode)) {
        return unreadable("it is a symbolic link, not a file");
    }
    return unreadable(std::strerror(error));
}

// What stands where a file was expected, in words; null for a regular file.
const char* notAFile(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    if (S_ISDIR(mode)) return "it is a folder, not a file";
    if (S_ISLNK(mode)) return "it is a symbolic link, not a file";
    if (S_ISFIFO(mode)) return "it is a named pipe, not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    return "it is a device, not a file";
}

// Reads the open `fd` to its end and closes it; a file (or a device that never ends) longer
// than `maxBytes` is refused after reading at most one byte more than that.
FileContents readOpened(int fd, const struct stat& info, std::size_t maxBytes) {
    const auto tooLong = [&] {
        ::close(fd);
        return unreadable("longer than " + std::to_string(maxBytes) + " bytes");
    };
    if (info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLong();
    // One read for a regular file; anything else (a pipe) is read until it ends.
    std::size_t capacity = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 4096;
    FileContents contents;
    std::vector<unsigned char>& bytes = contents.bytes;
    std::size_t used = 0;
    for (;;) {
        if (used > maxBytes) return tooLong();
        if (used == capacity) capacity *= 2;
        capacity = std::min(capacity, maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1);
        bytes.resize(capacity);
        const ssize_t got = ::read(fd, bytes.data() + used, capacity - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return unreadable(std::strerror(error));
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(used);
    contents.status = FileContents::Status::Read;
    return contents;
}

}  // namespace

FileContents readFileContents(const std::string& path, std::size_t maxBytes) {
    // Opened without waiting, so a named pipe that no one writes to reads as empty instead of
    // blocking the game for ever; reads then wait as usual for a pipe that is being written.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return notOpened(path, errno, true);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return unreadable(notAFile(info.st_mode));
    }
    return readOpened(fd, info, maxBytes);
}

FileContents readDataFile(const std::string& path, std::size_t maxBytes) {
    // Not through a link, and without waiting for a pipe's writer: what is opened is looked at
    // before a byte is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return notOpened(path, errno, false);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return unreadable(std::strerror(error));
    }
    if (const char* what = notAFile(info.st_mode)) {
        ::close(fd);
        return unreadable(what);
    }
    return readOpened(fd, info, maxBytes);
}

std::optional<std::vector<unsigned char>> readFile(const std::string& path) {
    FileContents contents = readFileContents(path);
    if (!contents.read()) return std::nullopt;
    return std::move(contents.bytes);
}

void reportSaveFailure(const std::string& path, std::string_view step, std::string_view reason) {
    logWarning("cannot save %s: %.*s failed: %.*s", path.c_str(), int(step.size()), step.data(),
               int(reason.size()), reason.data());
}

bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t size) {
    SaveCalls& calls = *currentSaveCalls().load();
    const auto fail = [&path](const char* step) {
        reportSaveFailure(path, step, std::strerror(errno));
        return false;
    };
    // The temporary lies beside the target: rename is atomic only within one file system.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kTemporaryAttempts && fd < 0; ++attempt) {
        temp = temporaryTemplateFor(path);
        fd = calls.makeTemporary(temp);
        if (fd < 0) return fail("making a temporary file");
        if (!holdAgainstSweeps(fd)) {
            ::close(fd);
            fd = -1;
            errno = EAGAIN;
        }
    }
    if (fd < 0) return fail("making a temporary file");
    // The lock belongs to the open file, which this second descriptor keeps open past the
    // checked close below, until the rename is done.
    const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const auto releaseLock = [lockFd] {
        if (lockFd >= 0) ::close(lockFd);
    };
    // Gives up after `step`: the temporary goes, and errno stays the step's.
    const auto discard = [&](const char* step) {
        const int error = errno;
        ::unlink(temp.c_str());
        releaseLock();
        errno = error;
        return fail(step);
    };
    const auto abandon = [&](const char* step) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return discard(step);
    };
    if (!writeAll(calls, fd, static_cast<const unsigned char*>(bytes), size)) {
        return abandon("writing");
    }
    // Without the flush a crash after the rename could leave an empty file in place of the old.
    if (calls.flush(fd) != 0) return abandon("flushing to the disk");
    // mkstemp makes the file owner-only; a saved picture or setting needs no such secrecy.
    (void)::fchmod(fd, 0644);
    if (::close(fd) != 0) return discard("closing");
    if (calls.rename(temp, path) != 0) return discard("replacing the old file");
    // Renamed, the temporary is gone: no sweep can find it now.
    releaseLock();
    // The rename lives in the folder, which has its own blocks to write: until they are on
    // the disk, a power cut can bring back the old file (or none) after a save said done.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (calls.flushFolder(folder.empty() ? "." : folder) != 0) return fail("syncing the folder");
    return true;
}

int removeLeftoverTemporaries(const std::string& dir) {
    std::error_code error;
    std::filesystem::directory_iterator entries(dir.empty() ? "." : dir, error);
    int removed = 0;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const auto& entry = *entries;
        std::error_code ignored;
        if (!entry.is_regular_file(ignored) ||
            !isLeftoverTemporary(entry.path().filename().string())) {
            continue;
        }
        if (removeIfAbandoned(entry.path())) ++removed;
    }
    if (removed > 0) {
        log("removed %d temporary file%s left by an interrupted save in %s", removed,
            removed == 1 ? "" : "s", dir.c_str());
    }
    return removed;
}

int SaveCalls::makeTemporary(std::string& pathTemplate) {
    return ::mkstemp(pathTemplate.data());
}

ssize_t SaveCalls::write(int fd, const void* bytes, std::size_t size) {
    return ::write(fd, bytes, size);
}

int SaveCalls::flush(int fd) {
    return ::fsync(fd);
}

int SaveCalls::rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str());
}

int SaveCalls::flushFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int result = ::fsync(fd);
    // A file system that cannot sync a folder at all says EINVAL: nothing failed, and there
    // is nothing more to be had.
    if (result != 0 && errno == EINVAL) result = 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

SaveCalls* setSaveCalls(SaveCalls* calls) {
    SaveCalls* previous = currentSaveCalls().exchange(calls ? calls : &systemSaveCalls());
    return previous == &systemSaveCalls() ? nullptr : previous;
}

}  // namespace eng
