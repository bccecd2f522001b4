#include "engine/render/picture_loader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/platform/files.h"
#include "engine/platform/threads.h"
#include "engine/render/picture_decoder.h"

namespace eng {

// --- decoding ---------------------------------------------------------------------------

DecodedPicture::~DecodedPicture() {
    if (pixels) SDL_FreeSurface(pixels);
}

DecodedPicture::DecodedPicture(DecodedPicture&& other) noexcept {
    *this = std::move(other);
}

DecodedPicture& DecodedPicture::operator=(DecodedPicture&& other) noexcept {
    if (this == &other) return *this;
    if (pixels) SDL_FreeSurface(pixels);
    pixels = std::exchange(other.pixels, nullptr);
    width = other.width;
    height = other.height;
    facts = other.facts;
    error = std::move(other.error);
    didNotFit = other.didNotFit;
    return *this;
}

SDL_Surface* DecodedPicture::releasePixels() {
    return std::exchange(pixels, nullptr);
}

std::size_t DecodedPicture::pixelBytes() const {
    return pixels ? std::size_t(pixels->w) * std::size_t(pixels->h) * 4 : 0;
}

namespace {

std::atomic<std::uint64_t> g_fileDecodes{0};

SDL_Surface* onePixel(Color4B colour) {
    SDL_Surface* pixel = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (pixel) {
        auto* p = static_cast<unsigned char*>(pixel->pixels);
        p[0] = colour.r, p[1] = colour.g, p[2] = colour.b, p[3] = colour.a;
    }
    return pixel;
}

}  // namespace

std::uint64_t pictureFileDecodes() {
    return g_fileDecodes.load();
}

std::size_t decodedPictureBytes(std::span<const unsigned char> file) {
    if (oneColourPalette(file)) return 4;
    const auto header = readPictureHeader(file);
    if (!header || header->width <= 0 || header->height <= 0) return 0;
    return std::size_t(header->width) * std::size_t(header->height) * 4;
}

namespace {

/// Decodes the bytes read from `path` (for the log line); counted as one decode.
DecodedPicture decodeContents(const std::string& path, const FileContents& file) {
    ++g_fileDecodes;
    // A folder or an unreadable file is the same as a missing one.
    if (!file.read()) {
        DecodedPicture decoded;
        decoded.error = path + ": " + file.reason;
        return decoded;
    }
    return decodePictureBytes(file.bytes);
}

FileContents readPictureFile(const std::string& path) {
    return readFileContents(path, kMaxPictureFileBytes);
}

}  // namespace

DecodedPicture decodePictureFile(const std::string& path) {
    // Read in one go, then decoded.
    return decodeContents(path, readPictureFile(path));
}

DecodedPicture decodePictureBytes(std::span<const unsigned char> file) {
    DecodedPicture decoded;
    // A picture stored as one colour costs one pixel, and nothing to decode.
    if (const auto colour = oneColourPalette(file)) {
        const auto header = checkPicture(file);
        SDL_Surface* pixel = header ? onePixel(*colour) : nullptr;
        if (!pixel) {
            decoded.error = SDL_GetError();
            return decoded;
        }
        decoded.pixels = pixel;
        decoded.width = int(header->width);
        decoded.height = int(header->height);
        decoded.facts = measurePicture(pixel);
        const Rect whole{0, 0, float(decoded.width), float(decoded.height)};
        decoded.facts.drawn = colour->a > 0 ? whole : Rect{};
        if (decoded.facts.opaque) decoded.facts.opaqueInterior = whole;
        return decoded;
    }
    SDL_Surface* surface = decodePicture(file);
    if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        surface = converted;
    }
    if (!surface) {
        decoded.error = SDL_GetError();
        return decoded;
    }
    decoded.width = surface->w;
    decoded.height = surface->h;
    decoded.facts = measurePicture(surface);
    // One colour looks the same from one pixel, stretched, and costs next to nothing.
    if (decoded.facts.oneColour) {
        if (SDL_Surface* pixel = onePixel(decoded.facts.colour)) {
            SDL_FreeSurface(surface);
            surface = pixel;
        }
    }
    decoded.pixels = surface;
    return decoded;
}

