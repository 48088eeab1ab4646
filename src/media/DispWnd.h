#pragma once
// The child window that shows one live stream: it owns the stream's reader, two packet queues, the
// decode thread, the decoder and the renderer; it reconnects over TCP three seconds after a loss. It also
// carries the area editors, full screen and picture access, the audio player and talk-back.
#include <QRect>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "media/DispWndMouseAction.h"
#include "media/StreamQ.h"
#include "net/StreamPacket.h"
#include "platform/Message.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "platform/render/VideoWindow.h"

class CNetUtil;
class CDrawDisp;
class CWaveOutPlayer;
class CAudioCapture;
namespace platform {
class CDecoder;
}

class DispWnd : public platform::VideoWindow, public platform::MessageTarget {
public:
    static constexpr uint32_t kReconnectTimer = 1000;
    static constexpr uint32_t kReconnectDelayMs = 3000;
    static constexpr int32_t kBacklogLimit = 45;
    static constexpr uint32_t kStaleMs = 1000;

    DispWnd();
    ~DispWnd() override;

    // Makes the window a child of `parent`, which also receives its notifications (WM_MIC_STATE).
    int Create(QWidget* parent, platform::MessageTarget* owner = nullptr);

    // Connects stream `index` at `address`. Index -1 with no address, user or password reuses the
    // stored ones. Transport 1 = TCP, anything else UDP.
    int Connect(int index, const QString& address, const QString& user, const QString& password, int transport);
    int Reconnect(int transport) { return Connect(-1, QString(), QString(), QString(), transport); }
    // Full also stops audio, talk-back and the reconnect timer.
    void Disconnect(int full);
    void StartDecodeThread();

    static void StreamPacketCallback(void* owner, StreamPacket* packet);
    void OnStreamPacket(StreamPacket* packet);

    // Decodes and draws one video packet (the caller keeps it): 1 consumed, 0 nothing drawn.
    int DecodeAndDraw(const StreamPacket* packet);
    void Redraw();
    bool CreateRenderer(int width, int height, bool forceGdi);
    void ResetRenderer();

    // Area editors, full screen, picture access.
    void SetMouseActionMode(int mode);
    int MouseActionMode() const { return mouseMode_; }
    // Installs the editor for mode 1 (motion area) or 2 (privacy area); the window owns it.
    void SetMouseActionHandler(int mode, std::unique_ptr<IDispWndMouseActionHandler> handler);
    void DrawOverlay();
    void SetFullScreen(bool on);
    bool IsFullScreen() const { return fullScreen_; }
    void SetZoomRect(int x, int y, int width, int height);
    void SetColorAdjust(int brightness, int contrast, int saturation, int hue);
    // The last picture as 32-bit RGB (B, G, R, 0; top-down), owned by the window; null when none.
    const uint8_t* GetRgbFrame(int* width, int* height);

    // Audio output and talk-back.
    bool EnableAudio(bool on);
    bool AudioEnabled() const { return audioEnabled_.load(); }
    bool PlayAudio(const uint8_t* data, int size, uint8_t kind);
    int EnableTalk(bool on);
    bool TalkOn() const { return talk_; }
    void OnTalkStatus(uintptr_t code);

    // State.
    bool IsConnected() const { return holder_ != nullptr; }
    int StreamIndex() const { return streamIndex_; }
    QString Address() const { return address_; }
    QString Host() const { return host_; }
    int TcpFlag() const { return tcp_; }
    bool Synced() const { return synced_.load(); }
    uint64_t FramesDrawn() const { return framesDrawn_.load(); }
    // Called on the drawing thread after each presented picture with the milliseconds since its packet
    // arrived (set it before connecting; measurement only).
    void SetPresentObserver(std::function<void(uint32_t)> observer) { presentObserver_ = std::move(observer); }
    void SetPlayback(bool on) { playback_ = on ? 1 : 0; }
    bool IsPlayback() const { return playback_ != 0; }
    std::recursive_mutex& DecoderMutex() { return decoderMutex_; }
    std::recursive_mutex& AreaMutex() { return areaMutex_; }
    std::recursive_mutex& AudioMutex() { return audioMutex_; }
    CStreamQ& InputQueue() { return input_; }
    // Pause after a packet in a batch of `batch`: `drawn` is DecodeAndDraw's result, `spentMs` the time it
    // took. A frame period of 31 ms less the time spent and the batch's allowance, at least 10 ms.
    static uint32_t PacingPause(int drawn, uint32_t spentMs, int32_t batch);
    static uint32_t BatchAllowance(int32_t batch);

protected:
    intptr_t OnMessage(platform::Message& msg) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void DecodeLoop();
    void CreateMouseHandlers();
    void DestroyMouseHandlers();
    void StopDecodeThread();
    uint32_t KeyFlags(const QMouseEvent* e) const;

    std::unique_ptr<CNetUtil> holder_;
    std::atomic<int> running_{1};
    CStreamQ input_;
    CStreamQ work_;
    platform::MessageTarget* owner_ = nullptr;
    platform::Thread decodeThread_;
    platform::Event stopEvent_{platform::Event::Reset::Auto};
    std::unique_ptr<CDrawDisp> renderer_;
    std::unique_ptr<platform::CDecoder> decoder_;
    int sourceFormat_ = 16;
    int rendererWidth_ = 0;
    int rendererHeight_ = 0;
    std::recursive_mutex decoderMutex_;
    int streamIndex_ = -1;
    std::atomic<bool> synced_{false};
    int decoderType_ = 0;
    QString user_, password_, address_;
    int tcp_ = 1;
    QString host_;
    int playback_ = 0;
    std::atomic<uint64_t> framesDrawn_{0};
    std::function<void(uint32_t)> presentObserver_;

    // area editors
    std::recursive_mutex areaMutex_;
    int mouseMode_ = 0;
    IDispWndMouseActionHandler* active_ = nullptr;
    std::unique_ptr<IDispWndMouseActionHandler> handlers_[3];

    // full screen
    bool fullScreen_ = false;
    QWidget* savedParent_ = nullptr;
    QRect savedGeometry_;

    // snapshot
    std::unique_ptr<uint8_t[]> snapshot_;
    size_t snapshotSize_ = 0;

    // audio and talk-back
    std::recursive_mutex audioMutex_;
    std::unique_ptr<CWaveOutPlayer> player_;
    std::atomic<bool> audioEnabled_{false};
    std::unique_ptr<CAudioCapture> capture_;
    bool talk_ = false;
};
