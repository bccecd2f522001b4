#include "engine/text/text_label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"
#include "engine/text/font_file.h"

namespace eng {

namespace {

/// Open fonts by (file, pixel size). They stay open for the life of the program (the map is
/// never destroyed, so no font outlives it); a file that failed is remembered as null so it
/// is reported once.
TTF_Font* openFont(const std::string& fontAsset, int pixelSize) {
    static auto& fonts = *new std::map<std::pair<std::string, int>, TTF_Font*>();
    static bool ttfReady = false;
    if (!ttfReady) {
        if (TTF_WasInit() == 0 && TTF_Init() != 0) {
            logWarning("text label: TrueType rendering unavailable (%s)", TTF_GetError());
            return nullptr;
        }
        ttfReady = true;
    }
    const std::string path = assetPath(fontAsset);
    const auto key = std::make_pair(path, pixelSize);
    if (const auto found = fonts.find(key); found != fonts.end()) return found->second;
    // A file that failed at one size is not tried (nor reported) again at another.
    static auto& refused = *new std::set<std::string>();
    if (refused.count(path) != 0) return nullptr;
    // The file is checked first: a cut font opens and then draws nothing.
    const FileContents file = readFileContents(path, kMaxFontFileBytes);
    std::optional<std::string> problem;
    if (!file.read()) {
        problem = file.reason;
    } else {
        problem = fontFileProblem(file.bytes);
    }
    TTF_Font* font = problem ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        refused.insert(path);
        logWarning("text label: cannot open font %s (%s)", fontAsset.c_str(),
                   problem ? problem->c_str() : TTF_GetError());
    }
    fonts.emplace(key, font);
    return font;
}

int wrappedAlign(HAlign align) {
    switch (align) {
        case HAlign::Left:
            return TTF_WRAPPED_ALIGN_LEFT;
        case HAlign::Centre:
            return TTF_WRAPPED_ALIGN_CENTER;
        case HAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

/// Where a block of `content` pixels starts inside `room` pixels for an alignment given
/// as 0 (start), 1 (middle) or 2 (end).
int alignedOffset(int room, int content, int where) {
    return (room - content) * where / 2;
}

/// Places rendered text inside a box of the given size (one side may be 0: the text's own).
SDL_Surface* placeInBox(SDL_Surface* text, Size box, HAlign hAlign, VAlign vAlign) {
    const int w = box.width > 0 ? int(std::lround(box.width)) : text->w;
    const int h = box.height > 0 ? int(std::lround(box.height)) : text->h;
    SDL_Surface* boxed = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!boxed) return text;
    const int column = hAlign == HAlign::Left ? 0 : hAlign == HAlign::Centre ? 1 : 2;
    const int row = vAlign == VAlign::Top ? 0 : vAlign == VAlign::Centre ? 1 : 2;
    SDL_Rect place{alignedOffset(w, text->w, column), alignedOffset(h, text->h, row), text->w,
                   text->h};
    // A plain copy: blending over the transparent box would darken the glyph edges.
    SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(text, nullptr, boxed, &place);
    SDL_FreeSurface(text);
    return boxed;
}

}  // namespace

std::unique_ptr<TextLabel> TextLabel::create(const std::string& text, const std::string& fontAsset,
                                             float pointSize, Size box, HAlign hAlign,
                                             VAlign vAlign) {
    auto label = std::make_unique<TextLabel>();
    label->m_text = text;
    label->m_font = fontAsset;
    label->m_pointSize = pointSize;
    label->m_box = box;
    label->m_hAlign = hAlign;
    label->m_vAlign = vAlign;
    label->render();
    return label;
}

void TextLabel::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    render();
}

void TextLabel::setTextColour(Color3B colour) {
    // Glyphs are rendered white, so the node's tint gives them their colour.
    m_colour = colour;
    setColor(colour);
}

void TextLabel::render() {
    SDL_Surface* surface = nullptr;
    const int pixelSize = std::max(1, int(std::lround(m_pointSize)));
    TTF_Font* font = openFont(m_font, pixelSize);
    if (font && !m_text.empty()) {
        TTF_SetFontWrappedAlign(font, wrappedAlign(m_hAlign));
        const Uint32 wrapWidth = m_box.width > 0 ? Uint32(std::lround(m_box.width)) : 0;
        surface = TTF_RenderUTF8_Blended_Wrapped(font, m_text.c_str(),
                                                 SDL_Color{255, 255, 255, 255}, wrapWidth);
        if (!surface) {
            logWarning("text label: cannot render \"%s\" (%s)", m_text.c_str(), TTF_GetError());
        } else if (m_box.width > 0 || m_box.height > 0) {
            surface = placeInBox(surface, m_box, m_hAlign, m_vAlign);
        }
    }
    auto texture = surface ? std::make_shared<Texture>(surface, std::string{}) : Texture::empty();
    setTexture(texture);
    setContentSize(texture->size());
}

}  // namespace eng
