#pragma once
// Talk-back datagrams: a UDP socket connected to the camera's talk-back port on a short-lived
// thread, and one datagram per encoded capture buffer. The connect thread reports through the
// notify message (WM_TALK_STATUS codes).
#include <netinet/in.h>

#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/Message.h"
#include "platform/Thread.h"

// The head of every talk datagram, followed by the payload.
struct TalkPacketHeader {
    uint8_t reserved[2];  // zero
    uint8_t sequence[2];  // low 16 bits of the sequence counter, little-endian
    uint8_t length[2];    // payload bytes, big-endian
};
static_assert(sizeof(TalkPacketHeader) == 6);

constexpr int kTalkMaxPayload = 1000;
constexpr uint16_t kTalkDefaultPort = 5000;

// One counter for every sender of the process; the next datagram's sequence number.
extern std::atomic<uint32_t> g_TalkSequence;

class CAudioSender {
public:
    CAudioSender();
    CAudioSender(const CAudioSender&) = delete;
    CAudioSender& operator=(const CAudioSender&) = delete;
    ~CAudioSender();

    // Where the connect thread's codes go (the display window and WM_TALK_STATUS); 0 for nowhere.
    void SetNotify(platform::HWND window, uint32_t message);
    platform::HWND NotifyWindow() const { return notifyWindow_.load(); }
    uint32_t NotifyMessage() const { return notifyMessage_.load(); }
    // Posts `code` to the notify window, when one is set.
    void Notify(uintptr_t code);

    // Drops the current connection (cancelling and joining a connect still under way) and starts a
    // new connect thread for host:port; false when the thread cannot start. The outcome arrives as
    // the notify message: 0 connected, 256 no socket, 257 the host does not resolve (an empty host
    // included) or the socket does not connect.
    bool Connect(const QString& host, uint16_t port, int = 0, int = 0);
    // Sends one datagram: the header, then `length` payload bytes (at most kTalkMaxPayload). 1 when
    // it was handed to the socket or lost on the way, 0 when the length is refused.
    int Send(const uint8_t* data, int length);
    // Not connected any more; the connect thread is cancelled and joined before the socket closes.
    void Disconnect();
    // Clears the notify target and disconnects.
    void Release();

    bool IsConnected() const { return connected_.load(); }
    uint16_t Port() const { return port_; }

private:
    void ConnectThread();

    std::mutex socketLock_;  // the socket against a send on the capture thread
    int socket_ = -1;
    std::atomic<bool> connected_{false};
    sockaddr_in address_{};
    std::string host_;  // UTF-8
    uint16_t port_ = kTalkDefaultPort;
    platform::Thread connectThread_;
    std::atomic<bool> cancel_{false};
    std::atomic<platform::HWND> notifyWindow_{0};
    std::atomic<uint32_t> notifyMessage_{0};
};
