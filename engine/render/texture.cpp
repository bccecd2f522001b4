#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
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
    static auto* textures = new std::unordered_set<Texture*>();
    return *textures;
}

}  // namespace

Texture::Texture(SDL_Surface* surface, std::string name) : m_name(std::move(name)) {
    liveTextures().insert(this);
    if (!surface) return;
    if (surface->format->format == SDL_PIXELFORMAT_RGBA32) {
        m_surface = surface;
    } else {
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

Texture::Texture(SDL_Texture* target, SDL_Renderer* owner, int pixelWidth, int pixelHeight,
                 std::string name)
    : m_gpu(target), m_gpuOwner(target ? owner : nullptr), m_name(std::move(name)) {
    liveTextures().insert(this);
    if (target) {
        m_renderTarget = true;
        m_width = pixelWidth > 0 ? pixelWidth : 0;
        m_height = pixelHeight > 0 ? pixelHeight : 0;
        m_facts.drawn = {0, 0, float(m_width), float(m_height)};
    }
}

Texture::~Texture() {
    liveTextures().erase(this);
    releaseStraightCopy();
    if (m_gpu) SDL_DestroyTexture(m_gpu);
    if (m_surface) SDL_FreeSurface(m_surface);
}

void Texture::noteOpaqueRegion(const Rect& region) {
    const auto area = [](const Rect& r) { return r.size.width * r.size.height; };
    if (area(region) > area(m_facts.opaqueInterior)) m_facts.opaqueInterior = region;
    m_facts.opaque = m_facts.opaqueInterior == Rect{0, 0, float(m_width), float(m_height)};
}

void Texture::forgetOpaqueRegion(const Rect& region) {
    const Rect& kept = m_facts.opaqueInterior;
    // Touching edges do not count: the regions are pixel boundaries, not pixels.
    const bool overlaps = region.minX() < kept.maxX() && kept.minX() < region.maxX() &&
                          region.minY() < kept.maxY() && kept.minY() < region.maxY();
    if (!overlaps) return;
    m_facts.opaqueInterior = {};
    m_facts.opaque = false;
}

void unpremultiplyPixels(SDL_Surface* surface) {
    auto* pixels = static_cast<unsigned char*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        unsigned char* p = pixels + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 0 || a == 255) continue;
            for (int i = 0; i < 3; ++i) {
                p[i] = static_cast<unsigned char>(std::min(255u, (p[i] * 255u + a / 2) / a));
            }
        }
    }
}

namespace {

// The picture in a file; null (with SDL's error set) when it is missing or broken.
std::uint64_t g_fileDecodes = 0;

SDL_Surface* decodeFile(const std::string& path) {
    ++g_fileDecodes;
    // Read in one go; a folder or an unreadable file is the same as a missing one.
    const FileContents file = readFileContents(path, kMaxPictureFileBytes);
    if (!file.read()) {
        SDL_SetError("%s: %s", path.c_str(), file.reason.c_str());
        return nullptr;
    }
    return decodePicture(file.bytes);
}

}  // namespace

std::uint64_t Texture::fileDecodes() {
    return g_fileDecodes;
}

std::shared_ptr<Texture> Texture::load(const std::string& path, const std::string& name) {
    SDL_Surface* surface = decodeFile(path);
    if (!surface) return empty(name);
    auto texture = std::make_shared<Texture>(surface, name);
    if (!texture->isEmpty()) texture->m_source = path;
    return texture;
}

SDL_Surface* Texture::pixels() {
    if (m_surface || m_source.empty()) return m_surface;
    SDL_Surface* decoded = decodeFile(m_source);
    if (decoded && decoded->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(decoded);
        decoded = converted;
    }
    // The file changed under the game: what was laid out for the old size stays as it was.
    if (decoded && (decoded->w != m_width || decoded->h != m_height)) {
        SDL_FreeSurface(decoded);
        decoded = nullptr;
        SDL_SetError("its size changed");
    }
    if (!decoded) {
        logWarning("cannot decode picture '%s' again: %s", m_name.c_str(), SDL_GetError());
        return nullptr;
    }
    m_surface = decoded;
    return m_surface;
}

std::shared_ptr<Texture> Texture::empty(const std::string& name) {
    return std::make_shared<Texture>(static_cast<SDL_Surface*>(nullptr), name);
}

