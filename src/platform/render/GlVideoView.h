#pragma once
// The OpenGL view of a video window: uploads the latest frame as textures (three planes for the planar
// YUV layouts, one for RGB), converts YUV to RGB (BT.601, studio range) and scales on the GPU.
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QString>
#include <memory>

#include "platform/render/VideoFrame.h"

class QOpenGLShaderProgram;

namespace platform {

class VideoWindow;

// What an OpenGL context on this display can do for the video views.
struct OpenGlCaps {
    bool rgb = false;        // RGB pictures can be shown
    bool planarYuv = false;  // planar YUV pictures can be converted on the GPU
    int maxTextureSize = 0;
    bool software = false;  // the renderer is a software rasterizer, not a GPU
    QString renderer;       // GL_RENDERER
    QString reason;         // why not, when neither
};

// Tries a context once per process (UI thread) and keeps the answer. Offscreen and minimal platforms
// have none.
const OpenGlCaps& ProbeOpenGl();

// Whether a software rasterizer counts as an accelerated path (off by default: it costs more processor
// time than the software path; tests and benchmarks on a virtual display turn it on).
void SetSoftwareOpenGlAccepted(bool accepted);
bool SoftwareOpenGlAccepted();

class GlVideoView : public QOpenGLWidget, protected QOpenGLFunctions {
public:
    explicit GlVideoView(VideoWindow* window);
    ~GlVideoView() override;

    // Frames drawn since creation (UI thread).
    int FramesPainted() const { return framesPainted_; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    bool Upload();
    void ReleaseGl();

    VideoWindow* window_;
    VideoFrame frame_;
    std::unique_ptr<QOpenGLShaderProgram> yuvProgram_;
    std::unique_ptr<QOpenGLShaderProgram> rgbProgram_;
    unsigned textures_[3] = {0, 0, 0};
    int textureWidth_[3] = {0, 0, 0};
    int textureHeight_[3] = {0, 0, 0};
    unsigned textureFormat_[3] = {0, 0, 0};
    bool ready_ = false;
    bool dirty_ = false;
    int framesPainted_ = 0;
};

}  // namespace platform
