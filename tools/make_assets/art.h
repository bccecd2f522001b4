#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tools/make_assets/manifest.h"
#include "tools/make_assets/raster.h"

typedef struct _TTF_Font TTF_Font;

namespace assets {

/// Labels on the pictures, drawn with the pack's own font, or, for text in a script it lacks,
/// with the first of the script fonts that has every letter (right to left for Arabic).
class Lettering {
public:
    explicit Lettering(std::string fontPath, std::vector<std::string> scriptFonts = {});
    ~Lettering();
    Lettering(const Lettering&) = delete;
    Lettering& operator=(const Lettering&) = delete;

    bool ok() const;
    /// Draws centred text of `pixels` height with a dark outline of `outlinePx`.
    void draw(Canvas& c, const std::string& text, V2 centre, int pixels, Rgba fill, Rgba outline,
              int outlinePx);
    /// Draws text that fits a box `maxWidth` pixels wide (shrinking the size as needed).
    void drawFitted(Canvas& c, const std::string& text, V2 centre, int pixels, int maxWidth,
                    Rgba fill, Rgba outline, int outlinePx);

private:
    /// Which font (0 the pack's, then the script fonts) letters `text`.
    int fontFor(const std::string& text);
    /// The font `which` at a size and outline, shaping right to left (Arabic) or left to right.
    /// Each direction has fonts of its own: the direction is a setting of the font, so a font
    /// shared by both would measure and draw a text as the text before it had left it, which
    /// depends on which of the pack's threads drew what.
    TTF_Font* font(int which, int pixels, int outline, bool rightToLeft = false);
    std::vector<std::string> m_paths;
    std::map<std::tuple<int, int, int, bool>, TTF_Font*> m_fonts;
};

/// What a drawing routine may use besides its own line: the font and the other lines of the
/// manifest (composite pictures are made of other pictures).
struct ArtContext {
    Lettering* lettering = nullptr;
    std::function<const Entry*(const std::string&)> find;
};

/// True when a picture shape is known.
bool knownShape(const std::string& shape);
/// Draws the picture of a manifest line at its manifest size; nullopt for an unknown shape.
std::optional<Canvas> drawPicture(const Entry& e, const ArtContext& ctx);
/// Draws a manifest picture into any canvas, in that canvas's own mapping (for miniatures).
void drawInto(Canvas& c, const Entry& e, const ArtContext& ctx);
/// A small particle texture ("spot", "star", "heart", "ring", "drop").
Canvas particleTexture(const std::string& kind, int size);

}  // namespace assets