SDL_Texture* Texture::gpuTexture(SDL_Renderer* renderer) {
    // A render target has no pixels in memory: it is its own GPU copy.
    if (m_renderTarget || isEmpty()) return m_gpu;
    if (!renderer) return nullptr;
    if (m_gpu && m_gpuOwner == renderer) return m_gpu;
    // Said once: a picture this renderer refused is not offered to it again every frame.
    if (m_uploadRefusedBy == renderer) return nullptr;
    if (m_gpu) SDL_DestroyTexture(m_gpu);
    m_gpu = nullptr;
    m_gpuOwner = nullptr;
    SDL_Surface* source = pixels();
    if (!source) {
        m_uploadRefusedBy = renderer;  // pixels() has said why
        return nullptr;
    }
    m_gpu = SDL_CreateTextureFromSurface(renderer, source);
    m_gpuOwner = m_gpu ? renderer : nullptr;
    if (!m_gpu) {
        m_uploadRefusedBy = renderer;
        logWarning("cannot upload picture '%s': %s; it shows nothing", m_name.c_str(),
                   SDL_GetError());
        return nullptr;
    }
    // SDL leaves new textures unblended, and then alpha would do nothing.
    SDL_SetTextureBlendMode(m_gpu, SDL_BLENDMODE_BLEND);
    // The driver keeps its own copy; the file can give the pixels again if ever needed.
    if (!m_source.empty()) {
        SDL_FreeSurface(m_surface);
        m_surface = nullptr;
    }
    return m_gpu;
}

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
        pixels = source ? SDL_DuplicateSurface(source) : nullptr;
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

void Texture::releaseGpuCopies(SDL_Renderer* renderer) {
    for (Texture* texture : liveTextures()) {
        if (texture->m_straight && texture->m_straightOwner == renderer) {
            texture->releaseStraightCopy();
        }
        if (texture->m_uploadRefusedBy == renderer) texture->m_uploadRefusedBy = nullptr;
        if (!texture->m_gpu) continue;
        const bool unknownTarget = texture->m_renderTarget && !texture->m_gpuOwner;
        if (texture->m_gpuOwner == renderer || unknownTarget) {
            SDL_DestroyTexture(texture->m_gpu);
            texture->m_gpu = nullptr;
            texture->m_gpuOwner = nullptr;
        }
    }
}

struct TextureCache::Impl {
    struct Entry {
        std::shared_ptr<Texture> texture;
        std::uint64_t lastAsked = 0;
    };
    // Looked up by string_view: a name held already builds no string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> textures;
    std::uint64_t asked = 0;
    // Names already reported, so a missing picture is reported once even after clear().
    std::unordered_set<std::string> reported;
};

TextureCache::TextureCache() : m_impl(std::make_unique<Impl>()) {}
TextureCache::~TextureCache() = default;

namespace {

std::size_t pixelBytes(const Texture& texture) {
    return std::size_t(texture.pixelWidth()) * std::size_t(texture.pixelHeight()) * 4;
}

}  // namespace

std::shared_ptr<Texture> TextureCache::get(std::string_view name) {
    auto found = m_impl->textures.find(name);
    if (found != m_impl->textures.end()) {
        found->second.lastAsked = ++m_impl->asked;
        return found->second.texture;
    }
    const std::string assetName(name);
    std::shared_ptr<Texture> texture =
        assetName.empty() ? Texture::empty() : Texture::load(assetPath(assetName), assetName);
    if (texture->isEmpty() && m_impl->reported.insert(assetName).second) {
        logWarning("missing or broken picture '%s' (%s); showing nothing", assetName.c_str(),
                   IMG_GetError());
    }
    m_impl->textures.emplace(assetName, Impl::Entry{texture, ++m_impl->asked});
    return texture;
}

std::shared_ptr<Texture> TextureCache::find(std::string_view assetName) const {
    auto found = m_impl->textures.find(assetName);
    return found != m_impl->textures.end() ? found->second.texture : nullptr;
}

std::size_t TextureCache::heldBytes() const {
    std::size_t bytes = 0;
    for (const auto& [name, entry] : m_impl->textures) bytes += pixelBytes(*entry.texture);
    return bytes;
}

std::size_t TextureCache::releaseUnused(std::size_t budgetBytes) {
    std::size_t held = heldBytes();
    if (held <= budgetBytes) return 0;
    std::vector<std::pair<std::uint64_t, std::string>> unused;
    for (const auto& [name, entry] : m_impl->textures) {
        if (entry.texture.use_count() == 1) unused.emplace_back(entry.lastAsked, name);
    }
    std::sort(unused.begin(), unused.end());
    std::size_t released = 0;
    for (const auto& [lastAsked, name] : unused) {
        if (held <= budgetBytes) break;
        const auto found = m_impl->textures.find(name);
        held -= pixelBytes(*found->second.texture);
        m_impl->textures.erase(found);
        ++released;
    }
    return released;
}

void TextureCache::clear() {
    m_impl->textures.clear();
}

std::size_t TextureCache::count() const {
    return m_impl->textures.size();
}

}  // namespace eng
