#include "engine/render/png_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/platform/files.h"
#include "engine/platform/log.h"

namespace eng {
namespace {

// An SDL stream that appends what is written to a byte vector, so the encoder's output is
// whole before anything touches the disk.
struct MemoryOutput {
    std::vector<unsigned char> bytes;
    std::size_t position = 0;
};

MemoryOutput& outputOf(SDL_RWops* stream) {
    return *static_cast<MemoryOutput*>(stream->hidden.unknown.data1);
}

Sint64 outputSize(SDL_RWops* stream) {
    return Sint64(outputOf(stream).bytes.size());
}

Sint64 outputSeek(SDL_RWops* stream, Sint64 offset, int whence) {
    MemoryOutput& out = outputOf(stream);
    const Sint64 base = whence == RW_SEEK_SET   ? 0
                        : whence == RW_SEEK_CUR ? Sint64(out.position)
                                                : Sint64(out.bytes.size());
    if (base + offset < 0) return SDL_SetError("seek before the start of a PNG");
    out.position = std::size_t(base + offset);
    return Sint64(out.position);
}

size_t outputRead(SDL_RWops*, void*, size_t, size_t) {
    SDL_SetError("a PNG being written cannot be read");
    return 0;
}

size_t outputWrite(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    MemoryOutput& out = outputOf(stream);
    const std::size_t length = size * count;
    if (out.position + length > out.bytes.size()) out.bytes.resize(out.position + length);
    if (length > 0) std::memcpy(out.bytes.data() + out.position, data, length);
    out.position += length;
    return count;
}

int outputClose(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

}  // namespace

std::optional<std::vector<unsigned char>> encodePng(SDL_Surface* surface) {
    if (!surface) {
        SDL_SetError("no picture to encode");
        return std::nullopt;
    }
    MemoryOutput out;
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) return std::nullopt;
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->size = outputSize;
    stream->seek = outputSeek;
    stream->read = outputRead;
    stream->write = outputWrite;
    stream->close = outputClose;
    stream->hidden.unknown.data1 = &out;
    if (IMG_SavePNG_RW(surface, stream, 1) != 0 || out.bytes.empty()) return std::nullopt;
    return std::move(out.bytes);
}

bool savePng(SDL_Surface* surface, const std::string& path) {
    const auto png = encodePng(surface);
    if (!png) {
        logWarning("cannot save %s: encoding the PNG failed: %s", path.c_str(), SDL_GetError());
        return false;
    }
    return writeFileAtomically(path, png->data(), png->size());
}

}  // namespace eng
