#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

/// A folder on a small file system that a test fills up: the files put there first stay,
/// then fill() leaves room for only `roomBytes` more, so the next save fails part way with
/// the system's own error. Where the test may mount (root, or a user namespace) it is a
/// real tmpfs that runs out of space; elsewhere a file-size limit stops writes at the same
/// point ("File too large").
class NearlyFullDisk {
public:
    explicit NearlyFullDisk(std::size_t roomBytes) : m_room(roomBytes) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "miravelle-disk-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data()) ? pattern : std::string();
        m_mounted = mountTmpfs();
    }
    ~NearlyFullDisk() {
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_savedLimit);
            std::signal(SIGXFSZ, m_savedSignal);
        }
        if (m_mounted) ::umount2(m_dir.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    NearlyFullDisk(const NearlyFullDisk&) = delete;
    NearlyFullDisk& operator=(const NearlyFullDisk&) = delete;

    /// The folder, ending in '/'.
    std::string dir() const { return m_dir + "/"; }
    /// Whether this is a real small file system (else the file-size limit stands in).
    bool isRealFileSystem() const { return m_mounted; }

    /// Uses up the space, leaving `roomBytes` (rounded to whole pages on tmpfs).
    void fill() {
        if (m_mounted) {
            const std::string filler = m_dir + "/.filler";
            const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const std::vector<char> block(4096, 'f');
            off_t size = 0;
            while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) size += 4096;
            if (fd >= 0) {
                (void)::ftruncate(fd, size > off_t(m_room) ? size - off_t(m_room) : 0);
                ::close(fd);
            }
            return;
        }
        // Writes past the limit fail with EFBIG, and raise no signal.
        m_savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_savedLimit);
        rlimit limit = m_savedLimit;
        limit.rlim_cur = m_room;
        m_limited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }

private:
    // A mount namespace of this process's own, so the mount is seen by nobody else.
    bool mountTmpfs() {
        if (m_dir.empty() || ::unshare(CLONE_NEWNS) != 0) return false;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
        return ::mount("tmpfs", m_dir.c_str(), "tmpfs", 0, "size=256k") == 0;
    }

    std::string m_dir;
    std::size_t m_room = 0;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_savedLimit{};
    void (*m_savedSignal)(int) = SIG_DFL;
};