// --- the loader -------------------------------------------------------------------------

struct PictureLoader::Impl {
    struct Job {
        std::string name;
        std::string path;
        /// Where it stands among the others: urgent ones below zero, the latest lowest.
        std::int64_t order = 0;
        enum class State { Queued, Decoding, Done } state = State::Queued;
        /// Cleared away (clear()) while it was being decoded: its result goes nowhere.
        bool dropped = false;
        /// Who asked for it last (dropAskedBefore).
        std::uint64_t mark = 0;
        /// The bytes of pixels it holds against the room while decoding or decoded.
        std::size_t heldBytes = 0;
        /// Being decoded by the decoder elsewhere, whose answer carries `ticket`.
        bool elsewhere = false;
        std::uint64_t ticket = 0;
        DecodedPicture result;
    };
    using JobPointer = std::shared_ptr<Job>;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };

    mutable std::mutex mutex;
    std::condition_variable workToDo;
    std::condition_variable jobDone;
    /// Waiting to be decoded, the next first.
    std::deque<JobPointer> queue;
    /// Decoded and not taken yet, in the order they finished.
    std::deque<JobPointer> finished;
    /// Every job not taken yet, by name.
    std::unordered_map<std::string, JobPointer, NameHash, std::equal_to<>> jobs;
    std::vector<std::thread> threads;
    bool stopping = false;
    std::int64_t asked = 0;
    std::int64_t askedUrgently = 0;
    /// See setRoom; `held` is what the jobs hold against it.
    std::size_t room = SIZE_MAX;
    std::size_t held = 0;
    /// jobs.size(), kept after each change so that pending() takes no lock: the game thread
    /// asks it every frame.
    std::atomic<std::size_t> jobCount{0};
    /// The decoder elsewhere (setDecoderElsewhere), and what it was handed, by ticket; a job
    /// dropped meanwhile stays here until its answer comes.
    PictureDecoderElsewhere* elsewhere = nullptr;
    std::unordered_map<std::uint64_t, JobPointer> tickets;
    std::uint64_t lastTicket = 0;

    void countJobs() { jobCount.store(jobs.size(), std::memory_order_relaxed); }

    /// The job no longer holds pixels against the room.
    void letGo(Job& job) {
        held -= std::min(held, job.heldBytes);
        job.heldBytes = 0;
    }

    /// A finished job handed to a taker who keeps its pixels against the same room.
    void handOver(Job& job) {
        if (room != SIZE_MAX) room -= std::min(room, job.heldBytes);
        letGo(job);
    }

    /// Whether `bytes` more pixels fit the room beside what the jobs hold.
    bool fits(std::size_t bytes) const { return held <= room && bytes <= room - held; }

    /// The job keeps its decoded picture, holding what its pixels take in place of what its
    /// header foretold.
    void keep(Job& job, DecodedPicture&& picture) {
        held -= std::min(held, job.heldBytes);
        job.heldBytes = picture.pixelBytes();
        held += job.heldBytes;
        job.result = std::move(picture);
    }

    /// The finished job asked for first, taken out of the loader (finished must not be empty).
    JobPointer takeFirstFinished() {
        const auto first = std::min_element(
            finished.begin(), finished.end(),
            [](const JobPointer& a, const JobPointer& b) { return a->order < b->order; });
        const JobPointer job = *first;
        finished.erase(first);
        jobs.erase(job->name);
        countJobs();
        handOver(*job);
        return job;
    }

    /// Decodes a job taken off the queue, if its pixels fit the room: its header is read
    /// first, and one that would not fit ends without pixels, marked didNotFit.
    void decode(std::unique_lock<std::mutex>& lock, const JobPointer& job) {
        job->state = Job::State::Decoding;
        lock.unlock();
        const FileContents file = readPictureFile(job->path);
        const std::size_t bytes = file.read() ? decodedPictureBytes(file.bytes) : 0;
        lock.lock();
        decodeRead(lock, job, file, bytes);
    }

    /// The rest of decode, once the file is read and its header says it takes `bytes`.
    void decodeRead(std::unique_lock<std::mutex>& lock, const JobPointer& job,
                    const FileContents& file, std::size_t bytes) {
        const bool fit = fits(bytes);
        if (fit && !job->dropped) {
            held += bytes;
            job->heldBytes = bytes;
            lock.unlock();
            DecodedPicture result = decodeContents(job->path, file);
            lock.lock();
            keep(*job, std::move(result));
        } else if (!fit) {
            job->result.didNotFit = true;
        }
        finish(*job);
        if (!job->dropped) finished.push_back(job);
    }

    /// A job is done: one dropped meanwhile lets go of what it held.
    void finish(Job& job) {
        job.state = Job::State::Done;
        if (job.dropped) letGo(job);
        jobDone.notify_all();
    }

    /// Hands queued jobs to the decoder elsewhere while it takes more: each file is read here
    /// and checked against the room first; one that does not fit, cannot be read or is not
    /// taken is done here, as in a slice.
    void handOut(std::unique_lock<std::mutex>& lock) {
        while (elsewhere && !queue.empty() && int(tickets.size()) < elsewhere->capacity()) {
            const JobPointer job = queue.front();
            queue.pop_front();
            job->state = Job::State::Decoding;
            lock.unlock();
            const FileContents file = readPictureFile(job->path);
            const std::size_t bytes = file.read() ? decodedPictureBytes(file.bytes) : 0;
            lock.lock();
            if (!fits(bytes) || job->dropped || !file.read() || !elsewhere) {
                decodeRead(lock, job, file, bytes);
                continue;
            }
            held += bytes;
            job->heldBytes = bytes;
            job->elsewhere = true;
            job->ticket = ++lastTicket;
            tickets.emplace(job->ticket, job);
            PictureDecoderElsewhere* decoder = elsewhere;
            lock.unlock();
            const bool started = decoder->start(job->ticket, file.bytes, maxPictureSide());
            lock.lock();
            if (!started && tickets.erase(job->ticket) > 0) {
                job->elsewhere = false;
                letGo(*job);
                decodeRead(lock, job, file, bytes);
            }
        }
    }

    /// Takes a job back from the decoder elsewhere, whose answer will find no ticket: it lets
    /// go of what it held there.
    void takeBack(Job& job) {
        tickets.erase(job.ticket);
        job.elsewhere = false;
        letGo(job);
    }

    /// The decoder elsewhere's jobs go back to the front of the queue, in the order they were
    /// asked for; those dropped meanwhile end.
    void requeueElsewhere() {
        std::vector<JobPointer> back;
        for (auto& [ticket, job] : tickets) back.push_back(job);
        std::sort(back.begin(), back.end(),
                  [](const JobPointer& a, const JobPointer& b) { return a->order > b->order; });
        for (const JobPointer& job : back) {
            takeBack(*job);
            if (job->dropped) {
                finish(*job);
            } else {
                job->state = Job::State::Queued;
                queue.push_front(job);
            }
        }
    }

    void work() {
        std::unique_lock lock(mutex);
        while (true) {
            workToDo.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping) {
                // SDL keeps a thread's error text in memory of that thread's own, which only
                // its own threads give back by themselves.
                SDL_TLSCleanup();
                return;
            }
            JobPointer job = queue.front();
            queue.pop_front();
            decode(lock, job);
        }
    }
};

