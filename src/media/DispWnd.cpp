/*
 * Carries one live stream from the network to the window. Connect opens a reader whose callback
 * delivers packets: video is stamped and queued, audio goes straight to the player. The decode
 * thread takes the queue over in batches, decodes, draws and paces itself, and after losing sync
 * it waits for a key frame. Status messages bring stream losses and talk results back to the
 * window. decoderMutex_ covers the decoder, renderer and snapshot, areaMutex_ the editors and
 * audioMutex_ the player; where the first two are nested here, decoderMutex_ is taken first.
 */
#include "media/DispWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

#include "cgi/CapabilityGlobals.h"
#include "common/MonitorRect.h"
#include "common/WindowMessages.h"
#include "media/AudioCapture.h"
#include "media/AudioPlayer.h"
#include "media/CpuFeatures.h"
#include "media/DisplayProbe.h"
#include "media/DrawDisp.h"
#include "media/PixelConvert.h"
#include "net/NetUtil.h"
#include "net/RtspCtrl.h"
#include "net/SplitUrl.h"
#include "platform/Tick.h"
#include "platform/decoder/Decoder.h"

using platform::CDecoder;
using platform::DEC_T;

namespace {

// Kinds without a decoder map to DEC_NONE, which makes DecodeAndDraw skip the packet before it
// touches the current decoder.
DEC_T DecoderTypeFor(uint8_t kind) {
    switch (kind) {
        case MEDIA_MJPEG: return platform::DEC_MJPEG;
        case MEDIA_H264: return platform::DEC_H264;
        case MEDIA_MPEG4: return platform::DEC_MPEG4;
        default: return platform::DEC_NONE;
    }
}

}  // namespace

// Milliseconds taken off the pause after each packet. A larger batch means the loop is further
// behind, so it gets shorter pauses to catch up.
uint32_t DispWnd::BatchAllowance(int32_t batch) {
    if (batch < 2) return 0;
    if (batch <= 4) return 10;
    if (batch <= 9) return 15;
    return 20;
}

uint32_t DispWnd::PacingPause(int drawn, uint32_t spentMs, int32_t batch) {
    if (drawn != 1) return 1;
    // Signed 64-bit arithmetic lets the remainder go below zero instead of wrapping. With 5 ms
    // spent in a batch of 3 the pause is 31 - 5 - 10 = 16; with 25 ms spent the remainder is -4
    // and the pause becomes 10.
    int64_t rest = 31 - static_cast<int64_t>(spentMs) - static_cast<int64_t>(BatchAllowance(batch));
    return rest <= 0 ? 10 : static_cast<uint32_t>(rest);
}

DispWnd::DispWnd() : platform::VideoWindow(nullptr) {
    // Without tracking, Qt reports moves only while a button is held, and the editors would miss
    // the rest.
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("DispWnd"));
}

DispWnd::~DispWnd() {
    // The reader and the decode thread have to end first, because that thread draws into the
    // window and calls the editors destroyed further down.
    Disconnect(1);
    StopDecodeThread();
    {
        std::lock_guard<std::recursive_mutex> lock(audioMutex_);
        player_.reset();
        capture_.reset();
    }
    KillTimer(kReconnectTimer);
    DestroyHandle();
    DestroyMouseHandlers();
}

int DispWnd::Create(QWidget* parent, platform::MessageTarget* owner) {
    owner_ = owner;
    setParent(parent);
    setGeometry(QRect());
    CreateHandle();
    ProbeDisplayCaps(this);
    CreateMouseHandlers();
    show();
    return 1;
}

// ---- connection ----

