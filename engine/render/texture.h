#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/geometry.h"
#include "engine/render/picture_facts.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace eng {

/// A picture: its pixels in memory (RGBA) and, once drawn, its GPU copy for a renderer.
/// An empty texture (0 x 0) stands for a missing or broken file. A picture decoded from a
/// file lets go of its pixels once they are uploaded (the GPU copy is what is drawn) and
/// decodes the file again in the rare case it needs them once more (a second renderer).
class Texture {
public:
    /// Takes ownership of `surface` (converted to RGBA32); null gives an empty texture.
    explicit Texture(SDL_Surface* surface, std::string name = {});
    /// Wraps a render-target texture (canvas); owns it. Its pixels hold premultiplied colour.
    Texture(SDL_Texture* target, int pixelWidth, int pixelHeight, std::string name = {});
    /// The same, knowing the renderer the target belongs to, so only that renderer's going
    /// takes the target with it.
    Texture(SDL_Texture* target, SDL_Renderer* owner, int pixelWidth, int pixelHeight,
            std::string name = {});
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Decodes an image file; an empty texture when it is missing or broken (no log line:
    /// the texture cache logs).
    static std::shared_ptr<Texture> load(const std::string& path, const std::string& name);
    static std::shared_ptr<Texture> empty(const std::string& name = {});
    /// How many times a picture file has been read and decoded, successfully or not.
    static std::uint64_t fileDecodes();

    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    /// The content size of an image node showing this texture (pixels = design units).
    Size size() const { return {float(m_width), float(m_height)}; }
    bool isEmpty() const { return m_width == 0 || m_height == 0; }
    /// Where the picture draws: the smallest rectangle holding every pixel that is not wholly
    /// transparent, in content units (origin at the bottom left). The whole picture for a
    /// canvas; an empty rectangle when nothing is drawn.
    const Rect& drawnRect() const { return m_facts.drawn; }
    /// What its pixels say about drawing it (measured as it was loaded). A canvas is drawn
    /// everywhere, and opaque where an opaque picture was drawn into it whole.
    const PictureFacts& facts() const { return m_facts; }
    /// A canvas's renderer says that it drew `region` (content units) opaque without blending,
    /// so the canvas is opaque there; the largest such region is kept.
    void noteOpaqueRegion(const Rect& region);
    /// A canvas's renderer says that a draw may have left `region` less than opaque.
    void forgetOpaqueRegion(const Rect& region);
    const std::string& name() const { return m_name; }

    /// The pixels in memory, if any: null for a render target, and for a picture from a file
    /// once it is uploaded.
    SDL_Surface* surface() const { return m_surface; }
    /// True for a canvas's render target.
    bool isRenderTarget() const { return m_renderTarget; }
    /// A render target whose renderer has gone (its pixels went with it).
    bool isLost() const { return isRenderTarget() && !m_gpu; }
    /// Whether a GPU copy exists (made by a draw or ahead of one).
    bool hasGpuCopy() const { return m_gpu != nullptr; }
    /// The GPU copy for `renderer`, made on first use.
    SDL_Texture* gpuTexture(SDL_Renderer* renderer);
    /// A copy for `renderer` with the pixels turned from premultiplied into straight alpha,
    /// for a renderer that cannot blend premultiplied colour: drawn with plain alpha blending
    /// it gives what premultiplied blending would. Remade after markChanged().
    SDL_Texture* straightCopy(SDL_Renderer* renderer);
    /// Says the pixels changed (a canvas was drawn into), so copies made of them are stale.
    void markChanged() { ++m_version; }
    /// Destroys every GPU copy made for `renderer` (and every render target of it, or whose
    /// renderer is not known); call it before that renderer goes, so no texture outlives it.
    static void releaseGpuCopies(SDL_Renderer* renderer);

private:
    void releaseStraightCopy();
    /// The pixels, decoded again from the file when they were let go; null when it fails.
    SDL_Surface* pixels();

    SDL_Surface* m_surface = nullptr;
    /// The file the pixels came from ("" when they came from elsewhere and must stay).
    std::string m_source;
    bool m_renderTarget = false;
    SDL_Texture* m_gpu = nullptr;
    SDL_Renderer* m_gpuOwner = nullptr;
    SDL_Renderer* m_uploadRefusedBy = nullptr;
    SDL_Texture* m_straight = nullptr;
    SDL_Renderer* m_straightOwner = nullptr;
    std::uint64_t m_version = 0;
    std::uint64_t m_straightVersion = 0;
    int m_width = 0;
    int m_height = 0;
    PictureFacts m_facts;
    std::string m_name;
};

/// Turns premultiplied RGBA32 pixels back into straight alpha, in place.
void unpremultiplyPixels(SDL_Surface* rgba32);

/// Textures by asset name. A missing or broken file yields an empty texture and one warning
/// line in the log (once per name), never null. A name already held is found without
/// building a string, so a picture swapped in a touch frame allocates nothing.
class TextureCache {
public:
    TextureCache();  // defined in texture.cpp, where Impl is complete
    ~TextureCache();
    std::shared_ptr<Texture> get(std::string_view assetName);
    /// The texture of that name if it is held already, else null (nothing is loaded).
    std::shared_ptr<Texture> find(std::string_view assetName) const;
    /// Drops every texture (their GPU copies go with them).
    void clear();
    std::size_t count() const;
    /// The bytes of pixels the held pictures stand for (four a pixel, wherever they live).
    std::size_t heldBytes() const;
    /// While the held pictures stand for more than `budgetBytes`, drops those nothing else
    /// holds (no node, no particle settings), the longest unasked-for first. Returns how many
    /// went; asking for one again decodes it again.
    std::size_t releaseUnused(std::size_t budgetBytes);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace eng
