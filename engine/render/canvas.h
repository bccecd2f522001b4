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
    /// Has the engine's saves (Engine::saves) read the picture back as the next frame starts
    /// and encode and save it as `fileName` off the game thread, the bytes saveToFile writes
    /// for the same pixels; the progress says when the file is whole. Drawing into the canvas
    /// again before then changes what is saved. When nothing can be read back (the renderer
    /// has gone, the device refuses) the save is done and failed, with its log line.
    std::shared_ptr<const SaveProgress> saveInBackground(const std::string& fileName);
    std::shared_ptr<Texture> texture() const;
    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }

private:
    Canvas() = default;
    /// True, with a log line ending in `what`, when the renderer has gone.
    bool lost(const char* what) const;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace eng