int DispWnd::Connect(int index, const QString& address, const QString& user, const QString& password,
                     int transport) {
    // Only the index and address are compared, so while a reader exists, the same stream asked for
    // with another user, password or transport keeps running as it is.
    if (index != -1 && index == streamIndex_ && holder_ && address == address_) return 1;
    Disconnect(0);
    // Tests for null, not for empty: an empty but non-null string counts as a new value and
    // replaces the stored one.
    bool reuse = index == -1 && address.isNull() && user.isNull() && password.isNull();
    if (!reuse) {
        address_ = address;
        user_ = user;
        password_ = password;
        streamIndex_ = index;
        host_.clear();
        SplitUrl(address_, nullptr, &host_, nullptr, nullptr);  // leaves the host empty when it does not split
    }
    synced_ = false;
    // An index of -1 means no stream number was given and is passed on as 0.
    holder_ = std::make_unique<CNetUtil>(static_cast<uint16_t>(streamIndex_ < 0 ? 0 : streamIndex_));
    tcp_ = transport;
    CRtspCtrl* reader = holder_->Ctrl();
    if (reader->Init(holder_.get(), this, &DispWnd::StreamPacketCallback)) {
        reader->useTcp = transport == 1 ? 1 : 0;
        reader->Open(address_, 554, user_, password_);
    }
    StartDecodeThread();
    return 1;
}

void DispWnd::StopDecodeThread() {
    // Cleared before the event is set, so that a loop woken by the event finds the flag at 0 and
    // leaves instead of starting another round.
    running_ = 0;
    if (decodeThread_.Joinable()) {
        stopEvent_.Set();
        decodeThread_.Join();
    }
}

void DispWnd::StartDecodeThread() {
    StopDecodeThread();
    running_ = 1;
    // Drops a signal left over from an earlier stop, which would otherwise cut short the new
    // thread's first wait.
    stopEvent_.ResetEvent();
    decodeThread_.Start([this] {
        platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
        DecodeLoop();
    });
}

// Takes the stream down from its source to the screen: first the reader, so no new packets arrive,
// then the decode thread, then the renderer, queues and decoder that thread was using. Connect
// calls it with 0, which keeps audio, talk-back and a pending reconnect timer but still leaves
// full screen.
void DispWnd::Disconnect(int full) {
    SetFullScreen(false);
    if (full) KillTimer(kReconnectTimer);
    holder_.reset();  // stops the reader
    // Must run without decoderMutex_ held: the thread takes that mutex in DecodeAndDraw, and
    // joining it from under the lock could deadlock.
    StopDecodeThread();
    {
        std::lock_guard<std::recursive_mutex> lock(decoderMutex_);
        renderer_.reset();
        rendererWidth_ = rendererHeight_ = 0;
    }
    input_.Clear();
    work_.Clear();
    synced_ = false;
    {
        std::lock_guard<std::recursive_mutex> lock(decoderMutex_);
        decoder_.reset();
        decoderType_ = 0;
    }
    if (full) {
        EnableAudio(false);
        EnableTalk(false);
        std::lock_guard<std::recursive_mutex> lock(audioMutex_);
        if (player_) {
            player_->Close();
            player_.reset();
        }
        if (capture_) {
            capture_->Release();
            capture_.reset();
        }
    }
}

void DispWnd::StreamPacketCallback(void* owner, StreamPacket* packet) {
    // The reader knows its owner as the message target it posts to.
    auto* self = dynamic_cast<DispWnd*>(static_cast<platform::MessageTarget*>(owner));
    if (self)
        self->OnStreamPacket(packet);
    else
        delete packet;
}

void DispWnd::OnStreamPacket(StreamPacket* raw) {
    // Ownership is taken at once, so a packet that is refused, of an unknown kind or already
    // played is freed on return.
    std::unique_ptr<StreamPacket> packet(raw);
    if (!packet || !running_.load()) return;
    if (packet->kind < MEDIA_G711A) {  // every kind below the first audio kind goes to the decoder
        // The arrival time; DecodeAndDraw measures a packet's age from it, and the present
        // observer its delay.
        packet->tick = platform::TickCount();
        packet->reserved1 = 0;
        input_.Push(std::move(packet));
    } else if (IsAudioKind(packet->kind)) {
        PlayAudio(packet->data.get(), packet->size, packet->kind);
    }
}

// ---- decode loop ----

