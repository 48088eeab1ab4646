/*
 * Draws video frames as a textured rectangle in a QOpenGLWidget, with planar YUV turned into RGB
 * by a fragment shader. paintGL takes a frame from the window, uploads it when it is new or the
 * context has changed, and otherwise redraws from the textures. ready_ tells whether the GL
 * objects exist, dirty_ whether the kept frame still has to go up; initializeGL and ReleaseGl can
 * run several times as contexts come and go. A separate probe builds the same shaders off screen
 * and caches what the machine can do.
 */
#include "platform/render/GlVideoView.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <atomic>

#include "platform/render/VideoWindow.h"

namespace platform {

namespace {

// None of the sources has a #version line, so desktop OpenGL reads them as GLSL 1.10, where
// attribute, varying and texture2D belong.
const char* const kVertexShader = R"(
attribute vec2 position;
attribute vec2 texCoord;
varying vec2 coord;
void main() {
    coord = texCoord;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// BT.601 studio range: Y 16..235, U and V 16..240 around 128.
const char* const kYuvFragmentShader = R"(
uniform sampler2D planeY;
uniform sampler2D planeU;
uniform sampler2D planeV;
varying vec2 coord;
void main() {
    float y = 1.164383 * (texture2D(planeY, coord).r - 0.062745);
    float u = texture2D(planeU, coord).r - 0.501961;
    float v = texture2D(planeV, coord).r - 0.501961;
    gl_FragColor = vec4(y + 1.596027 * v, y - 0.391762 * u - 0.812968 * v, y + 2.017232 * u, 1.0);
}
)";

// Alpha is fixed at 1, so the unused fourth byte of a 32-bit picture cannot make the view
// translucent.
const char* const kRgbFragmentShader = R"(
uniform sampler2D picture;
varying vec2 coord;
void main() {
    gl_FragColor = vec4(texture2D(picture, coord).rgb, 1.0);
}
)";

// Needs a current context. On failure it returns null and puts the compiler's or linker's messages
// into `log` when one is given.
std::unique_ptr<QOpenGLShaderProgram> MakeProgram(const char* fragment, QString* log) {
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) ||
        !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment)) {
        if (log) *log = program->log();
        return nullptr;
    }
    // Locations take effect at link time, so they are bound before it; paintGL relies on 0 for
    // positions and 1 for texture coordinates.
    program->bindAttributeLocation("position", 0);
    program->bindAttributeLocation("texCoord", 1);
    if (!program->link()) {
        if (log) *log = program->log();
        return nullptr;
    }
    return program;
}

OpenGlCaps RunProbe() {
    OpenGlCaps caps;
    if (!VideoWindow::PlatformHasOpenGl()) {
        caps.reason =
            QStringLiteral("the platform \"%1\" has no OpenGL views").arg(QGuiApplication::platformName());
        return caps;
    }
    // Declared before the context so that it is destroyed after it.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create()) {
        caps.reason = QStringLiteral("no OpenGL context can be created");
        return caps;
    }
    if (!context.makeCurrent(&surface)) {
        caps.reason = QStringLiteral("the OpenGL context cannot be made current");
        return caps;
    }
    QOpenGLFunctions* gl = context.functions();
    GLint maxTexture = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    caps.maxTextureSize = maxTexture;
    caps.renderer = QString::fromLatin1(reinterpret_cast<const char*>(gl->glGetString(GL_RENDERER)));
    // A software renderer is only marked here; the shader checks below still run for it.
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"})
        caps.software = caps.software || caps.renderer.contains(QLatin1String(name), Qt::CaseInsensitive);
    // The fragment shaders declare no float precision, which GLSL ES demands, so an ES context is
    // turned down before they are tried.
    if (context.isOpenGLES() || !QOpenGLShaderProgram::hasOpenGLShaderPrograms(&context)) {
        caps.reason = QStringLiteral("the OpenGL context has no desktop shader programs");
    } else {
        QString log;
        // The trial programs are destroyed at once, while the context is still current. If both
        // fail, the second build has overwritten the log, so the reason shows the YUV messages.
        caps.rgb = MakeProgram(kRgbFragmentShader, &log) != nullptr;
        caps.planarYuv = MakeProgram(kYuvFragmentShader, &log) != nullptr;
        if (!caps.rgb && !caps.planarYuv)
            caps.reason = QStringLiteral("shader programs do not build: ") + log;
    }
    context.doneCurrent();
    return caps;
}

