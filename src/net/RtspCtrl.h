#pragma once
// The RTSP reader: opens one stream, finds its video and audio, and on a thread of its own hands every
// packet to its owner. A stream that cannot be opened or is lost posts WM_STREAM_STATUS (wParam kStreamLost) to
// the owner's window; the message's lParam is the reader and its payload the reader's serial number
// (Boxed<uint64_t>), so that a receiver can tell a loss of an old reader from one of the current.
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "net/NetCtrl.h"

struct AVFormatContext;
struct AVStream;

// Registers the network layer and routes the media library's log (errors only, never an address)
// once per process. Safe to call from any thread, any number of times.
void RtspLibraryInit();

// Builds the address that the reader opens: "rtsp://user:password@host[:port]/path" with the user
// name and password percent-encoded. An address without a port gets none (no bare ':'). False when the
// address does not split, its scheme is not rtsp (in any case) or the result would be longer than 255
// characters.
bool ComposeRtspAddress(const QString& address, const QString& user, const QString& password,
                        std::string* composed);

// The most one video packet of a stream of this coded size may hold: more than any picture of that size
// can take (three bytes a pixel and 1 MiB over), never more than kMaxVideoPacketCeiling. A stream whose
// size is not known (0) gets the ceiling. A larger packet is a lost stream.
constexpr size_t kMaxVideoPacketCeiling = size_t(16) << 20;
size_t MaxVideoPacketBytes(uint16_t width, uint16_t height);

class CRtspCtrl : public CNetCtrl {
public:
    CRtspCtrl();
    ~CRtspCtrl() override;

    int Open(const QString& address, uint16_t defaultPort, const QString& user,
             const QString& password) override;
    void Stop() override;

    // 1 = TCP, 0 = UDP; set directly before Open.
    std::atomic<int> useTcp{0};

    uint64_t Serial() const { return serial_; }

    // The silence after which opening or reading gives up (10000 ms); tests shorten it.
    static void SetTimeoutForTesting(uint32_t ms);
    static uint32_t Timeout();

    struct InterruptState {
        std::atomic<uint32_t> lastActivity{0};
        std::atomic<uint32_t> timeoutMs{10000};
        std::atomic<bool> stopRequested{false};
    };
    static int RtspInterruptCallback(void* opaque);

private:
    int OpenInput(int* videoIndex, uint8_t* videoKind, int* audioIndex, uint8_t* audioKind);
    void ReadThread();
    void ReportLoss();
    void Touch();

    platform::Thread readThread_;
    std::unique_ptr<platform::Event> stopEvent_;
    std::unique_ptr<platform::Event> openDoneEvent_;
    std::string address_;
    std::atomic<bool> reading_{false};
    AVFormatContext* format_ = nullptr;
    InterruptState interrupt_;
    uint64_t serial_;
};