void DispWnd::DecodeLoop() {
    while (running_.load()) {
        int32_t count = input_.Count();
        if (count <= 0) {
            if (stopEvent_.Wait(10)) stopEvent_.Set();  // keep the stop for the check below
            continue;
        }
        // At 45 waiting packets the whole queue is dropped rather than decoded late. The packets
        // after the gap depend on lost ones, so decoding resumes only at a key frame.
        if (count >= kBacklogLimit) {
            synced_ = false;
            input_.Clear();
            continue;
        }
        int32_t batch;
        {
            std::lock_guard<std::recursive_mutex> w(work_.Mutex());
            std::lock_guard<std::recursive_mutex> i(input_.Mutex());
            CStreamQ::SwapLocked(work_, input_);
            // Counted once for the whole batch, so each of its packets is paced by the same
            // allowance even as the queue empties.
            batch = work_.Count();
        }
        while (running_.load()) {
            std::unique_ptr<StreamPacket> packet;
            {
                std::lock_guard<std::recursive_mutex> w(work_.Mutex());
                packet = work_.Pop();
            }
            if (!packet) break;
            uint32_t t0 = platform::TickCount();
            int drawn = DecodeAndDraw(packet.get());
            uint32_t pause = PacingPause(drawn, platform::TickElapsed(platform::TickCount(), t0), batch);
            // The stop event doubles as the pause, so that a stop never waits out a frame period.
            if (stopEvent_.Wait(pause)) {
                stopEvent_.Set();
                break;
            }
        }
    }
    // The loop can see running_ at 0 before StopDecodeThread has set the event. Waiting here takes
    // that signal, so the thread does not end ahead of it.
    stopEvent_.Wait();
}

// The result steers the pacing more than it reports success: 1 earns a frame pause even when the
// decoder failed or has no picture yet, while 0 lets the loop go on after 1 ms.
int DispWnd::DecodeAndDraw(const StreamPacket* packet) {
    if (!packet) return 0;
    if (!synced_.load()) {
        if (packet->key != 1) return 0;
        synced_ = true;
    }
    if (!playback_) {
        // The signed difference survives a wrap of the tick counter: a packet stamped 0xFFFFFFF0
        // and read at 0x10 is 32 ms old. A negative age or one of 1000 ms or more drops the packet
        // and waits for a key frame; playback skips this test.
        int32_t age = static_cast<int32_t>(platform::TickCount() - packet->tick);
        if (age < 0 || age >= static_cast<int32_t>(kStaleMs)) {
            synced_ = false;
            return 0;
        }
    }
    DEC_T type = DecoderTypeFor(packet->kind);
    if (type == platform::DEC_NONE) return 0;

    std::lock_guard<std::recursive_mutex> lock(decoderMutex_);
    // A change of codec in mid-stream replaces the decoder. If the new one fails to start, none is
    // kept and the next packet tries again.
    if (!decoder_ || decoderType_ != type) {
        decoder_ = std::make_unique<CDecoder>();
        if (!decoder_->InitDec(type, sourceFormat_)) {
            decoder_.reset();
            decoderType_ = 0;
            return 0;
        }
        decoderType_ = type;
    }
    int rc = decoder_->Decode(0, 0, packet->size, packet->data.get());
    if (rc < 0) {
        // A decoder that reported an error is not reused; the next key frame starts a fresh one.
        decoder_.reset();
        decoderType_ = 0;
        synced_ = false;
        return 1;
    }
    if (rc == 0) return 1;
    int width = 0, height = 0;
    uint8_t* picture = decoder_->GetDecBuf(width, height);
    if (!picture || width <= 0 || height <= 0) return 0;
    // The renderer is built for one picture size, so it is made on the first picture and again
    // whenever the stream changes resolution.
    if (!renderer_ || width != rendererWidth_ || height != rendererHeight_) {
        bool forceGdi;
        {
            std::lock_guard<std::recursive_mutex> area(areaMutex_);
            // An active area editor asks for the GDI path. The mode is read only when a renderer
            // is created, so switching editors later does not by itself change the renderer.
            forceGdi = mouseMode_ != 0;
        }
        if (!CreateRenderer(width, height, forceGdi) || !renderer_) return 0;
    }
    renderer_->DrawFrame(0, 0, picture, 0);
    renderer_->BackEnd()->Present();
    DrawOverlay();
    ++framesDrawn_;
    if (presentObserver_) presentObserver_(platform::TickElapsed(platform::TickCount(), packet->tick));
    return 1;
}

