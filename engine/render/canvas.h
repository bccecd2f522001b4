#pragma once

#include <memory>
#include <string>

namespace eng {

class Node;
class SaveProgress;
class Texture;

/// Render-to-texture: draws a node tree into an off-screen picture of W × H pixels (the
/// design rectangle mapped onto it) and saves it as an RGBA PNG in the writable directory.
///
/// Like a GL render target, the texture shows upside down, so an image node that shows
/// texture() must be flipped vertically to appear upright. The saved PNG is upright.
class Canvas {
public:
    /// Null (with a log line) when no renderer exists or the target cannot be made.
    static std::unique_ptr<Canvas> create(int pixelWidth, int pixelHeight);
    ~Canvas();

    /// Draws `node` and its visible children, with the node's own transform applied to it
    /// as if its parent were the window. Every blend mode gives the same pixels on either
    /// back-end. Once the renderer has gone it only logs.
    void draw(Node& node);
    /// Saves as `fileName` inside the writable directory, through a temporary file and a
    /// rename. False (with a log line) when it cannot be written, also once the renderer
    /// has gone; the old file stays whole.
    bool saveToFile(const std::string& fileName);
    /// Draws `node` as draw() does and has the engine's saves (Engine::saves) save the
    /// picture as `fileName`, the bytes saveToFile writes for the same pixels, without a
    /// frame that pays for it all: the draws are taken now and go to the device a part as
    /// each of the next kDrawParts frames starts, the picture is read back a part as each of
    /// the kReadParts frames after them starts, and it is encoded and written off the game
    /// thread. The progress says when the
    /// file is whole. Drawing into the canvas or saving it sooner sends the rest at once (and
    /// the save then holds what was drawn last). When nothing can be read back (the renderer
    /// has gone, the device refuses) the save is done and failed, with its log line.
    std::shared_ptr<const SaveProgress> saveInBackground(Node& node, const std::string& fileName);
    /// The frames a picture drawn for saveInBackground goes to the device over: on the
    /// software renderer each part costs about a third of a frame of the screen it shows.
    static constexpr int kDrawParts = 3;
    /// The frames its picture is read back over.
    static constexpr int kReadParts = 4;
    std::shared_ptr<Texture> texture() const;
    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }

private:
    Canvas() = default;
    /// True, with a log line ending in `what`, when the renderer has gone.
    bool lost(const char* what) const;
    struct Impl;
    std::shared_ptr<Impl> m_impl;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace eng
