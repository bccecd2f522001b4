#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// Writes one debug line to the engine log (printf-style), as the game writes it.
[[gnu::format(printf, 1, 2)]] void log(const char* format, ...);

/// Writes one warning line ("warning: ..." prefixed) to the engine log.
[[gnu::format(printf, 1, 2)]] void logWarning(const char* format, ...);

/// Writes one line to the platform log with a tag and a level ("D", "W", ...). It goes to the
/// platform sinks, standard error and the log file as "LEVEL/TAG: message".
void platformLog(const char* level, const char* tag, const char* message);

/// An engine-log line kept back by HoldLogLines.
struct HeldLogLine {
    std::string text;
    bool warning = false;
};

/// While it lives, the engine-log lines (log, logWarning) of the thread that made it are added
/// to `lines` instead of being written; writeHeldLines writes them later. Work done off the
/// game thread so reports when the game thread takes its result, in the order the game would
/// have written the lines had it done the work itself.
class HoldLogLines {
public:
    explicit HoldLogLines(std::vector<HeldLogLine>& lines);
    ~HoldLogLines();
    HoldLogLines(const HoldLogLines&) = delete;
    HoldLogLines& operator=(const HoldLogLines&) = delete;

private:
    std::vector<HeldLogLine>* m_outer;
};

/// Writes lines kept back by HoldLogLines, in their order, as they would have been written.
void writeHeldLines(const std::vector<HeldLogLine>& lines);

/// Where log lines go. Every line is handed to every sink, one call per line, without
/// the trailing newline. By default lines go to standard error.
class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    /// Adds a sink and returns its id for removeSink.
    static int addSink(Sink sink);
    /// What a platform-log sink gets: level, tag and message of each platformLog call.
    using PlatformSink =
        std::function<void(std::string_view level, std::string_view tag, std::string_view message)>;
    /// Adds a sink for the platform log (tests check the native entry's line through it).
    static int addPlatformSink(PlatformSink sink);
    /// Removes a sink of either kind.
    static void removeSink(int id);
    /// Sends lines to this file as well (one line per entry); empty path closes it.
    static bool openFile(const std::string& path);
    /// Turns the standard error sink on or off (tests turn it off).
    static void setStderrEnabled(bool enabled);
    /// With `warningsOnly`, standard error shows only warnings and errors (logWarning, and
    /// platform lines of level W, E or F); the file and the sinks still get every line. A
    /// desktop runner keeps its terminal for what a person must see.
    static void setStderrWarningsOnly(bool warningsOnly);
    /// Hands one finished line to the sinks.
    static void write(std::string_view line);
};

}  // namespace eng
