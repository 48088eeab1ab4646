/*
 * Opens a UDP socket on a background thread and sends talk audio through it as small framed
 * datagrams. Connect starts the thread, which resolves the host, publishes the socket under
 * socketLock_ and posts the outcome to the notify window. Send takes the same lock, so the socket
 * cannot be closed in the middle of a send.
 */
#include "media/AudioSender.h"

#include <cstring>

#include "common/WindowMessages.h"
#include "platform/Socket.h"

std::atomic<uint32_t> g_TalkSequence{0};

namespace {
constexpr int kResolveTimeoutMs = 5000;
}

CAudioSender::CAudioSender() = default;

CAudioSender::~CAudioSender() { Release(); }

void CAudioSender::SetNotify(platform::HWND window, uint32_t message) {
    // The message is stored before the window, so a Notify that sees a newly set window also finds
    // its message.
    notifyMessage_.store(message);
    notifyWindow_.store(window);
}

void CAudioSender::Notify(uintptr_t code) {
    platform::HWND window = notifyWindow_.load();
    if (window) platform::PostMessage(window, notifyMessage_.load(), code, 0);
}

bool CAudioSender::Connect(const QString& host, uint16_t port, int, int) {
    Disconnect();
    host_ = host.toUtf8().toStdString();
    port_ = port;
    // Disconnect has left cancel_ set, so it is cleared here, once the old thread is joined.
    cancel_.store(false);
    return connectThread_.Start([this] { ConnectThread(); });
}

void CAudioSender::ConnectThread() {
    sockaddr_in address{};
    platform::ResolveResult r = platform::ResolveIPv4(host_, port_, &address, kResolveTimeoutMs, &cancel_);
    if (r == platform::ResolveResult::Cancelled) return;
    if (r != platform::ResolveResult::Ok) {
        Notify(kTalkConnectFailed);
        return;
    }
    address_ = address;
    bool createFailed = false;
    int fd = platform::ConnectUdp(address, &createFailed);
    if (fd < 0) {
        Notify(createFailed ? kTalkSocketFailed : kTalkConnectFailed);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(socketLock_);
        // A Disconnect under way has already cleared connected_, so a cancelled connect closes its
        // own descriptor instead of publishing it.
        if (cancel_.load()) {
            platform::CloseSocket(&fd);
            return;
        }
        socket_ = fd;
        connected_.store(true);
    }
    Notify(kTalkConnected);
}

int CAudioSender::Send(const uint8_t* data, int length) {
    if (length < 0 || length > kTalkMaxPayload || (length > 0 && !data)) return 0;
    uint8_t packet[sizeof(TalkPacketHeader) + kTalkMaxPayload] = {};
    auto* header = reinterpret_cast<TalkPacketHeader*>(packet);
    uint32_t sequence = g_TalkSequence.fetch_add(1);
    // The two fields differ in byte order: sequence 0x12345 is written as 45 23, length 1000 as 03
    // E8.
    header->sequence[0] = static_cast<uint8_t>(sequence);
    header->sequence[1] = static_cast<uint8_t>(sequence >> 8);
    header->length[0] = static_cast<uint8_t>(length >> 8);
    header->length[1] = static_cast<uint8_t>(length);
    if (length > 0) std::memcpy(packet + sizeof(TalkPacketHeader), data, static_cast<size_t>(length));
    std::lock_guard<std::mutex> lock(socketLock_);
    // Lost datagrams are not reported: the camera does not acknowledge them either.
    if (socket_ >= 0) platform::SendDatagram(socket_, packet, sizeof(TalkPacketHeader) + static_cast<size_t>(length));
    return 1;
}

void CAudioSender::Disconnect() {
    connected_.store(false);
    cancel_.store(true);
    // Joined without socketLock_, which the connect thread may need in order to finish.
    connectThread_.Join();
    std::lock_guard<std::mutex> lock(socketLock_);
    platform::CloseSocket(&socket_);
}

void CAudioSender::Release() {
    notifyWindow_.store(0);
    notifyMessage_.store(0);
    Disconnect();
}