bool DispWnd::CreateRenderer(int width, int height, bool forceGdi) {
    // DecodeAndDraw already holds this mutex when it calls here, which works because it is
    // recursive.
    std::lock_guard<std::recursive_mutex> lock(decoderMutex_);
    // The old renderer is released before the new one is created on the same window. On failure
    // none is left and the size is zeroed, so the next picture tries again.
    renderer_.reset();
    auto front = std::make_unique<CDrawDisp>();
    if (sourceFormat_ != 0 && front->Create(this, width, height, sourceFormat_, forceGdi)) {
        renderer_ = std::move(front);
        rendererWidth_ = width;
        rendererHeight_ = height;
        return true;
    }
    rendererWidth_ = rendererHeight_ = 0;
    return false;
}

void DispWnd::resizeEvent(QResizeEvent* e) {
    platform::VideoWindow::resizeEvent(e);
    ResetRenderer();
}

void DispWnd::ResetRenderer() {
    std::lock_guard<std::recursive_mutex> lock(decoderMutex_);
    if (renderer_ && renderer_->BackEnd()) renderer_->BackEnd()->OnSize(0);
}

// Shows the decoder's current picture again without decoding; it does nothing until there is both
// a decoder and a renderer.
void DispWnd::Redraw() {
    std::lock_guard<std::recursive_mutex> lock(decoderMutex_);
    if (!decoder_ || !renderer_) return;
    int width = 0, height = 0;
    uint8_t* picture = decoder_->GetDecBuf(width, height);
    if (!picture || width <= 0 || height <= 0) return;
    renderer_->DrawFrame(0, 0, picture, 0);
    renderer_->BackEnd()->Present();
}

// ---- messages ----

intptr_t DispWnd::OnMessage(platform::Message& msg) {
    switch (msg.message) {
        case WM_STREAM_STATUS: {
            if (!holder_) return -1;
            // A loss reported by a reader that has since been replaced must not tear down the new one.
            const uint64_t* serial = msg.PayloadAs<uint64_t>();
            if (serial && (!holder_->Ctrl() || *serial != holder_->Ctrl()->Serial())) return 0;
            if (msg.wParam == kStreamNotice) return 0;
            if (msg.wParam == kStreamReconnect) {
                Reconnect(1);
                return 0;
            }
            Disconnect(1);
            // Set after the disconnect, because a full Disconnect kills this very timer.
            SetTimer(kReconnectTimer, kReconnectDelayMs);
            return 0;
        }
        case WM_TALK_STATUS:
            OnTalkStatus(msg.wParam);
            return 0;
        case platform::WM_TIMER:
            if (msg.wParam == kReconnectTimer) {
                // Killed before reconnecting, so each loss leads to a single attempt; another loss
                // report arms it again.
                KillTimer(kReconnectTimer);
                Reconnect(1);
            }
            return 0;
        default:
            return 0;
    }
}

// ---- area editors ----

void DispWnd::CreateMouseHandlers() {
    std::lock_guard<std::recursive_mutex> lock(areaMutex_);
    // Only empty slots are filled, so an editor installed before the window was created is kept.
    for (auto& h : handlers_)
        if (!h) h = std::make_unique<DispWndMouseActionDefaultHandler>();
    mouseMode_ = 0;
    active_ = handlers_[0].get();
}

void DispWnd::DestroyMouseHandlers() {
    // The drawing thread is joined by now; nothing calls an editor after this.
    std::lock_guard<std::recursive_mutex> lock(areaMutex_);
    active_ = nullptr;
    mouseMode_ = 0;
    for (auto& h : handlers_) h.reset();
}

void DispWnd::SetMouseActionHandler(int mode, std::unique_ptr<IDispWndMouseActionHandler> handler) {
    if (mode < 1 || mode > 2 || !handler) return;
    std::lock_guard<std::recursive_mutex> lock(areaMutex_);
    handlers_[mode] = std::move(handler);
    // Replacing the slot has destroyed the previous editor, so active_ must move to the new one
    // under the same lock or it would dangle.
    if (mouseMode_ == mode) active_ = handlers_[mode].get();
}