int PictureLoader::defaultThreads() {
    if (!MIRAVELLE_THREADS) return 0;
    // Two keep a screen's pictures well ahead of it and leave the other cores to the game and
    // to the device's own threads.
    return std::thread::hardware_concurrency() >= 4 ? 2 : 1;
}

PictureLoader::PictureLoader(int threads) : m_impl(std::make_unique<Impl>()) {
    // The decoders start up once, here, rather than racing to on the threads.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    setThreads(threads);
}

PictureLoader::~PictureLoader() {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->queue.clear();
    }
    setThreads(0);
}

void PictureLoader::setThreads(int threads) {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    m_impl->workToDo.notify_all();
    for (std::thread& thread : m_impl->threads) thread.join();
    m_impl->threads.clear();
    m_impl->stopping = false;
#if MIRAVELLE_THREADS
    for (int i = 0; i < threads; ++i) {
        try {
            m_impl->threads.emplace_back([impl = m_impl.get()] { impl->work(); });
        } catch (const std::system_error&) {
            break;  // decoded between frames on the threads it has, or none
        }
    }
#else
    (void)threads;
#endif
}

int PictureLoader::threads() const {
    return int(m_impl->threads.size());
}

void PictureLoader::request(std::string_view name, const std::string& path, bool urgent,
                            std::uint64_t mark) {
    {
        std::lock_guard lock(m_impl->mutex);
        auto& queue = m_impl->queue;
        if (const auto found = m_impl->jobs.find(name); found != m_impl->jobs.end()) {
            const Impl::JobPointer job = found->second;
            job->mark = std::max(job->mark, mark);
            if (urgent) {
                job->order = -(++m_impl->askedUrgently);
                if (job->state == Impl::Job::State::Queued) {
                    queue.erase(std::find(queue.begin(), queue.end(), job));
                    queue.push_front(job);
                }
            }
            return;
        }
        auto job = std::make_shared<Impl::Job>();
        job->name = std::string(name);
        job->path = path;
        job->mark = mark;
        job->order = urgent ? -(++m_impl->askedUrgently) : ++m_impl->asked;
        m_impl->jobs.emplace(job->name, job);
        m_impl->countJobs();
        if (urgent) {
            queue.push_front(std::move(job));
        } else {
            queue.push_back(std::move(job));
        }
    }
    m_impl->workToDo.notify_one();
}

