#pragma once
// A window that shows decoded video.
//
// The renderers draw on a drawing thread (the decode thread or a playback thread) and present what they
// drew; the window paints the latest presented picture on the UI thread. Two kinds of picture can be
// presented:
//   - an RGB image (the software path): the renderer draws into a back image of the client size and
//     presents it; the window keeps a copy and paints it;
//   - a video frame (the accelerated path): a YUV or RGB picture of the video size, which a child OpenGL
//     view uploads as textures, converts and scales on the GPU.
// Every Present call may come from any thread; repaints are requested on the UI thread and coalesced.
#include <QImage>
#include <QSize>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/render/VideoFrame.h"

class QPainter;

namespace platform {

class GlVideoView;

class VideoWindow : public QWidget {
public:
    explicit VideoWindow(QWidget* parent = nullptr);
    ~VideoWindow() override;

    // The client size as the UI thread last saw it (any thread).
    QSize ClientSize() const;

    // Software path: the window shows `image` from now on (a shared copy: writing into `image` again
    // detaches it from the window's). A 32-bit RGB image must be opaque (see MakeOpaque).
    void PresentImage(const QImage& image);
    // Sets the fourth byte of every pixel of a 32-bit RGB image to 0xFF, as the format wants it for
    // painting (the converters write 0 there); other formats are left as they are.
    static void MakeOpaque(QImage& image);
    // Paints on top of the presented image (for overlays drawn after a present); any thread. `paint` runs
    // under the window's present lock: it may take a lock of its own, but whoever holds that lock must
    // not call into this window meanwhile.
    void PaintPresented(const std::function<void(QPainter&, const QRect&)>& paint);
    // A copy of the presented image (null before the first one or while a video frame is shown).
    QImage PresentedImage() const;

    // Accelerated path: the window shows a copy of `frame` from now on, through its OpenGL view.
    void PresentFrame(const VideoFrame& frame);
    // Hands the latest presented frame to the caller (the OpenGL view) when it is newer than the one
    // the caller has; false when there is nothing new.
    bool TakeFrame(VideoFrame& into);

    // The OpenGL view once the first frame has been shown (UI thread); null before and where OpenGL
    // views cannot exist (the offscreen platform).
    GlVideoView* GlView() const { return glView_; }

    // Presented images painted so far (UI thread).
    int ImagesPainted() const { return imagesPainted_; }

    // True when the platform can host OpenGL views at all.
    static bool PlatformHasOpenGl();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Shown { Nothing, Image, Frame };
    void RequestRepaint();
    void Repaint();  // UI thread

    mutable std::mutex sizeMutex_;
    QSize clientSize_;

    mutable std::mutex presentMutex_;  // guards the fields below
    Shown shown_ = Shown::Nothing;
    QImage image_;
    VideoFrame frame_;
    uint64_t frameSerial_ = 0;

    std::atomic<bool> repaintQueued_{false};
    GlVideoView* glView_ = nullptr;  // child; UI thread only
    uint64_t takenSerial_ = 0;       // UI thread only (the view's last frame)
    int imagesPainted_ = 0;          // UI thread only
};

}  // namespace platform