void DispWnd::SetMouseActionMode(int mode) {
    if (mode < 0 || mode > 2) mode = 0;
    std::lock_guard<std::recursive_mutex> lock(areaMutex_);
    // CreateMouseHandlers sets the mode back to 0, so the requested mode is stored only after it.
    if (!handlers_[0]) CreateMouseHandlers();
    mouseMode_ = mode;
    active_ = handlers_[mode].get();
}

uint32_t DispWnd::KeyFlags(const QMouseEvent* e) const {
    uint32_t f = 0;
    // Qt's buttons() gives the state after the event: a press includes its own button, while a
    // left release reaches OnLButtonUp without MK_LBUTTON.
    if (e->buttons() & Qt::LeftButton) f |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) f |= MK_RBUTTON;
    if (e->buttons() & Qt::MiddleButton) f |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) f |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

void DispWnd::mousePressEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    {
        std::lock_guard<std::recursive_mutex> lock(areaMutex_);
        if (active_) {
            if (e->button() == Qt::LeftButton) active_->OnLButtonDown(KeyFlags(e), p.x(), p.y());
            else if (e->button() == Qt::RightButton) active_->OnRButtonDown(KeyFlags(e), p.x(), p.y());
        }
    }
    QWidget::mousePressEvent(e);
}

void DispWnd::mouseMoveEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    {
        std::lock_guard<std::recursive_mutex> lock(areaMutex_);
        if (active_) active_->OnMouseMove(KeyFlags(e), p.x(), p.y());
    }
    QWidget::mouseMoveEvent(e);
}

void DispWnd::mouseReleaseEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    {
        std::lock_guard<std::recursive_mutex> lock(areaMutex_);
        if (active_ && e->button() == Qt::LeftButton) active_->OnLButtonUp(KeyFlags(e), p.x(), p.y());
    }
    QWidget::mouseReleaseEvent(e);
}

void DispWnd::mouseDoubleClickEvent(QMouseEvent* e) {
    // The mode is copied out and areaMutex_ released before SetFullScreen, which takes
    // decoderMutex_ through ResetRenderer. The drawing thread takes the two in the opposite order,
    // so holding both here could deadlock.
    bool toggle;
    {
        std::lock_guard<std::recursive_mutex> lock(areaMutex_);
        toggle = mouseMode_ == 0;
    }
    if (toggle && e->button() == Qt::LeftButton) SetFullScreen(!fullScreen_);
    QWidget::mouseDoubleClickEvent(e);
}

void DispWnd::DrawOverlay() {
    std::lock_guard<std::recursive_mutex> lock(areaMutex_);
    if (!active_ || mouseMode_ == 0) return;  // the default editor draws nothing
    // Painted over each picture after it is presented, with areaMutex_ held so the editor cannot
    // be replaced while it draws.
    PaintPresented([this](QPainter& dc, const QRect& client) { active_->Draw(dc, client); });
}

// ---- full screen ----

