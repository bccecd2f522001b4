#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/geometry.h"
#include "engine/render/picture_facts.h"
#include "engine/render/picture_loader.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace eng {

/// A picture: its pixels in memory (RGBA) and, once drawn, its GPU copy for a renderer.
/// An empty texture (0 x 0) stands for a missing or broken file. A picture decoded from a
/// file lets go of its pixels once they are uploaded (the GPU copy is what is drawn) and
/// decodes the file again in the rare case it needs them once more (a second renderer). A
/// picture of one colour holds a single pixel, drawn stretched to its size.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    /// Takes ownership of `surface` (converted to RGBA32); null gives an empty texture.
    explicit Texture(SDL_Surface* surface, std::string name = {});
    /// A picture decoded from the file `source` (empty when it is missing or broken).
    Texture(DecodedPicture&& decoded, std::string name, std::string source);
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
    static std::uint64_t fileDecodes() { return pictureFileDecodes(); }

    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    /// The content size of an image node showing this texture (pixels = design units).
    Size size() const { return {float(m_width), float(m_height)}; }
    bool isEmpty() const { return m_width == 0 || m_height == 0; }
    /// The bytes of pixels it holds, in memory or on the device: four a pixel, of the one
    /// pixel a picture of one colour holds.
    std::size_t heldBytes() const;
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
    /// once it is uploaded (a single pixel for a picture of one colour).
    SDL_Surface* surface() const { return m_surface; }
    /// True for a canvas's render target.
    bool isRenderTarget() const { return m_renderTarget; }
    /// Whether every draw of it is turned upside down: a canvas holds its rows upright, as the
    /// window does, and is shown as a GL render target is shown, so that a node flipped
    /// vertically shows it upright (Canvas).
    bool shownUpsideDown() const { return m_shownUpsideDown; }
    void setShownUpsideDown(bool upsideDown) { m_shownUpsideDown = upsideDown; }
    /// A render target whose renderer has gone (its pixels went with it).
    bool isLost() const { return isRenderTarget() && !m_gpu; }
    /// Whether a whole GPU copy exists (made by a draw or ahead of one).
    bool hasGpuCopy() const { return m_gpu != nullptr && !m_uploadUnderWay; }
    /// The GPU copy for `renderer`, made on first use (finishing an upload under way).
    SDL_Texture* gpuTexture(SDL_Renderer* renderer);
    /// Uploads the next rows of its pixels for `renderer`, about `bytes` of them (at least
    /// one row), and takes them off `bytes`: a large picture goes up over a few frames, none
    /// of them long. True once the GPU copy is whole (or cannot be made: said once).
    bool uploadPart(SDL_Renderer* renderer, std::size_t& bytes);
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
    bool m_shownUpsideDown = false;
    SDL_Texture* m_gpu = nullptr;
    SDL_Renderer* m_gpuOwner = nullptr;
    SDL_Renderer* m_uploadRefusedBy = nullptr;
    /// The GPU copy has its first m_rowsUploaded rows only.
    bool m_uploadUnderWay = false;
    int m_rowsUploaded = 0;
    SDL_Texture* m_straight = nullptr;
    SDL_Renderer* m_straightOwner = nullptr;
    std::uint64_t m_version = 0;
    std::uint64_t m_straightVersion = 0;
    int m_width = 0;
    int m_height = 0;
    PictureFacts m_facts;
    std::string m_name;
};

/// The SDL pixel format a picture is held in on the device: without alpha when it is opaque
/// and the device takes such pictures (none of it is blended), else RGBA32. The software
/// renderer copies pictures of its target's own format (RGBA32) fastest, so it keeps that.
std::uint32_t devicePixelFormat(SDL_Renderer* renderer, bool opaque);

/// Turns premultiplied RGBA32 pixels back into straight alpha, in place.
void unpremultiplyPixels(SDL_Surface* rgba32);
/// The same for one row of `width` RGBA32 pixels.
void unpremultiplyRow(unsigned char* rgba, int width);

