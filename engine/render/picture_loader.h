#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/render/picture_facts.h"

struct SDL_Surface;

namespace eng {

/// A picture decoded from its file, ready to become a texture. Owns its pixels.
struct DecodedPicture {
    DecodedPicture() = default;
    ~DecodedPicture();
    DecodedPicture(DecodedPicture&& other) noexcept;
    DecodedPicture& operator=(DecodedPicture&& other) noexcept;
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;

    /// Hands the pixels over to the caller, who frees them.
    SDL_Surface* releasePixels();
    /// The bytes its pixels take.
    std::size_t pixelBytes() const;

    /// RGBA32; one pixel for a picture of one colour. Null when the file is missing or broken.
    SDL_Surface* pixels = nullptr;
    /// The size it shows at, in pixels: its file's.
    int width = 0;
    int height = 0;
    PictureFacts facts;
    /// Why there are no pixels, for the log line.
    std::string error;
    /// Not decoded ahead: its pixels would not fit the room for pictures decoded ahead
    /// (PictureLoader::setRoom), so it is decoded when it is wanted.
    bool didNotFit = false;
};

/// Reads and decodes a picture file on the calling thread, any thread: its size is checked
/// from its header first, its pixels are measured (PictureFacts) and a picture of one colour
/// is held as one pixel.
DecodedPicture decodePictureFile(const std::string& path);
/// Decodes a picture file's bytes as decodePictureFile does once it has read them, on any
/// thread (a browser's worker among them); not counted in pictureFileDecodes.
DecodedPicture decodePictureBytes(std::span<const unsigned char> file);
/// How many picture files have been read and decoded, successfully or not, on any thread.
std::uint64_t pictureFileDecodes();
/// The bytes of pixels the picture in `file` (its bytes) takes once decoded, from its header
/// alone: four a pixel, and four for a picture stored as one colour; 0 when it is no picture.
std::size_t decodedPictureBytes(std::span<const unsigned char> file);

/// Decodes pictures somewhere other than the game thread, for a build without threads of its
/// own (a browser's worker): a PictureLoader hands it a file's bytes and hears the picture
/// back later, on the game thread, through its owner (PictureLoader::decodedElsewhere), or
/// hears that it is gone (PictureLoader::decoderElsewhereLost). It decodes the bytes exactly
/// as decodePictureBytes does, within the side limit it is given.
class PictureDecoderElsewhere {
public:
    virtual ~PictureDecoderElsewhere() = default;
    /// Starts decoding `file`, the bytes of a picture file, into a picture of at most
    /// `sideLimit` pixels a side; its answer carries `ticket`. False when it cannot take it
    /// (the loader decodes it itself).
    virtual bool start(std::uint64_t ticket, std::span<const unsigned char> file,
                       int sideLimit) = 0;
    /// How many pictures it works on at once: the loader hands it no more than that.
    virtual int capacity() const = 0;
};

/// Decodes picture files ahead of the frames that show them: on threads of its own where the
/// build has threads; else by a decoder elsewhere when it has one (setDecoderElsewhere); else
/// a slice at a time on the game thread between frames (pump()).
/// Pictures are known by asset name; each is decoded once until it is taken. What it holds,
/// being decoded or decoded and not taken, stays within its room (setRoom): a picture that
/// would not fit is not decoded, and comes out with didNotFit for the game to decode when it
/// wants it.
class PictureLoader {
public:
    /// The decoding threads a loader uses by default: none in a build without threads.
    static int defaultThreads();

    explicit PictureLoader(int threads = defaultThreads());
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    /// The threads it decodes on; 0 when it decodes in slices on the game thread.
    int threads() const;
    /// Decodes on `threads` threads from now on (at most what the build allows; 0: in slices
    /// on the game thread). What is queued stays queued; what is being decoded is finished.
    void setThreads(int threads);
    /// Queues `name` (the file `path`) unless it is queued, being decoded or decoded already;
    /// `urgent` puts it at the front of the queue, queued before or not. `mark` says who asked
    /// (dropAskedBefore); asking again keeps the latest.
    void request(std::string_view name, const std::string& path, bool urgent = false,
                 std::uint64_t mark = 0);
    /// The bytes of pixels it may hold from now on, being decoded or decoded and not taken
    /// (SIZE_MAX, the default: no limit). A picture whose header says it would not fit is
    /// not decoded (see DecodedPicture::didNotFit); what is decoded already stays. Taking a
    /// finished picture (takeFinished, takeNext) takes its bytes off the room as well, as the
    /// taker holds them from then on, until it sets the room again.
    void setRoom(std::size_t bytes);
    /// The bytes of pixels it holds now, being decoded or decoded and not taken.
    std::size_t heldBytes() const;
    /// Drops what was last asked for with a mark below `mark`, queued or decoded and not
    /// taken; what is being decoded is dropped as it ends.
    void dropAskedBefore(std::uint64_t mark);
    /// Whether `name` was asked for and not taken yet (queued, being decoded or decoded).
    bool has(std::string_view name) const;
    /// Whether `name` was asked for and is not decoded yet (queued, or being decoded here or
    /// elsewhere).
    bool isDecoding(std::string_view name) const;
    /// Whether a decoder elsewhere decodes what is asked for (setDecoderElsewhere).
    bool decodesElsewhere() const;
    /// The picture `name`, taken out of the loader: at once when it is decoded, after waiting
    /// for that one alone while it is being decoded, and decoded now on the calling thread
    /// when it is only queued or was never asked for (then from `path`).
    DecodedPicture take(std::string_view name, const std::string& path);
    /// Takes a picture that has finished decoding, the one asked for first (urgent ones
    /// before all others); `order` says where it stood. False when none has finished. One
    /// that did not fit its room comes out too, without pixels and with didNotFit. `mark`,
    /// if given, gets the mark it was last asked for with.
    bool takeFinished(std::string& name, DecodedPicture& out, std::int64_t& order,
                      std::uint64_t* mark = nullptr);
    /// Takes the next picture, waiting for it: a finished one, else the first to finish of
    /// those being decoded, else the next queued, decoded now. False when there is none.
    bool takeNext(std::string& name, DecodedPicture& out, std::int64_t& order,
                  std::uint64_t* mark = nullptr);
    /// Without threads, hands queued pictures to the decoder elsewhere as far as it takes them,
    /// or without one decodes queued pictures until `bytes` of pixels are decoded (at least
    /// one); with threads it does nothing, they decode as they can.
    void pump(std::size_t bytes);
    /// Decodes by `decoder` from now on, where the loader has no threads (null: in slices
    /// again; what it was decoding is queued again). The decoder must outlive its use here.
    void setDecoderElsewhere(PictureDecoderElsewhere* decoder);
    /// The decoder elsewhere's answer for `ticket`: the picture, to be taken as a finished one
    /// (nothing when it was dropped or taken meanwhile).
    void decodedElsewhere(std::uint64_t ticket, DecodedPicture&& picture);
    /// The decoder elsewhere can answer no more (a worker that failed): what it was decoding is
    /// queued again, first, and the loader decodes in slices from now on.
    void decoderElsewhereLost();
    /// Pictures handed to the decoder elsewhere and not answered yet.
    int decodingElsewhere() const;
    /// Drops everything queued or decoded; what is being decoded is dropped as it ends.
    void clear();
    /// Pictures queued, being decoded, or decoded and not taken yet.
    std::size_t pending() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace eng