void DispWnd::SetFullScreen(bool on) {
    if (on == fullScreen_) return;
    if (on) {
        // Saved while the window is still a child, since these coordinates are relative to the
        // parent it returns to.
        savedGeometry_ = geometry();
        // The monitor nearest to the top-level window this display sits in.
        platform::Rect monitor;
        const QRect area = GetMonitorRect(window(), &monitor) ? monitor.ToQRect() : QRect(0, 0, 1920, 1080);
        savedParent_ = parentWidget();
        setParent(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        setGeometry(area);
        // Qt hides a widget when its parent changes, so it has to be shown again.
        show();
        ResetRenderer();
        fullScreen_ = true;
    } else {
        setUpdatesEnabled(false);
        hide();
        setParent(savedParent_, Qt::Widget);
        setAttribute(Qt::WA_ShowWithoutActivating, false);
        ResetRenderer();
        setUpdatesEnabled(true);
        // Applied only once the old parent is back, because the saved rectangle is in that
        // parent's coordinates.
        setGeometry(savedGeometry_);
        show();
        update();
        fullScreen_ = false;
    }
}

// ---- digital zoom, adjustment, snapshot ----

void DispWnd::SetZoomRect(int x, int y, int width, int height) {
    std::lock_guard<std::recursive_mutex> lock(decoderMutex_);
    if (renderer_ && renderer_->BackEnd()) renderer_->BackEnd()->SetZoomRect(x, y, width, height);
}

void DispWnd::SetColorAdjust(int brightness, int contrast, int saturation, int hue) {
    std::lock_guard<std::recursive_mutex> lock(decoderMutex_);
    if (renderer_ && renderer_->BackEnd())
        renderer_->BackEnd()->SetColorAdjust(brightness, contrast, saturation, hue);
}

// Converts the decoder's current picture into a buffer reused between calls. The next call
// overwrites it, and a larger picture replaces it, so callers should copy what they want to keep.
const uint8_t* DispWnd::GetRgbFrame(int* width, int* height) {
    std::lock_guard<std::recursive_mutex> lock(decoderMutex_);
    if (!decoder_) return nullptr;
    int w = 0, h = 0;
    uint8_t* picture = decoder_->GetDecBuf(w, h);
    if (!picture || w <= 0 || h <= 0) return nullptr;
    // Widened before multiplying so that large pictures do not overflow an int; 1280 x 720 needs
    // 3,686,400 bytes.
    size_t need = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    if (!snapshot_ || snapshotSize_ < need) {
        snapshot_.reset(new uint8_t[need]());
        snapshotSize_ = need;
    }
    ConvertFunc convert = SimdSupported ? I420ToRGB32Mmx : I420ToRGB32;
    convert(snapshot_.get(), picture, w, h, 0, 0);
    if (width) *width = w;
    if (height) *height = h;
    return snapshot_.get();
}

// ---- audio output and talk-back ----

bool DispWnd::EnableAudio(bool on) {
    std::lock_guard<std::recursive_mutex> lock(audioMutex_);
    audioEnabled_ = on;
    // Once created, the player is only switched on and off here; a full Disconnect is what removes
    // it. Switching off without a player succeeds.
    if (!on || player_) {
        if (player_) player_->SetEnabled(on);
        return true;
    }
    player_ = std::make_unique<CWaveOutPlayer>();
    if (!player_->Start()) {
        player_.reset();
        audioEnabled_ = false;
        return false;
    }
    player_->SetEnabled(true);
    return true;
}

bool DispWnd::PlayAudio(const uint8_t* data, int size, uint8_t kind) {
    // Keeps the player alive during the call, as another thread may be switching audio off or
    // disconnecting.
    std::lock_guard<std::recursive_mutex> lock(audioMutex_);
    if (!player_ || !player_->IsEnabled()) return false;
    player_->Play(data, size, kind);
    return true;
}

// Turning talk on only starts the connection; the microphone starts in OnTalkStatus once the
// connected code arrives. The result is 1 in every case, so a failure shows only through TalkOn
// and WM_MIC_STATE.
int DispWnd::EnableTalk(bool on) {
    talk_ = on;
    if (on) {
        if (!capture_) capture_ = std::make_unique<CAudioCapture>();
        capture_->Stop();
        // The target is set before Connect, so that even an immediate outcome has a window to go
        // to.
        capture_->Sender()->SetNotify(Handle(), WM_TALK_STATUS);
        if (host_.isEmpty()) {
            // No camera host to send to: the microphone shows off at once.
            OnTalkStatus(kTalkConnectFailed);
        } else {
            capture_->Sender()->Connect(host_, TalkAudioPort);
        }
    } else if (capture_) {
        // Capture stops before the connection closes, so no more audio is produced for a closed
        // socket.
        capture_->Stop();
        capture_->Disconnect();
    }
    return 1;
}

void DispWnd::OnTalkStatus(uintptr_t code) {
    // A code can still arrive after a full disconnect has removed the capture object, and is then
    // ignored.
    if (!capture_) return;
    if (code == kTalkConnected) {
        capture_->Start();
        return;
    }
    // Every code other than connected ends the talk and tells the owner window that the microphone
    // is off.
    capture_->Stop();
    talk_ = false;
    if (owner_) platform::PostMessage(owner_->Handle(), WM_MIC_STATE, 0, 0);
}
