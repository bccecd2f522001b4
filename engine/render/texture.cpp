#include "engine/render/texture.h"

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/picture_decoder.h"

namespace eng {

namespace {

// Every live texture, so that GPU copies can be dropped before their renderer is destroyed
// (SDL frees a renderer's textures with it; destroying one afterwards would touch freed
// memory). Never freed: textures may outlive static destruction order.
std::unordered_set<Texture*>& liveTextures() {
    // The set has no lock, so textures must not be made or destroyed on two threads at once.
    static auto* textures = new std::unordered_set<Texture*>();
    return *textures;
}

}  // namespace

// Takes over `surface`: it is either kept or freed after conversion, so the caller must not free
// it. A null surface leaves an empty texture, which is still registered because the destructor
// erases it in any case.
Texture::Texture(SDL_Surface* surface, std::string name) : m_name(std::move(name)) {
    liveTextures().insert(this);
    if (!surface) return;
    if (surface->format->format == SDL_PIXELFORMAT_RGBA32) {
        m_surface = surface;
    } else {
        // The pixel code here walks four bytes a pixel with alpha last, hence the one format. A
        // failed conversion gives null, and the texture then stays empty with zero size.
        m_surface = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
    }
    if (m_surface) {
        m_width = m_surface->w;
        m_height = m_surface->h;
        m_facts = measurePicture(m_surface);
    }
}

Texture::Texture(SDL_Texture* target, int pixelWidth, int pixelHeight, std::string name)
    : Texture(target, nullptr, pixelWidth, pixelHeight, std::move(name)) {}

// Takes over `target`, which the destructor destroys. Without an owner the canvas counts as
// belonging to an unknown renderer, and releaseGpuCopies() drops it whichever renderer is named.
// Negative sizes become 0.
Texture::Texture(SDL_Texture* target, SDL_Renderer* owner, int pixelWidth, int pixelHeight,
                 std::string name)
    : m_gpu(target), m_gpuOwner(target ? owner : nullptr), m_name(std::move(name)) {
    liveTextures().insert(this);
    if (target) {
        m_renderTarget = true;
        m_width = pixelWidth > 0 ? pixelWidth : 0;
        m_height = pixelHeight > 0 ? pixelHeight : 0;
        // A canvas's pixels are not measured: all of it counts as possibly drawn, and no part as
        // opaque until noteOpaqueRegion() says so.
        m_facts.drawn = {0, 0, float(m_width), float(m_height)};
    }
}

Texture::~Texture() {
    liveTextures().erase(this);
    releaseStraightCopy();
    if (m_gpu) SDL_DestroyTexture(m_gpu);
    if (m_surface) SDL_FreeSurface(m_surface);
}

// Keeps one rectangle, the largest reported, and never joins two. On a 100 × 50 canvas, a region
// of 100 × 30 followed by the 100 × 20 below it leaves the first (3000 against 2000), so the
// canvas is not marked opaque although both together fill it.
void Texture::noteOpaqueRegion(const Rect& region) {
    const auto area = [](const Rect& r) { return r.size.width * r.size.height; };
    if (area(region) > area(m_facts.opaqueInterior)) m_facts.opaqueInterior = region;
    m_facts.opaque = m_facts.opaqueInterior == Rect{0, 0, float(m_width), float(m_height)};
}

// Forgets the whole kept rectangle on any overlap instead of trimming it: claiming too little
// opacity costs some blending, claiming too much would draw wrong pixels.
void Texture::forgetOpaqueRegion(const Rect& region) {
    const Rect& kept = m_facts.opaqueInterior;
    // Touching edges do not count: the regions are pixel boundaries, not pixels.
    const bool overlaps = region.minX() < kept.maxX() && kept.minX() < region.maxX() &&
                          region.minY() < kept.maxY() && kept.minY() < region.maxY();
    if (!overlaps) return;
    m_facts.opaqueInterior = {};
    m_facts.opaque = false;
}

void unpremultiplyRow(unsigned char* p, int width) {
    for (int x = 0; x < width; ++x, p += 4) {
        const unsigned a = p[3];
        if (a == 0 || a == 255) continue;
        for (int i = 0; i < 3; ++i) {
            p[i] = static_cast<unsigned char>(std::min(255u, (p[i] * 255u + a / 2) / a));
        }
    }
}

void unpremultiplyPixels(SDL_Surface* surface) {
    auto* pixels = static_cast<unsigned char*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) unpremultiplyRow(pixels + y * surface->pitch, surface->w);
}

