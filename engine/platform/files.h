#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// Sets the folder in which asset names ("fonts/Marker Felt.ttf", "click.mp3") are found.
void setAssetRoot(const std::string& dir);
const std::string& assetRoot();
/// The full path of an asset name (the root joined with the name).
std::string assetPath(const std::string& name);

/// Whether the asset files are still on their way: a page fetches its pack while the game
/// plays. Until every one has arrived, a file that is not there yet is awaited rather than
/// missing: the pictures asked for ahead, the sounds and the music wait for it, and a screen
/// shows once the files it shows are here (Engine::whenAssetsHere).
void setAssetsArriving(bool arriving);
bool assetsArriving();
/// Whether the asset `name` can be read now: always, unless assets are arriving and it has not
/// come yet.
bool assetHere(std::string_view name);

/// Overrides the writable directory (the runner's --data-dir, the test fixture).
void setWritableDir(const std::string& dir);
/// The application's writable directory, ending in '/'; SDL_GetPrefPath unless overridden.
/// Created when missing. The first use of a folder removes the temporary files that a save
/// cut short by a kill left in it.
const std::string& writableDir();

/// What reading a whole file found.
struct FileContents {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Missing;
    std::vector<unsigned char> bytes;
    /// Why nothing was read, in words: "no such file", "it is a folder", the system's reason.
    std::string reason;

    bool read() const { return status == Status::Read; }
};

/// Reads a whole file in bulk. Never throws; a folder, a file without read permission or a
/// failing disk come back Unreadable with the reason, for the caller's log line. A file (or
/// a device that never ends) longer than `maxBytes` comes back Unreadable after reading at
/// most that many bytes.
FileContents readFileContents(const std::string& path, std::size_t maxBytes = SIZE_MAX);
/// Reads a whole file; nullopt (no log line) when it is missing or cannot be read.
std::optional<std::vector<unsigned char>> readFile(const std::string& path);
/// Reads a file the game keeps in its data folder, which anyone with the phone may have put
/// there: only a regular file of at most `maxBytes`, never through a symbolic link. A link (to
/// anything, or to nothing), a named pipe, a device, a socket or a folder in its place, or a
/// longer file, comes back Unreadable with the reason, without waiting on a pipe and after
/// reading at most `maxBytes` + 1 bytes.
FileContents readDataFile(const std::string& path, std::size_t maxBytes);

/// Writes `bytes` to `path` through a temporary file in the same folder, flushed to the disk
/// and renamed over the old file, so a reader never sees half a file and a failed write
/// leaves the old file whole; the folder is then flushed too, so the new name outlives a
/// power cut. Every step is checked; on failure one log line gives the path and the
/// system's reason, the temporary is removed and the result is false. (A folder that fails
/// its flush holds the new file, but whether it stays there is not known.) Any thread may
/// save; the photo saves off the game thread.
[[nodiscard]] bool writeFileAtomically(const std::string& path, const void* bytes,
                                       std::size_t size);

/// Writes the engine's line for a save that failed: the file, the step that failed and why
/// (writeFileAtomically's own failures, and a host's that keeps saves further on, such as a
/// page's browser storage refusing one).
void reportSaveFailure(const std::string& path, std::string_view step, std::string_view reason);

/// Removes the temporary files writeFileAtomically leaves behind when the process is killed
/// in the middle of a save (one log line when it finds any). A temporary that a save still
/// writes, in this process or another game's on the same folder, holds a lock and stays.
/// Returns how many it removed.
int removeLeftoverTemporaries(const std::string& dir);

/// The system calls a save goes through. Tests put one in place that fails a chosen step; the
/// calls of a save off the game thread come on that thread.
class SaveCalls {
public:
    virtual ~SaveCalls() = default;
    /// mkstemp: fills in the template, returns the descriptor or -1 with errno set.
    virtual int makeTemporary(std::string& pathTemplate);
    /// write(2): bytes written, or -1 with errno set.
    virtual ssize_t write(int fd, const void* bytes, std::size_t size);
    /// fsync(2): 0, or -1 with errno set.
    virtual int flush(int fd);
    /// rename(2): 0, or -1 with errno set.
    virtual int rename(const std::string& from, const std::string& to);
    /// fsync(2) of the folder `dir`, which a rename changed: 0, or -1 with errno set.
    virtual int flushFolder(const std::string& dir);
};

/// Makes every save go through `calls` (null: the system's own); returns the previous ones.
SaveCalls* setSaveCalls(SaveCalls* calls);

}  // namespace eng
