#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

/// Pixels read back from a render target on their way to a PNG file: RGBA32 rows of
/// width × 4 bytes, one after another, in the order the target holds them.
struct ReadBackPixels {
    std::vector<unsigned char> bytes;
    int width = 0;
    int height = 0;
    /// A canvas's rows run bottom-up; a file's run top-down.
    bool rowsBottomUp = false;
    /// A canvas holds premultiplied colour; a file holds straight alpha.
    bool premultiplied = false;
};

/// How far a save handed to a PngSaver has come. It changes only on the game thread, when a
/// frame starts (PngSaver::settle), so a screen may ask it in any handler or timer.
class SaveProgress {
public:
    /// The file is whole on the disk, or the save failed and its log line is written.
    bool done() const { return m_done; }
    /// Done, and the file was written.
    bool saved() const { return m_saved; }

private:
    friend class PngSaver;
    bool m_done = false;
    bool m_saved = false;
};

/// Encodes pictures read back from the device as PNG files and saves them whole, through a
/// temporary file and a rename (writeFileAtomically), off the game thread: on a thread of its
/// own where the build has threads, else a slice at a time on the game thread between frames
/// (pump). The game thread only reads the picture back, as the frame after the one that asked
/// starts, and never waits for the rest in a frame. Saves run in the order they were asked
/// for, so the file the last one writes is the one that stays. What a save logs reaches the
/// log when the game thread learns it is done, just before anything waiting on it goes on,
/// so the log reads as if the game had saved at that moment itself.
///
/// The PNG's bytes are those Canvas::saveToFile writes for the same pixels.
class PngSaver {
public:
    /// One where the build has threads; none (slices) in a browser build without them.
    static int defaultThreads();
    /// The rows a slice encodes without threads: a sixteenth of the photo, about a
    /// millisecond here and a few on a phone's core; a slice of its own then writes the file.
    static constexpr int kRowsPerSlice = 64;
    /// A save that is done and failed, for a caller that found nothing to save (its reason
    /// logged already).
    static std::shared_ptr<const SaveProgress> failed();

    explicit PngSaver(int threads = defaultThreads());
    /// Finishes every save asked for, so an application that ends mid-save keeps the picture
    /// it took: each file is whole, or its save failed and says so.
    ~PngSaver();
    PngSaver(const PngSaver&) = delete;
    PngSaver& operator=(const PngSaver&) = delete;

    /// Saves on a thread from now on (1), or in slices between frames (0). The thread starts
    /// with the first save that needs it; a build without threads keeps to slices.
    void setThreads(int threads);
    int threads() const;

    /// What a read-back gives: the pixels; none (it failed, and logged why); or, `later`, a
    /// wish to be asked again as the next frame starts (the picture is still being drawn).
    struct ReadBackStep {
        bool later = false;
        std::optional<ReadBackPixels> pixels;
    };
    /// Reads a picture back from the device, on the game thread.
    using ReadBack = std::function<ReadBackStep()>;
    /// Saves as a PNG with alpha at `path` the picture `readBack` gives, asked as the next
    /// frame starts (the device has the rest of this frame to finish drawing it) and as each
    /// frame after it starts until it gives one, after the saves asked for before it.
    std::shared_ptr<const SaveProgress> save(ReadBack readBack, std::string path);
    /// On the game thread, as a frame starts: marks the saves that have finished done, in the
    /// order they were asked for, writing what each logged; then reads back the pictures
    /// asked for since and hands them on (a picture that cannot be read is done, failed).
    void settle();
    /// Without a thread, the next slice of the oldest save: kRowsPerSlice rows encoded, or its
    /// file written once every row is; with one it does nothing.
    void pump();
    /// Reads back what waits, waits for every save asked for (doing the slices now without a
    /// thread), then settles: for what runs between frames only (a replay's clock, a test, the
    /// end of the game).
    void finish();
    /// Saves asked for and not settled yet.
    std::size_t pending() const;

private:
    /// Asks the read-backs waiting, in turn, until one wants a later frame, and hands on what
    /// they give.
    void readBackWaiting();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace eng
