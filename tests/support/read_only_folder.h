#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <string>

/// Makes a folder read-only for this process and what it starts: a read-only bind mount in a
/// mount namespace of the process's own where it may mount (root, or a user namespace), so
/// writes fail with "Read-only file system" even for root; elsewhere the folder loses its
/// write permission, which stops every user but root.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string dir) : m_dir(std::move(dir)) {
        m_mounted = ::unshare(CLONE_NEWNS) == 0 &&
                    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    ::mount(m_dir.c_str(), m_dir.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (m_mounted) {
            (void)::mount(nullptr, m_dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                          nullptr);
        } else {
            ::chmod(m_dir.c_str(), 0555);
        }
    }
    ~ReadOnlyFolder() {
        if (m_mounted) {
            ::umount2(m_dir.c_str(), MNT_DETACH);
        } else {
            ::chmod(m_dir.c_str(), 0755);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    /// Whether it is a read-only mount (else only the permission stands in).
    bool isMount() const { return m_mounted; }

private:
    std::string m_dir;
    bool m_mounted = false;
};