std::atomic<bool> g_softwareAccepted{false};

}  // namespace

const OpenGlCaps& ProbeOpenGl() {
    // The static makes the probe run once, on the first call, and later calls get the same answer.
    // The application object has to exist by then, since the probe asks for its platform.
    static const OpenGlCaps caps = RunProbe();
    return caps;
}

void SetSoftwareOpenGlAccepted(bool accepted) {
    g_softwareAccepted = accepted;
}
bool SoftwareOpenGlAccepted() {
    return g_softwareAccepted;
}

GlVideoView::GlVideoView(VideoWindow* window) : QOpenGLWidget(window), window_(window) {}

GlVideoView::~GlVideoView() {
    // The programs and textures need their context for a proper release, and it still exists here;
    // the base destructor would be too late.
    ReleaseGl();
    // The base class destroys the context; this object must not hear of it any more.
    if (context()) disconnect(context(), nullptr, this, nullptr);
}

void GlVideoView::initializeGL() {
    initializeOpenGLFunctions();
    // A context is made anew when the view moves to another top-level window (full screen).
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &GlVideoView::ReleaseGl,
            Qt::DirectConnection);
    yuvProgram_ = MakeProgram(kYuvFragmentShader, nullptr);
    rgbProgram_ = MakeProgram(kRgbFragmentShader, nullptr);
    glGenTextures(3, textures_);
    for (unsigned t : textures_) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Zero matches no real picture size, so the first upload in a new context allocates storage
    // instead of updating textures that have none yet.
    for (int i = 0; i < 3; ++i) textureWidth_[i] = textureHeight_[i] = 0;
    ready_ = true;
    dirty_ = true;  // the frame kept from an earlier context goes up again
}

void GlVideoView::ReleaseGl() {
    // Both the context's signal and the destructor lead here; the flag turns the second call into
    // a no-op.
    if (!ready_) return;
    ready_ = false;
    if (context()) {
        // Deletion acts on whichever context is current, and the signal can arrive while another
        // one is.
        makeCurrent();
        glDeleteTextures(3, textures_);
        yuvProgram_.reset();
        rgbProgram_.reset();
        doneCurrent();
    } else {
        yuvProgram_.reset();
        rgbProgram_.reset();
    }
    for (unsigned& t : textures_) t = 0;
}

bool GlVideoView::Upload() {
    const SurfacePixelFormat& fmt = frame_.format;
    struct PlaneUpload {
        const uint8_t* data;
        // rowPixels is the distance between row starts in pixels; it exceeds width when rows are
        // padded.
        int width, height, rowPixels;
        GLenum format, type;
    };
    PlaneUpload planes[3];
    int count = 0;
    if (fmt.IsPlanarYuv()) {
        // YV12 stores V before U, so the two plane indexes swap; texture 1 then holds U and
        // texture 2 holds V for either layout, as the shader expects.
        const bool yv12 = fmt.fourCCCode == kFourCCYV12;
        const uint8_t* u = frame_.Plane(yv12 ? 2 : 1);
        const uint8_t* v = frame_.Plane(yv12 ? 1 : 2);
        const int cw = frame_.width / 2, ch = frame_.height / 2;
        planes[0] = {frame_.Plane(0), frame_.width, frame_.height,
                     frame_.pitch,    GL_LUMINANCE, GL_UNSIGNED_BYTE};
        planes[1] = {u, cw, ch, frame_.pitch / 2, GL_LUMINANCE, GL_UNSIGNED_BYTE};
        planes[2] = {v, cw, ch, frame_.pitch / 2, GL_LUMINANCE, GL_UNSIGNED_BYTE};
        // A picture one pixel wide or high has no chroma samples after halving, so nothing is
        // uploaded. A 1920x1080 picture gets 960x540 chroma planes.
        count = (cw > 0 && ch > 0) ? 3 : 0;
    } else if (fmt.IsRgb()) {
        // Bits round up to whole bytes: 15 gives 2, 24 gives 3 and 32 gives 4. An 8-bit format
        // gives 1 and is refused below.
        const int bytes = int((fmt.rgbBitCount + 7) / 8);
        GLenum format = GL_BGRA, type = GL_UNSIGNED_BYTE;
        if (bytes == 3) format = GL_BGR;
        if (bytes == 2) type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        if (bytes < 2 || bytes > 4) return false;
        planes[0] = {frame_.Plane(0), frame_.width, frame_.height, frame_.pitch / bytes, format, type};
        count = 1;
    }
    if (count == 0) return false;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < count; ++i) {
        const PlaneUpload& p = planes[i];
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, p.rowPixels);
        // Packs both enums into one number for the comparison: GL_LUMINANCE (0x1909) with
        // GL_UNSIGNED_BYTE (0x1401) gives 0x14011909. Storage is allocated again only when the
        // size or this number changes.
        const unsigned kind = p.format | (p.type << 16);
        if (textureWidth_[i] != p.width || textureHeight_[i] != p.height || textureFormat_[i] != kind) {
            const GLint internal = p.format == GL_LUMINANCE ? GL_LUMINANCE : GL_RGB;
            glTexImage2D(GL_TEXTURE_2D, 0, internal, p.width, p.height, 0, p.format, p.type, p.data);
            textureWidth_[i] = p.width;
            textureHeight_[i] = p.height;
            textureFormat_[i] = kind;
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p.width, p.height, p.format, p.type, p.data);
        }
    }
    // Row length is context state; left set, it would skew later uploads of tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}

