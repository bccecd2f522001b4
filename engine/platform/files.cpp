#include "engine/platform/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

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

std::string withTrailingSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

void ensureDirectory(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) logWarning("cannot create the folder %s: %s", dir.c_str(), error.message().c_str());
}

// Writes every byte, riding out short writes and interrupted calls.
bool writeAll(int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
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

void setWritableDir(const std::string& dir) {
    writableDirStorage() = dir.empty() ? std::string() : withTrailingSlash(dir);
    if (!dir.empty()) ensureDirectory(writableDirStorage());
}

const std::string& writableDir() {
    std::string& dir = writableDirStorage();
    if (dir.empty()) {
        // SDL_GetPrefPath creates the folder itself.
        if (char* pref = SDL_GetPrefPath("Miravelle", "miravelle")) {
            dir = withTrailingSlash(pref);
            SDL_free(pref);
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

std::optional<std::vector<unsigned char>> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t size) {
    // The temporary lies beside the target: rename is atomic only within one file system.
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = writeAll(fd, static_cast<const unsigned char*>(bytes), size);
    // Without fsync a crash after the rename could leave an empty file in place of the old.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // mkstemp makes the file owner-only; a saved picture or setting needs no such secrecy.
    if (ok) ::chmod(temp.c_str(), 0644);
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