// Takes the pixels out of `decoded` along with the facts already measured. After a failed decode
// the source stays empty too, so pixels() does not try the file again.
Texture::Texture(DecodedPicture&& decoded, std::string name, std::string source)
    : m_name(std::move(name)) {
    liveTextures().insert(this);
    if (!decoded.pixels) return;
    m_surface = decoded.releasePixels();
    // The size comes from the picture, not from the surface, which may be a single pixel for a
    // picture of one colour.
    m_width = decoded.width;
    m_height = decoded.height;
    m_facts = decoded.facts;
    m_source = std::move(source);
}

std::shared_ptr<Texture> Texture::load(const std::string& path, const std::string& name) {
    return std::make_shared<Texture>(decodePictureFile(path), name, path);
}

std::size_t Texture::heldBytes() const {
    if (isEmpty()) return 0;
    // A picture of one colour from a file holds its one pixel; one made in memory, all.
    const bool onePixel = m_facts.oneColour && !m_source.empty();
    // Four bytes a pixel: 100 × 50 counts as 20000 bytes. This is a nominal size, the same before
    // and after the upload.
    return onePixel ? 4 : std::size_t(m_width) * std::size_t(m_height) * 4;
}

// Gives the surface in memory, decoding the file again on the calling thread if the upload has let
// it go. The texture still owns the result. Null for a canvas, an empty picture or a failed
// decode.
SDL_Surface* Texture::pixels() {
    if (m_surface || m_source.empty()) return m_surface;
    DecodedPicture decoded = decodePictureFile(m_source);
    // The file changed under the game: what was laid out for the old size stays as it was.
    if (decoded.pixels && (decoded.width != m_width || decoded.height != m_height)) {
        decoded = {};
        decoded.error = "its size changed";
    }
    if (!decoded.pixels) {
        logWarning("cannot decode picture '%s' again: %s", m_name.c_str(), decoded.error.c_str());
        return nullptr;
    }
    m_surface = decoded.releasePixels();
    return m_surface;
}

std::shared_ptr<Texture> Texture::empty(const std::string& name) {
    return std::make_shared<Texture>(static_cast<SDL_Surface*>(nullptr), name);
}

// Chooses a format without alpha only for an opaque picture on an accelerated renderer that lists
// it. Both possible results take four bytes a pixel, which uploadPart() relies on when it sends
// the surface's rows unchanged.
std::uint32_t devicePixelFormat(SDL_Renderer* renderer, bool opaque) {
    // Byte for byte the same pixels as RGBA32 with the alpha byte unused.
    constexpr Uint32 kNoAlpha =
        SDL_BYTEORDER == SDL_LIL_ENDIAN ? SDL_PIXELFORMAT_XBGR8888 : SDL_PIXELFORMAT_RGBX8888;
    SDL_RendererInfo info{};
    if (opaque && SDL_GetRendererInfo(renderer, &info) == 0 &&
        (info.flags & SDL_RENDERER_ACCELERATED) != 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            if (info.texture_formats[i] == kNoAlpha) return kNoAlpha;
        }
    }
    return SDL_PIXELFORMAT_RGBA32;
}

