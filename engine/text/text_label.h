#pragma once

#include <memory>
#include <string>

#include "engine/scene/image_node.h"

namespace eng {

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Centre, Bottom };

/// One line (or a boxed block) of text rendered from a TrueType file, anchored at its
/// centre; its content size is the rendered text's size.
class TextLabel : public ImageNode {
public:
    /// `fontAsset` is an asset name ("fonts/Marker Felt.ttf"); `pointSize` is pixels per em.
    /// A missing font gives an empty label and one warning, never null.
    static std::unique_ptr<TextLabel> create(const std::string& text, const std::string& fontAsset,
                                             float pointSize, Size box = {},
                                             HAlign hAlign = HAlign::Centre,
                                             VAlign vAlign = VAlign::Top);

    void setString(const std::string& text);
    const std::string& string() const { return m_text; }
    void setTextColour(Color3B colour);
    Color3B textColour() const { return m_colour; }
    float pointSize() const { return m_pointSize; }
    const std::string& fontAsset() const { return m_font; }
    HAlign hAlign() const { return m_hAlign; }
    VAlign vAlign() const { return m_vAlign; }

private:
    void render();
    std::string m_text;
    std::string m_font;
    float m_pointSize = 12.0f;
    Size m_box;
    HAlign m_hAlign = HAlign::Centre;
    VAlign m_vAlign = VAlign::Top;
    Color3B m_colour{255, 255, 255};
};

}  // namespace eng