bool PictureLoader::has(std::string_view name) const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->jobs.contains(name);
}

bool PictureLoader::isDecoding(std::string_view name) const {
    std::lock_guard lock(m_impl->mutex);
    const auto found = m_impl->jobs.find(name);
    return found != m_impl->jobs.end() && found->second->state != Impl::Job::State::Done;
}

bool PictureLoader::decodesElsewhere() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->elsewhere != nullptr;
}

DecodedPicture PictureLoader::take(std::string_view name, const std::string& path) {
    std::unique_lock lock(m_impl->mutex);
    const auto found = m_impl->jobs.find(name);
    if (found == m_impl->jobs.end()) {
        lock.unlock();
        return decodePictureFile(path);
    }
    const Impl::JobPointer job = found->second;
    m_impl->jobs.erase(found);
    m_impl->countJobs();
    if (job->state == Impl::Job::State::Queued) {
        // Wanted now: decoded here, ahead of everything queued before it.
        auto& queue = m_impl->queue;
        queue.erase(std::find(queue.begin(), queue.end(), job));
        lock.unlock();
        return decodePictureFile(job->path);
    }
    if (job->elsewhere) {
        // Its answer cannot be waited for here: it is decoded now, and the answer goes nowhere.
        m_impl->takeBack(*job);
        lock.unlock();
        return decodePictureFile(job->path);
    }
    m_impl->jobDone.wait(lock, [&job] { return job->state == Impl::Job::State::Done; });
    auto& finished = m_impl->finished;
    finished.erase(std::find(finished.begin(), finished.end(), job));
    m_impl->letGo(*job);
    if (job->result.didNotFit) {
        // Left out ahead for want of room, and wanted now.
        lock.unlock();
        return decodePictureFile(job->path);
    }
    return std::move(job->result);
}

bool PictureLoader::takeFinished(std::string& name, DecodedPicture& out, std::int64_t& order,
                                 std::uint64_t* mark) {
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->finished.empty()) return false;
    const Impl::JobPointer job = m_impl->takeFirstFinished();
    name = job->name;
    order = job->order;
    if (mark) *mark = job->mark;
    out = std::move(job->result);
    return true;
}