// Sends one band of rows and takes its size off `bytes`. False means rows remain and it must be
// called again; true means there is nothing more to do, which includes a picture that was refused,
// so callers cannot read it as success.
bool Texture::uploadPart(SDL_Renderer* renderer, std::size_t& bytes) {
    // A render target has no pixels in memory: it is its own GPU copy.
    if (m_renderTarget || isEmpty() || !renderer) return true;
    if (m_gpu && m_gpuOwner == renderer && !m_uploadUnderWay) return true;
    // Said once: a picture this renderer refused is not offered to it again every frame.
    if (m_uploadRefusedBy == renderer) return true;
    // First upload, or a move to another renderer: the old copy is dropped and the rows start
    // again from the top.
    if (!m_gpu || m_gpuOwner != renderer) {
        if (m_gpu) SDL_DestroyTexture(m_gpu);
        m_gpu = nullptr;
        m_gpuOwner = nullptr;
        SDL_Surface* source = pixels();
        if (!source) {
            m_uploadRefusedBy = renderer;  // pixels() has said why
            return true;
        }
        // Sized by the surface and not by m_width and m_height, because a picture of one colour
        // may hold just one pixel.
        m_gpu = SDL_CreateTexture(renderer, devicePixelFormat(renderer, m_facts.opaque),
                                  SDL_TEXTUREACCESS_STATIC, source->w, source->h);
        if (!m_gpu) {
            m_uploadRefusedBy = renderer;
            logWarning("cannot upload picture '%s': %s; it shows nothing", m_name.c_str(),
                       SDL_GetError());
            return true;
        }
        m_gpuOwner = renderer;
        // SDL leaves new textures unblended, and then alpha would do nothing.
        SDL_SetTextureBlendMode(m_gpu, SDL_BLENDMODE_BLEND);
        m_uploadUnderWay = true;
        m_rowsUploaded = 0;
    }
    const SDL_Surface* source = m_surface;
    const std::size_t rowBytes = std::size_t(source->w) * 4;
    const std::size_t rowsLeft = std::size_t(source->h - m_rowsUploaded);
    // At least one row goes, so even a budget smaller than a row makes progress. With rows of 400
    // bytes and a budget of 1000, two rows go and 200 bytes are left.
    const int rows = int(std::clamp<std::size_t>(bytes / rowBytes, 1, rowsLeft));
    const SDL_Rect band{0, m_rowsUploaded, source->w, rows};
    SDL_UpdateTexture(m_gpu, &band,
                      static_cast<const unsigned char*>(source->pixels) +
                          std::ptrdiff_t(m_rowsUploaded) * source->pitch,
                      source->pitch);
    m_rowsUploaded += rows;
    // Held at zero, since the one-row minimum can spend more than was left and the unsigned count
    // would wrap.
    bytes -= std::min(bytes, std::size_t(rows) * rowBytes);
    if (m_rowsUploaded < source->h) return false;
    m_uploadUnderWay = false;
    // The driver keeps its own copy; the file can give the pixels again if ever needed.
    if (!m_source.empty()) {
        SDL_FreeSurface(m_surface);
        m_surface = nullptr;
    }
    return true;
}

// Finishes any upload under way in one call, as the unlimited budget covers all remaining rows.
// Null when the picture is empty or was refused. A canvas gives its own texture whatever renderer
// is passed.
SDL_Texture* Texture::gpuTexture(SDL_Renderer* renderer) {
    if (m_renderTarget || isEmpty()) return m_gpu;
    std::size_t everything = SIZE_MAX;
    uploadPart(renderer, everything);
    return m_gpu && m_gpuOwner == renderer && !m_uploadUnderWay ? m_gpu : nullptr;
}

// Gives a copy with the colour divided by its alpha, for drawing with plain alpha blending. It is
// cached for one renderer and one m_version; a change of either rebuilds it. The texture owns the
// copy, so the pointer is good only until the next rebuild or release.
SDL_Texture* Texture::straightCopy(SDL_Renderer* renderer) {
    if (!renderer || isEmpty()) return nullptr;
    if (m_straight && m_straightOwner == renderer && m_straightVersion == m_version) {
        return m_straight;
    }
    releaseStraightCopy();
    SDL_Surface* pixels = nullptr;
    if (!m_renderTarget) {
        const bool decodedNow = !m_surface;
        SDL_Surface* source = this->pixels();
        // Duplicated because the division works in place and the surface itself must stay
        // premultiplied.
        pixels = source ? SDL_DuplicateSurface(source) : nullptr;
        // Frees only a surface decoded for this call. One that was there before may belong to an
        // upload under way, whose next band reads from it.
        if (decodedNow && source) {
            SDL_FreeSurface(m_surface);
            m_surface = nullptr;
        }
    } else if (m_gpu) {
        // A canvas: read its pixels back, leaving whatever is being drawn as the target.
        pixels = SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Texture* previous = SDL_GetRenderTarget(renderer);
        const bool read = pixels && SDL_SetRenderTarget(renderer, m_gpu) == 0 &&
                          SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32,
                                               pixels->pixels, pixels->pitch) == 0;
        // Put back even when the read failed, or later draws would land in this canvas.
        SDL_SetRenderTarget(renderer, previous);
        if (!read) {
            SDL_FreeSurface(pixels);
            pixels = nullptr;
        }
    }
    if (!pixels) {
        logWarning("cannot show picture '%s' blended: %s", m_name.c_str(), SDL_GetError());
        return nullptr;
    }
    unpremultiplyPixels(pixels);
    m_straight = SDL_CreateTextureFromSurface(renderer, pixels);
    SDL_FreeSurface(pixels);
    if (!m_straight) return nullptr;
    SDL_SetTextureBlendMode(m_straight, SDL_BLENDMODE_BLEND);
    m_straightOwner = renderer;
    m_straightVersion = m_version;
    return m_straight;
}

