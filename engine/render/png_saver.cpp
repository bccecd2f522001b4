#include "engine/render/png_saver.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/platform/threads.h"
#include "engine/render/png_encoder.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

// One save, from the pixels read back to the file on the disk.
struct Job {
    std::string path;
    PngSaver::ReadBack readBack;
    ReadBackPixels pixels;
    std::shared_ptr<SaveProgress> progress = std::make_shared<SaveProgress>();
    std::unique_ptr<RgbaPngWriter> writer;
    /// What it logged, written when the game thread settles it.
    std::vector<HeldLogLine> lines;
    bool saved = false;

    /// Encodes up to `rows` more rows; a call that finds every row encoded writes the file.
    /// True once the save is over, written or failed.
    bool work(int rows) {
        const HoldLogLines hold(lines);
        const int height = pixels.height;
        const std::size_t rowBytes = std::size_t(pixels.width) * 4;
        // The fastest compression, as every saved photo has had: the same bytes as ever.
        if (!writer)
            writer = std::make_unique<RgbaPngWriter>(pixels.width, height, PngRowFilter::None, 1);
        const bool encoding = writer->rowsAdded() < height;
        for (; rows > 0 && writer->rowsAdded() < height; --rows) {
            const int y = writer->rowsAdded();
            unsigned char* row = pixels.bytes.data() +
                                 std::size_t(pixels.rowsBottomUp ? height - 1 - y : y) * rowBytes;
            if (pixels.premultiplied) unpremultiplyRow(row, pixels.width);
            if (!writer->addRow(row)) return over(false);
        }
        if (encoding) return false;
        const std::vector<unsigned char> png = writer->finish();
        if (png.empty()) return over(false);
        saved = writeFileAtomically(path, png.data(), png.size());
        return over(true);
    }

private:
    bool over(bool encoded) {
        if (!encoded) {
            reportSaveFailure(path, "encoding the PNG", "compressing the pixels failed");
        }
        pixels.bytes = {};
        writer.reset();
        return true;
    }
};

using JobPointer = std::shared_ptr<Job>;

}  // namespace

struct PngSaver::Impl {
    /// Asked for in the frame that ends, to be read back as the next starts (game thread).
    std::deque<JobPointer> toRead;
    mutable std::mutex mutex;
    std::condition_variable workToDo;
    std::condition_variable jobDone;
    /// Asked for and not over yet, the oldest first (the thread's one at the front).
    std::deque<JobPointer> queue;
    /// Over, and not settled yet, in the order they were asked for.
    std::deque<JobPointer> over;
    /// Saves not settled: the frames ask it without taking the lock.
    std::atomic<std::size_t> unsettled{0};
    std::thread thread;
    bool wantThread = false;
    bool stopping = false;

    bool hasThread() const { return thread.joinable(); }

    void work() {
        std::unique_lock lock(mutex);
        while (true) {
            workToDo.wait(lock, [this] { return stopping || !queue.empty(); });
            // Every save asked for is over before the thread ends.
            if (queue.empty()) return;
            const JobPointer job = queue.front();
            lock.unlock();
            while (!job->work(INT_MAX)) {
            }
            lock.lock();
            queue.pop_front();
            over.push_back(job);
            jobDone.notify_all();
        }
    }

    void stopThread() {
        if (!hasThread()) return;
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        workToDo.notify_all();
        thread.join();
        stopping = false;
    }

    void startThread() {
#if MIRAVELLE_THREADS
        if (hasThread() || !wantThread) return;
        try {
            thread = std::thread([this] { work(); });
        } catch (const std::system_error&) {
            wantThread = false;  // saved in slices between frames instead
        }
#endif
    }
};

int PngSaver::defaultThreads() {
    return MIRAVELLE_THREADS ? 1 : 0;
}

std::shared_ptr<const SaveProgress> PngSaver::failed() {
    auto progress = std::make_shared<SaveProgress>();
    progress->m_done = true;
    return progress;
}

PngSaver::PngSaver(int threads) : m_impl(std::make_unique<Impl>()) {
    setThreads(threads);
}

PngSaver::~PngSaver() {
    finish();
    m_impl->stopThread();
}

void PngSaver::setThreads(int threads) {
    m_impl->wantThread = MIRAVELLE_THREADS && threads > 0;
    // A thread that goes finishes the saves it was given first.
    if (!m_impl->wantThread) m_impl->stopThread();
}

int PngSaver::threads() const {
    return m_impl->wantThread ? 1 : 0;
}

std::shared_ptr<const SaveProgress> PngSaver::save(ReadBack readBack, std::string path) {
    auto job = std::make_shared<Job>();
    job->path = std::move(path);
    job->readBack = std::move(readBack);
    std::shared_ptr<const SaveProgress> progress = job->progress;
    m_impl->toRead.push_back(std::move(job));
    ++m_impl->unsettled;
    return progress;
}

void PngSaver::settle() {
    Impl& impl = *m_impl;
    if (impl.unsettled.load() == 0) return;
    std::deque<JobPointer> over;
    {
        std::lock_guard lock(impl.mutex);
        over.swap(impl.over);
    }
    for (const JobPointer& job : over) {
        writeHeldLines(job->lines);
        job->progress->m_saved = job->saved;
        job->progress->m_done = true;
        --impl.unsettled;
    }
    readBackWaiting();
}

void PngSaver::readBackWaiting() {
    Impl& impl = *m_impl;
    for (; !impl.toRead.empty(); impl.toRead.pop_front()) {
        const JobPointer job = impl.toRead.front();
        PngSaver::ReadBackStep step = job->readBack();
        // The saves after it wait their turn, so they end in the order they were asked for.
        if (step.later) return;
        job->readBack = nullptr;
        std::optional<ReadBackPixels>& pixels = step.pixels;
        const bool whole =
            pixels && pixels->width > 0 && pixels->height > 0 &&
            pixels->bytes.size() == std::size_t(pixels->width) * std::size_t(pixels->height) * 4;
        if (!whole) {
            // A read-back that failed has said why.
            if (pixels) {
                logWarning("cannot save %s: the pixels read back are not a %dx%d picture",
                           job->path.c_str(), pixels->width, pixels->height);
            }
            job->progress->m_done = true;
            --impl.unsettled;
            continue;
        }
        job->pixels = std::move(*pixels);
        impl.startThread();
        {
            std::lock_guard lock(impl.mutex);
            impl.queue.push_back(job);
        }
        impl.workToDo.notify_one();
    }
}

void PngSaver::pump() {
    Impl& impl = *m_impl;
    if (impl.hasThread() || impl.unsettled.load() == 0) return;
    std::lock_guard lock(impl.mutex);
    if (impl.queue.empty()) return;
    const JobPointer job = impl.queue.front();
    if (!job->work(kRowsPerSlice)) return;
    impl.queue.pop_front();
    impl.over.push_back(job);
}

void PngSaver::finish() {
    Impl& impl = *m_impl;
    if (impl.unsettled.load() == 0) return;
    while (!impl.toRead.empty()) readBackWaiting();
    {
        std::unique_lock lock(impl.mutex);
        if (impl.hasThread()) {
            impl.jobDone.wait(lock, [&impl] { return impl.queue.empty(); });
        } else {
            for (; !impl.queue.empty(); impl.queue.pop_front()) {
                while (!impl.queue.front()->work(INT_MAX)) {
                }
                impl.over.push_back(impl.queue.front());
            }
        }
    }
    settle();
}

std::size_t PngSaver::pending() const {
    return m_impl->unsettled.load();
}

}  // namespace eng