bool PictureLoader::takeNext(std::string& name, DecodedPicture& out, std::int64_t& order,
                             std::uint64_t* mark) {
    std::unique_lock lock(m_impl->mutex);
    while (m_impl->finished.empty()) {
        if (!m_impl->queue.empty()) {
            const Impl::JobPointer job = m_impl->queue.front();
            m_impl->queue.pop_front();
            m_impl->decode(lock, job);
            continue;
        }
        if (m_impl->jobs.empty()) return false;
        // One being decoded elsewhere is not waited for: the first asked for is decoded here.
        Impl::JobPointer away;
        for (const auto& [ticket, job] : m_impl->tickets) {
            if (!job->dropped && (!away || job->order < away->order)) away = job;
        }
        if (away) {
            const Impl::JobPointer job = away;
            m_impl->takeBack(*job);
            m_impl->decode(lock, job);
            continue;
        }
        m_impl->jobDone.wait(lock);  // one a thread is decoding
    }
    const Impl::JobPointer job = m_impl->takeFirstFinished();
    name = job->name;
    order = job->order;
    if (mark) *mark = job->mark;
    out = std::move(job->result);
    return true;
}

void PictureLoader::pump(std::size_t bytes) {
    if (!m_impl->threads.empty()) return;
    std::unique_lock lock(m_impl->mutex);
    if (m_impl->elsewhere) {
        m_impl->handOut(lock);
        return;
    }
    std::size_t decoded = 0;
    while (!m_impl->queue.empty() && (decoded == 0 || decoded < bytes)) {
        const Impl::JobPointer job = m_impl->queue.front();
        m_impl->queue.pop_front();
        m_impl->decode(lock, job);
        // What decoding cost: the whole picture, even one held as a single pixel.
        decoded += std::max<std::size_t>(
            std::size_t(job->result.width) * std::size_t(job->result.height) * 4, 1);
    }
}

void PictureLoader::setDecoderElsewhere(PictureDecoderElsewhere* decoder) {
    std::lock_guard lock(m_impl->mutex);
    if (decoder == m_impl->elsewhere) return;
    m_impl->requeueElsewhere();
    m_impl->elsewhere = decoder;
}

void PictureLoader::decodedElsewhere(std::uint64_t ticket, DecodedPicture&& picture) {
    std::lock_guard lock(m_impl->mutex);
    ++g_fileDecodes;
    const auto found = m_impl->tickets.find(ticket);
    if (found == m_impl->tickets.end()) return;  // taken back meanwhile
    const Impl::JobPointer job = found->second;
    m_impl->tickets.erase(found);
    job->elsewhere = false;
    if (!job->dropped) {
        m_impl->keep(*job, std::move(picture));
        m_impl->finished.push_back(job);
    }
    m_impl->finish(*job);
}

void PictureLoader::decoderElsewhereLost() {
    setDecoderElsewhere(nullptr);
}

int PictureLoader::decodingElsewhere() const {
    std::lock_guard lock(m_impl->mutex);
    return int(m_impl->tickets.size());
}

void PictureLoader::clear() {
    std::lock_guard lock(m_impl->mutex);
    for (auto& [name, job] : m_impl->jobs) {
        job->dropped = true;
        // What is being decoded lets go as it ends.
        if (job->state == Impl::Job::State::Done) m_impl->letGo(*job);
    }
    m_impl->jobs.clear();
    m_impl->countJobs();
    m_impl->queue.clear();
    m_impl->finished.clear();
}

void PictureLoader::dropAskedBefore(std::uint64_t mark) {
    std::lock_guard lock(m_impl->mutex);
    auto& impl = *m_impl;
    const auto stale = [mark](const Impl::JobPointer& job) { return job->mark < mark; };
    std::erase_if(impl.queue, stale);
    std::erase_if(impl.finished, stale);
    std::erase_if(impl.jobs, [&](const auto& entry) {
        Impl::Job& job = *entry.second;
        if (job.mark >= mark) return false;
        job.dropped = true;
        if (job.state == Impl::Job::State::Done) impl.letGo(job);
        return true;
    });
    impl.countJobs();
}

void PictureLoader::setRoom(std::size_t bytes) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->room = bytes;
}

std::size_t PictureLoader::heldBytes() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->held;
}

std::size_t PictureLoader::pending() const {
    return m_impl->jobCount.load(std::memory_order_relaxed);
}

}  // namespace eng
