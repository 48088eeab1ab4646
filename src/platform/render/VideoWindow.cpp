/*
 * Passes pictures from drawing threads to the UI thread. A present stores the image or frame under
 * presentMutex_ and queues at most one repaint; Repaint then either updates the child OpenGL view,
 * which fetches the frame through TakeFrame, or hides that view and lets paintEvent draw the
 * image. The latest present decides which of the two is shown, and pictures replaced before a
 * repaint are never painted. The client size has its own mutex, so asking for it does not wait for
 * a paint in progress.
 */
#include "platform/render/VideoWindow.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <cstring>

#include "platform/render/GlVideoView.h"

namespace platform {

VideoWindow::VideoWindow(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background, so paintEvent has to cover the whole window itself, with
    // black when there is no image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    clientSize_ = size();
}

VideoWindow::~VideoWindow() = default;

bool VideoWindow::PlatformHasOpenGl() {
    if (!QGuiApplication::instance()) return false;
    const QString name = QGuiApplication::platformName();
    return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

QSize VideoWindow::ClientSize() const {
    std::lock_guard<std::mutex> lock(sizeMutex_);
    return clientSize_;
}

void VideoWindow::PresentImage(const QImage& image) {
    {
        std::lock_guard<std::mutex> lock(presentMutex_);
        // Shared, not copied: a renderer that draws into this image again gets a copy of its own then
        // (it avoids that by drawing the next picture into another image).
        image_ = image;
        shown_ = Shown::Image;
    }
    RequestRepaint();
}

void VideoWindow::PaintPresented(const std::function<void(QPainter&, const QRect&)>& paint) {
    {
        std::lock_guard<std::mutex> lock(presentMutex_);
        if (shown_ != Shown::Image || image_.isNull()) return;
        // If the renderer still shares this image, opening a painter on it detaches the window's
        // copy first, so the overlay does not show up in the renderer's picture.
        QPainter painter(&image_);
        paint(painter, image_.rect());
    }
    RequestRepaint();
}

QImage VideoWindow::PresentedImage() const {
    std::lock_guard<std::mutex> lock(presentMutex_);
    // A deep copy, made under the lock, so the caller's image is independent of later overlays.
    return shown_ == Shown::Image ? image_.copy() : QImage();
}

void VideoWindow::MakeOpaque(QImage& image) {
    if (image.format() != QImage::Format_RGB32) return;
    // 32-bit rows have no padding: one run over the whole image.
    auto* pixel = reinterpret_cast<uint32_t*>(image.bits());
    const size_t count = size_t(image.sizeInBytes()) / 4;
    for (size_t i = 0; i < count; ++i) pixel[i] |= 0xFF000000u;
}

void VideoWindow::PresentFrame(const VideoFrame& frame) {
    {
        std::lock_guard<std::mutex> lock(presentMutex_);
        frame_.format = frame.format;
        frame_.width = frame.width;
        frame_.height = frame.height;
        frame_.pitch = frame.pitch;
        frame_.source = frame.source;
        // Assigning into the existing vector reuses its memory when the capacity suffices, so a
        // steady stream of equal frames needs no new allocation here.
        frame_.bytes.assign(frame.bytes.begin(), frame.bytes.end());
        ++frameSerial_;
        shown_ = Shown::Frame;
    }
    RequestRepaint();
}

bool VideoWindow::TakeFrame(VideoFrame& into) {
    std::lock_guard<std::mutex> lock(presentMutex_);
    // After a swap frame_ holds the caller's older picture; the equal serials keep that one from
    // being handed out as new.
    if (frameSerial_ == takenSerial_ || frame_.Empty()) return false;
    takenSerial_ = frameSerial_;
    // The window's copy is only needed again when the next frame is written into it, which reuses
    // whichever buffer it then holds.
    std::swap(frame_, into);
    return true;
}

void VideoWindow::RequestRepaint() {
    // A repaint already waiting in the event queue will show the newest picture, so ten quick
    // presents lead to one queued call.
    if (repaintQueued_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the repaint reads any state: a present that arrives during Repaint
            // then queues another one. Clearing it afterwards could lose that picture.
            repaintQueued_ = false;
            Repaint();
        },
        Qt::QueuedConnection);
}

void VideoWindow::Repaint() {
    Shown shown;
    {
        // The lock covers only the read of the kind, so presenters are not held up while widgets
        // are created, shown or hidden.
        std::lock_guard<std::mutex> lock(presentMutex_);
        shown = shown_;
    }
    if (shown == Shown::Frame) {
        // The view is created on the first frame, here on the UI thread, where widgets must be
        // made. Being a child of this window, it is deleted with it.
        if (!glView_ && PlatformHasOpenGl()) {
            glView_ = new GlVideoView(this);
            glView_->setAttribute(Qt::WA_TransparentForMouseEvents);
            glView_->setGeometry(rect());
        }
        if (glView_) {
            if (glView_->isHidden()) glView_->show();
            glView_->update();
        }
        return;
    }
    if (glView_ && !glView_->isHidden()) glView_->hide();
    update();
}

void VideoWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Held for the whole paint, so a present or an overlay from another thread waits and cannot
    // change the image halfway through.
    std::lock_guard<std::mutex> lock(presentMutex_);
    if (shown_ != Shown::Image || image_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    if (image_.size() == size()) {
        painter.drawImage(0, 0, image_);
    } else {
        // Resized since the last present: the picture stretched until the next one comes.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), image_);
    }
    ++imagesPainted_;
}

void VideoWindow::resizeEvent(QResizeEvent* event) {
    {
        std::lock_guard<std::mutex> lock(sizeMutex_);
        clientSize_ = size();
    }
    // The view is placed by hand to fill the window, so it has to follow each resize.
    if (glView_) glView_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void VideoWindow::showEvent(QShowEvent* event) {
    {
        std::lock_guard<std::mutex> lock(sizeMutex_);
        clientSize_ = size();
    }
    QWidget::showEvent(event);
}

}  // namespace platform