void Texture::releaseStraightCopy() {
    if (m_straight) SDL_DestroyTexture(m_straight);
    m_straight = nullptr;
    m_straightOwner = nullptr;
}

// Must run before the renderer is destroyed. A picture is uploaded afresh when next drawn, but a
// canvas has no other copy and its content is lost.
void Texture::releaseGpuCopies(SDL_Renderer* renderer) {
    for (Texture* texture : liveTextures()) {
        if (texture->m_straight && texture->m_straightOwner == renderer) {
            texture->releaseStraightCopy();
        }
        // A later renderer may be given the same address and must not inherit the refusal.
        if (texture->m_uploadRefusedBy == renderer) texture->m_uploadRefusedBy = nullptr;
        if (!texture->m_gpu) continue;
        const bool unknownTarget = texture->m_renderTarget && !texture->m_gpuOwner;
        if (texture->m_gpuOwner == renderer || unknownTarget) {
            SDL_DestroyTexture(texture->m_gpu);
            texture->m_gpu = nullptr;
            texture->m_uploadUnderWay = false;
            texture->m_gpuOwner = nullptr;
        }
    }
}

struct TextureCache::Impl {
    struct Entry {
        std::shared_ptr<Texture> texture;
        std::uint64_t lastAsked = 0;
        /// The screen that asked for it last (beginScreen).
        std::uint64_t screen = 0;
        /// Why a picture decoded ahead came out empty, said when the game first asks for it.
        std::string unreported;
    };
    // Looked up by string_view: a name held already builds no string.
    struct NameHash {
        using is_transparent = void;
        // Stored strings and looked-up views hash through this same function; together with the
        // transparent std::equal_to<> that lets find() take a view directly.
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> textures;
    std::uint64_t asked = 0;
    // Names already reported, so a missing picture is reported once even after clear().
    std::unordered_set<std::string> reported;
    PictureLoader loader;
    std::uint64_t decodedUnasked = 0;
    std::uint64_t leftOut = 0;
    /// What was left out ahead since the last scene change, which a screen does not wait for.
    std::unordered_set<std::string> leftOutNames;
    int workingAhead = 0;
    std::uint64_t screen = 0;
    /// The screen whose asking ahead last found no room, said once a screen.
    std::uint64_t saidNoRoomFor = UINT64_MAX;
    std::size_t budget = SIZE_MAX;

    /// Pictures decoded ahead that are not yet wholly uploaded, the first asked for first
    /// (held by their entries, which take them off this list as they go).
    std::vector<std::pair<std::int64_t, Texture*>> uploads;

    /// Whether anything but the cache holds the texture: a node, particle settings, a caller.
    static bool heldElsewhere(const Entry& entry) { return entry.texture.use_count() > 1; }

    /// The bytes of the pictures nothing else holds.
    std::size_t unshownBytes() const {
        std::size_t bytes = 0;
        for (const auto& [name, entry] : textures) {
            if (!heldElsewhere(entry)) bytes += entry.texture->heldBytes();
        }
        return bytes;
    }

    /// Gives the loader the room the budget leaves it.
    void updateRoom() {
        if (budget == SIZE_MAX) return;
        loader.setRoom(budget - std::min(budget, unshownBytes()));
    }

    /// Drops an entry, and its upload if one is under way.
    void drop(decltype(textures)::iterator found) {
        const Texture* texture = found->second.texture.get();
        std::erase_if(uploads, [&](const auto& upload) { return upload.second == texture; });
        textures.erase(found);
    }

    /// A picture decoded ahead becomes a texture the cache holds, to be uploaded in turn.
    /// `mark` is the screen it was asked for by.
    void takeIn(const std::string& name, DecodedPicture&& decoded, std::int64_t order,
                std::uint64_t mark) {
        if (decoded.didNotFit) {
            ++leftOut;
            leftOutNames.insert(name);
            if (saidNoRoomFor != screen) {
                saidNoRoomFor = screen;
                logWarning(
                    "the pictures held ahead have reached their budget of %.1f MiB: '%s' and "
                    "what else does not fit are decoded when they are shown",
                    double(budget) / double(1 << 20), name.c_str());
            }
            return;
        }
        const std::string why = decoded.pixels ? std::string() : decoded.error;
        auto texture = std::make_shared<Texture>(std::move(decoded), name, assetPath(name));
        if (!texture->isEmpty()) {
            const auto at = std::upper_bound(
                uploads.begin(), uploads.end(), order,
                [](std::int64_t o, const auto& queued) { return o < queued.first; });
            uploads.emplace(at, order, texture.get());
        }
        textures.emplace(name, Entry{std::move(texture), ++asked, mark, why});
    }

