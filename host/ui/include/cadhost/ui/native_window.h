#pragma once
// Windows as the graphics layer and the dialogs see them: something with a
// client size that can show a finished frame, and that can parent a dialog.

#include <cstdint>
#include <vector>

namespace cad {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// A frame in memory: 32-bit premultiplied ARGB pixels (0xAARRGGBB), rows
// from the top without padding.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    PixelImage() = default;
    PixelImage(int w, int h, std::uint32_t fill = 0xFFFFFFFFu)
        : width(w > 0 ? w : 0),
          height(h > 0 ? h : 0),
          pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}
    std::uint32_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool empty() const { return pixels.empty(); }
};

class NativeWindow {
public:
    virtual ~NativeWindow() = default;

    // Size of the client area in device pixels.
    virtual PixelSize clientSize() const = 0;
    // Shows a finished frame; a window on screen repaints itself with it.
    virtual void present(const PixelImage& frame) { (void)frame; }
    // The toolkit's own object behind the window (a QWidget* for the Qt
    // backend), or null for windows that only live in memory.
    virtual void* toolkitHandle() const { return nullptr; }
};

// A window that only lives in memory: it keeps the last frame shown in it.
// Used by the headless dialogs and for drawing pictures.
class OffscreenWindow : public NativeWindow {
public:
    explicit OffscreenWindow(PixelSize size) : size_(size) {}
    PixelSize clientSize() const override { return size_; }
    void resize(PixelSize size) { size_ = size; }
    void present(const PixelImage& frame) override {
        frame_ = frame;
        ++presentCount_;
    }
    const PixelImage& lastFrame() const { return frame_; }
    int presentCount() const { return presentCount_; }

private:
    PixelSize size_;
    PixelImage frame_;
    int presentCount_ = 0;
};

}  // namespace cad