/// Textures by asset name. A missing or broken file yields an empty texture and one warning
/// line in the log (once per name), never null. A name already held is found without
/// building a string, so a picture swapped in a touch frame allocates nothing. Pictures
/// asked for ahead are decoded off the game thread (PictureLoader) and taken in as they are
/// done, a slice of them each frame.
///
/// What it holds is what something may draw soon: the pictures nodes show, and those the
/// running screen asked for (beginScreen) for itself and the screens after it. At a scene
/// change the rest goes (releaseUnwanted). The pictures no node shows, decoded ahead or
/// kept, stay within a budget (setBudget): one that would not fit is not decoded ahead but
/// when it is shown, and the log says so once a screen.
class TextureCache {
public:
    TextureCache();  // defined in texture.cpp, where Impl is complete
    ~TextureCache();
    /// The picture of that name: held, or decoded ahead (waiting for it alone while it is
    /// being decoded), or decoded now.
    std::shared_ptr<Texture> get(std::string_view assetName);
    /// The texture of that name if it is held already, else null (nothing is loaded).
    std::shared_ptr<Texture> find(std::string_view assetName) const;
    /// Whether the picture is held, or asked for ahead and not taken in yet (queued, being
    /// decoded or decoded); false too for one left out ahead for want of room.
    bool isHeldOrAhead(std::string_view assetName) const;
    /// Asks for a picture a screen will show to be decoded ahead, unless it is held or under
    /// way already; `urgent` decodes it before those asked for earlier.
    void prefetch(std::string_view assetName, bool urgent = false);
    /// Uploads about `bytes` more of a picture and takes them off `bytes`; true once it is
    /// whole (RenderView::uploadPart).
    using Uploader = std::function<bool(Texture&, std::size_t&)>;
    /// A frame's slice of the work ahead: takes the pictures decoded ahead into the cache and
    /// uploads them with `upload`, about `bytes` of pixels, the first asked for first (without
    /// decoding threads it first decodes about as much). Returns the pictures taken in.
    std::size_t settleDecoded(const Uploader& upload, std::size_t bytes);
    /// Takes in and uploads every picture asked for ahead, waiting for those not decoded yet.
    void settleAllDecoded(const Uploader& upload);
    /// Pictures the game asked for at once that nothing had asked for ahead, so they were
    /// decoded then and there: a screen's pictures are asked for ahead of it, and only those
    /// of the very first screen, and the choices a touch makes, should ever count here.
    std::uint64_t decodedUnasked() const;
    /// Pictures asked for ahead and left out for want of room in the budget.
    std::uint64_t leftOutAhead() const;
    /// While one lives, the pictures decoded count as asked for ahead (the frame's slice of
    /// the work ahead reads particle files, which name their pictures).
    class WorkAhead {
    public:
        explicit WorkAhead(TextureCache& cache);
        ~WorkAhead();
        WorkAhead(const WorkAhead&) = delete;
        WorkAhead& operator=(const WorkAhead&) = delete;

    private:
        TextureCache& m_cache;
    };
    /// The threads pictures are decoded on ahead (0: a slice at a time between frames).
    int decodingThreads() const;
    /// Decodes ahead on `threads` threads from now on (PictureLoader::setThreads).
    void setDecodingThreads(int threads);
    /// Decodes ahead by `decoder` where there are no decoding threads (a browser's worker;
    /// PictureLoader::setDecoderElsewhere), with its answers and its loss handed on below.
    void setDecoderElsewhere(PictureDecoderElsewhere* decoder);
    void decodedElsewhere(std::uint64_t ticket, DecodedPicture&& picture);
    void decoderElsewhereLost();
    /// Whether pictures are decoded elsewhere, where the game thread cannot wait for one: a
    /// screen then waits, before it is built, for its pictures to be decoded (readyToShow).
    bool decodesElsewhere() const;
    /// Whether showing the picture now decodes nothing on the game thread: it is held, or
    /// decoded ahead, or it was left out ahead for want of room (it is decoded as it is shown,
    /// as everywhere). A picture neither held nor asked for is asked for now, before others.
    bool readyToShow(std::string_view assetName);
    /// Drops every texture (their GPU copies go with them) and every decode under way.
    void clear();
    /// The pictures held, and those being decoded ahead.
    std::size_t count() const;
    /// The bytes of pixels the held pictures hold (Texture::heldBytes), wherever they live.
    std::size_t heldBytes() const;
    /// The bytes of those no node (nor particle settings) holds, and of the pictures being
    /// decoded ahead or decoded and not taken in yet: what the budget bounds.
    std::size_t laterBytes() const;
    /// The most bytes of pictures it holds that nothing shows (laterBytes): decoding ahead
    /// stops short of it. SIZE_MAX, the default: no limit.
    void setBudget(std::size_t bytes);
    /// A new screen starts: what is asked for from now on (get, prefetch) is what it wants
    /// for itself and the screens after it, and what was asked for only before goes at the
    /// next releaseUnwanted.
    void beginScreen();
    /// At a scene change: drops every picture nothing else holds (no node, no particle
    /// settings) that was not asked for since beginScreen, and what is still queued or
    /// decoded ahead for the screen before; then, while the pictures nothing else holds stand
    /// for more than `budgetBytes`, the longest unasked-for of them. Returns how many
    /// pictures went; asking for one again decodes it again.
    std::size_t releaseUnwanted(std::size_t budgetBytes);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace eng