    /// Uploads the pictures taken in, in turn, about `bytes` of them. A picture made whole
    /// counts kLeastUploadBytes at least: the device sets up its first use then.
    void upload(const Uploader& uploader, std::size_t bytes) {
        constexpr std::size_t kLeastUploadBytes = std::size_t(64) << 10;
        std::size_t done = 0;
        while (done < uploads.size() && bytes > 0) {
            const std::size_t before = bytes;
            // An unfinished picture stays at the front and goes on in the next call. Without an
            // uploader the pictures simply leave the queue, to be uploaded when first drawn.
            if (uploader && !uploader(*uploads[done].second, bytes)) break;
            // Tops the charge up to the minimum: a picture that used 10 KB is charged 54 KB more,
            // one that used 100 KB nothing more.
            bytes -=
                std::min(bytes, kLeastUploadBytes - std::min(kLeastUploadBytes, before - bytes));
            ++done;
        }
        uploads.erase(uploads.begin(), uploads.begin() + std::ptrdiff_t(done));
    }

    void report(const std::string& name, const std::string& why) {
        if (reported.insert(name).second) {
            logWarning("missing or broken picture '%s' (%s); showing nothing", name.c_str(),
                       why.c_str());
        }
    }
};

TextureCache::TextureCache() : m_impl(std::make_unique<Impl>()) {}
TextureCache::~TextureCache() = default;

std::shared_ptr<Texture> TextureCache::get(std::string_view name) {
    auto found = m_impl->textures.find(name);
    if (found != m_impl->textures.end()) {
        Impl::Entry& entry = found->second;
        entry.lastAsked = ++m_impl->asked;
        entry.screen = m_impl->screen;
        if (!entry.unreported.empty()) {
            m_impl->report(found->first, entry.unreported);
            entry.unreported.clear();
        }
        return entry.texture;
    }
    const std::string assetName(name);
    if (assetName.empty()) {
        auto texture = Texture::empty();
        m_impl->textures.emplace(assetName,
                                 Impl::Entry{texture, ++m_impl->asked, m_impl->screen, {}});
        return texture;
    }
    // Decoded ahead, or being decoded: this one alone is waited for; else decoded now.
    const std::string path = assetPath(assetName);
    if (!m_impl->loader.has(assetName) && m_impl->workingAhead == 0) ++m_impl->decodedUnasked;
    DecodedPicture decoded = m_impl->loader.take(assetName, path);
    if (!decoded.pixels) m_impl->report(assetName, decoded.error);
    auto texture = std::make_shared<Texture>(std::move(decoded), assetName, path);
    m_impl->textures.emplace(assetName, Impl::Entry{texture, ++m_impl->asked, m_impl->screen, {}});
    return texture;
}

bool TextureCache::isHeldOrAhead(std::string_view name) const {
    return m_impl->textures.contains(name) || m_impl->loader.has(name);
}

void TextureCache::prefetch(std::string_view name, bool urgent) {
    if (name.empty()) return;
    if (const auto found = m_impl->textures.find(name); found != m_impl->textures.end()) {
        found->second.screen = m_impl->screen;
        return;
    }
    // The first asked for after a pause starts with the room the budget leaves now.
    if (m_impl->loader.pending() == 0) m_impl->updateRoom();
    const std::string assetName(name);
    m_impl->loader.request(assetName, assetPath(assetName), urgent, m_impl->screen);
}

std::size_t TextureCache::settleDecoded(const Uploader& upload, std::size_t bytes) {
    // While work is ahead, the room follows what the nodes took and let go.
    if (m_impl->loader.pending() > 0) m_impl->updateRoom();
    m_impl->loader.pump(bytes);
    std::size_t taken = 0;
    std::string name;
    DecodedPicture decoded;
    std::int64_t order = 0;
    std::uint64_t mark = 0;
    while (m_impl->loader.takeFinished(name, decoded, order, &mark)) {
        m_impl->takeIn(name, std::move(decoded), order, mark);
        ++taken;
    }
    m_impl->upload(upload, bytes);
    return taken;
}

void TextureCache::settleAllDecoded(const Uploader& upload) {
    m_impl->updateRoom();
    std::string name;
    DecodedPicture decoded;
    std::int64_t order = 0;
    std::uint64_t mark = 0;
    while (m_impl->loader.takeNext(name, decoded, order, &mark)) {
        m_impl->takeIn(name, std::move(decoded), order, mark);
    }
    m_impl->upload(upload, SIZE_MAX);
}

std::uint64_t TextureCache::decodedUnasked() const {
    return m_impl->decodedUnasked;
}

std::uint64_t TextureCache::leftOutAhead() const {
    return m_impl->leftOut;
}

// Marks a stretch of work during which get() does not count unrequested decodes. These may nest,
// and the cache must outlive them.
TextureCache::WorkAhead::WorkAhead(TextureCache& cache) : m_cache(cache) {
    ++m_cache.m_impl->workingAhead;
}

TextureCache::WorkAhead::~WorkAhead() {
    --m_cache.m_impl->workingAhead;
}

int TextureCache::decodingThreads() const {
    return m_impl->loader.threads();
}

void TextureCache::setDecodingThreads(int threads) {
    m_impl->loader.setThreads(threads);
}

void TextureCache::setDecoderElsewhere(PictureDecoderElsewhere* decoder) {
    m_impl->loader.setDecoderElsewhere(decoder);
}

void TextureCache::decodedElsewhere(std::uint64_t ticket, DecodedPicture&& picture) {
    m_impl->loader.decodedElsewhere(ticket, std::move(picture));
}

void TextureCache::decoderElsewhereLost() {
    m_impl->loader.decoderElsewhereLost();
}

bool TextureCache::decodesElsewhere() const {
    return m_impl->loader.decodesElsewhere();
}

bool TextureCache::readyToShow(std::string_view name) {
    if (name.empty() || m_impl->textures.contains(name)) return true;
    if (m_impl->leftOutNames.contains(std::string(name))) return true;
    if (!m_impl->loader.has(name)) {
        prefetch(name, true);
        return !m_impl->loader.has(name);
    }
    return !m_impl->loader.isDecoding(name);
}

// Only looks: it neither decodes nor reports, and it does not renew lastAsked.
std::shared_ptr<Texture> TextureCache::find(std::string_view assetName) const {
    auto found = m_impl->textures.find(assetName);
    return found != m_impl->textures.end() ? found->second.texture : nullptr;
}

std::size_t TextureCache::heldBytes() const {
    std::size_t bytes = 0;
    for (const auto& [name, entry] : m_impl->textures) bytes += entry.texture->heldBytes();
    return bytes;
}

std::size_t TextureCache::laterBytes() const {
    return m_impl->unshownBytes() + m_impl->loader.heldBytes();
}

void TextureCache::setBudget(std::size_t bytes) {
    m_impl->budget = bytes;
    m_impl->loader.setRoom(SIZE_MAX);
    m_impl->updateRoom();
}

void TextureCache::beginScreen() {
    ++m_impl->screen;
}

std::size_t TextureCache::releaseUnwanted(std::size_t budgetBytes) {
    Impl& impl = *m_impl;
    impl.leftOutNames.clear();
    impl.loader.dropAskedBefore(impl.screen);
    std::vector<std::pair<std::uint64_t, std::string>> unshown;
    std::size_t released = 0;
    std::size_t unshownBytes = 0;
    for (auto entry = impl.textures.begin(); entry != impl.textures.end();) {
        const auto next = std::next(entry);
        if (!impl.heldElsewhere(entry->second)) {
            if (entry->second.screen < impl.screen) {
                impl.drop(entry);
                ++released;
            } else {
                unshown.emplace_back(entry->second.lastAsked, entry->first);
                unshownBytes += entry->second.texture->heldBytes();
            }
        }
        entry = next;
    }
    std::sort(unshown.begin(), unshown.end());
    for (const auto& [lastAsked, name] : unshown) {
        if (unshownBytes <= budgetBytes) break;
        const auto found = impl.textures.find(name);
        unshownBytes -= found->second.texture->heldBytes();
        impl.drop(found);
        ++released;
    }
    impl.updateRoom();
    return released;
}

// Textures that callers still hold live on outside the cache. The reported names stay, so nothing
// is logged twice.
void TextureCache::clear() {
    m_impl->loader.clear();
    m_impl->uploads.clear();
    m_impl->textures.clear();
}

std::size_t TextureCache::count() const {
    // Includes pictures requested from the loader but not yet taken in.
    return m_impl->textures.size() + m_impl->loader.pending();
}

}  // namespace eng