void GlVideoView::paintGL() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!ready_) return;
    // Without a new frame the old one stays in frame_, so a repaint after a resize still has a
    // picture.
    if (window_->TakeFrame(frame_)) dirty_ = true;
    if (frame_.Empty()) return;
    if (dirty_) {
        // On failure dirty_ stays set and the view stays black; the next paint tries again.
        if (!Upload()) return;
        dirty_ = false;
    }
    QOpenGLShaderProgram* program = frame_.format.IsPlanarYuv() ? yuvProgram_.get() : rgbProgram_.get();
    if (!program || !program->bind()) return;
    const int planes = frame_.format.IsPlanarYuv() ? 3 : 1;
    static const char* const kSamplers[2][3] = {{"planeY", "planeU", "planeV"},
                                                {"picture", nullptr, nullptr}};
    for (int i = 0; i < planes; ++i) {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
        program->setUniformValue(kSamplers[planes == 3 ? 0 : 1][i], i);
    }
    // Upload binds textures without choosing a unit, so unit 0 is made active again for the next
    // paint.
    glActiveTexture(GL_TEXTURE0);

    // The part of the picture to show (digital zoom) spans the whole view.
    QRectF src = frame_.source.isEmpty() ? QRectF(0, 0, frame_.width, frame_.height) : QRectF(frame_.source);
    // Texture coordinates are fractions of the picture: in a 1920 wide frame, a source with left
    // 480 and width 960 gives s0 = 0.25 and s1 = 0.75.
    const float s0 = float(src.left() / frame_.width), s1 = float((src.left() + src.width()) / frame_.width);
    const float t0 = float(src.top() / frame_.height), t1 = float((src.top() + src.height()) / frame_.height);
    // Corners run top left, top right, bottom left, bottom right, the order a triangle strip
    // needs. The top corners get t0 because the first uploaded row is the picture's top row and
    // lies at t = 0.
    const GLfloat positions[] = {-1, 1, 1, 1, -1, -1, 1, -1};
    const GLfloat coords[] = {s0, t0, s1, t0, s0, t1, s1, t1};
    program->enableAttributeArray(0);
    program->enableAttributeArray(1);
    // The arrays are passed as plain pointers into this stack frame; glDrawArrays reads them
    // before the function returns.
    program->setAttributeArray(0, GL_FLOAT, positions, 2);
    program->setAttributeArray(1, GL_FLOAT, coords, 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    program->disableAttributeArray(0);
    program->disableAttributeArray(1);
    program->release();
    // Counts only completed draws; the early returns above leave it unchanged.
    ++framesPainted_;
}

}  // namespace platform
