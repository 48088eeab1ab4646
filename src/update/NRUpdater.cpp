#include "update/NRUpdater.h"

#include <chrono>
#include <thread>

#include "common/WindowMessages.h"
#include "platform/Socket.h"
#include "platform/Text.h"

CNRUpdater::~CNRUpdater() {
    Cleanup();
    DestroyHandle();
}

void CNRUpdater::Cleanup() {
    stop_ = true;
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        platform::ShutdownSocket(socket_);
    }
    thread_.Join();
    CloseSocket();
    headBlock_.clear();
    body_.clear();
    ClosePackage();
}

bool CNRUpdater::Create(platform::HWND parent) {
    parent_ = parent;
    return CreateHandle() != 0;
}

int CNRUpdater::SetTarget(const QString& host, int port, const QString& packagePath) {
    if (!platform::IsWindow(Handle())) return 0;
    host_ = platform::ToAnsi(host);
    port_ = port;
    packagePath_ = platform::ToAnsi(packagePath);
    return 1;
}

void CNRUpdater::Post(int32_t status, int32_t percent) {
    if (!notify_ || !platform::IsWindow(Handle()) || !platform::IsWindow(parent_)) return;
    UpdateProgress p;
    p.status = status;
    p.context1 = context1_;
    p.context2 = context2_;
    p.percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    platform::PostMessage(parent_, WM_UPDATE_PROGRESS, reinterpret_cast<uintptr_t>(this), 0,
                          platform::MakePayload<UpdateProgress>(p));
}

void CNRUpdater::ClosePackage() { package_.Close(); }

int64_t CNRUpdater::GetRequestSize(int slot, int ordinal) const {
    const UpdatePackageHeader& h = entries_[slot];
    int64_t body = int64_t(UploadPartA(h.Name(), entryCount_, ordinal).size()) + int64_t(kUpdateHeaderSize) +
                   int64_t(h.size) + int64_t(UploadPartC().size());
    return int64_t(UploadHeadText(host_, body).size()) + body;
}

int CNRUpdater::Start() {
    if (uploading_ || package_.IsOpen()) return 0;
    auto fail = [this]() {
        ClosePackage();
        Post(UpdateProgress::Failed, lastPercent_);
        return 0;
    };
    if (!package_.Open(packagePath_)) return fail();
    for (int i = 0; i < kUpdateSlots; ++i) entries_[i] = package_.Header(i);
    entryCount_ = 0;
    int absent = 0;
    for (const auto& e : entries_) (e.Present() ? entryCount_ : absent)++;
    if (entryCount_ == 0) return fail();
    // A name that could end the multipart head's quoted file name (or its line) is never sent.
    for (const auto& e : entries_)
        if (e.Present() && !e.NameIsSafe()) return fail();

    // An estimate: the absent slots count too, and the head text without its padding.
    totalBytes_ = 0;
    for (int j = 0; j < kUpdateSlots; ++j) totalBytes_ += GetRequestSize(j, j - absent);
    thread_.Join();
    stop_ = false;
    if (!thread_.Start([this]() { UploadThread(); })) return fail();
    return 1;
}

void CNRUpdater::UploadThread() {
    lastPercent_ = 0;
    sentBytes_ = 0;
    uploading_ = true;
    Post(UpdateProgress::Progress, 0);
    int absentBefore = 0;
    for (int i = 0; i < kUpdateSlots; ++i) {
        if (!entries_[i].Present()) {
            ++absentBefore;
            continue;
        }
        if (!BuildRequest(entries_[i].offset, i, i - absentBefore) || !SendEntry(i)) {
            headBlock_.clear();
            headBlock_.shrink_to_fit();
            body_.clear();
            body_.shrink_to_fit();
            CloseSocket();
            Post(UpdateProgress::Failed, lastPercent_);
            uploading_ = false;
            return;
        }
    }
    headBlock_.clear();
    body_.clear();
    Post(UpdateProgress::Done, 100);
    uploading_ = false;
}

bool CNRUpdater::BuildRequest(uint32_t dataOffset, int slot, int ordinal) {
    const UpdatePackageHeader& h = entries_[slot];
    // The data must lie inside the package; a header that says otherwise is a damaged package.
    std::vector<uint8_t> data;
    if (!package_.ReadData(dataOffset, h.size, &data)) return false;
    body_ = BuildUploadBody(h, slot, ordinal, entryCount_, data.data(), data.size());
    headBlock_ = UploadHeadBlock(UploadHeadText(host_, int64_t(body_.size())));
    return true;
}

void CNRUpdater::CloseSocket() {
    std::lock_guard<std::mutex> lock(socketMutex_);
    platform::CloseSocket(&socket_);
}

bool CNRUpdater::Connect() {
    CloseSocket();
    sockaddr_in address{};
    if (platform::ResolveIPv4(host_, static_cast<uint16_t>(port_), &address, connectTimeoutMs_, &stop_) !=
        platform::ResolveResult::Ok)
        return false;
    int fd = platform::ConnectTcp(address, connectTimeoutMs_, &stop_);
    if (fd < 0) return false;
    std::lock_guard<std::mutex> lock(socketMutex_);
    socket_ = fd;
    // A stop that came before the socket was known could not shut it down.
    return !stop_;
}

// One send of the whole buffer, then the pause the camera needs between sends.
bool CNRUpdater::SendPaced(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    bool ok = !stop_ && platform::SendAll(socket_, data, size, sendTimeoutMs_);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    return ok;
}

void CNRUpdater::UpdateProgressFromSent() {
    if (totalBytes_ <= 0) return;
    double ratio = double(sentBytes_) / double(totalBytes_) * 100.0;
    int32_t percent = ratio >= 100.0 ? 100 : ratio <= 0.0 ? 0 : static_cast<int32_t>(ratio);
    if (percent > lastPercent_) {
        lastPercent_ = percent;
        Post(UpdateProgress::Progress, percent);
    }
}

bool CNRUpdater::SendEntry(int slot) {
    (void)slot;
    if (!Connect()) return false;
    if (!SendPaced(headBlock_.data(), headBlock_.size())) return false;
    sentBytes_ += int64_t(headBlock_.size());
    UpdateProgressFromSent();

    std::vector<uint8_t> frame(kUploadFrameSize);
    uint32_t counter = 0;
    for (size_t at = 0; at < body_.size(); at += kUploadPieceSize) {
        size_t piece = std::min(kUploadPieceSize, body_.size() - at);
        size_t n = BuildUploadFrame(body_.data() + at, piece, counter++, frame.data());
        if (!SendPaced(frame.data(), n)) return false;
        sentBytes_ += int64_t(piece);
        UpdateProgressFromSent();
    }
    const bool taken = CameraTookEntry();
    CloseSocket();
    return taken;
}

// The camera's answer to an entry sent whole: false only for a status line with a status other than
// 2xx (or when the uploader is being stopped). A camera that closes the connection or stays silent
// until the wait is over has taken the package as far as can be told.
bool CNRUpdater::CameraTookEntry() {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(answerWaitMs_);
    std::string answer;
    char buffer[512];
    while (answer.find('\n') == std::string::npos && answer.size() < 1024 && !stop_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        const long n = platform::RecvSome(socket_, buffer, sizeof buffer, static_cast<int>(left));
        if (n <= 0) break;  // closed, reset or timed out: no answer
        answer.append(buffer, static_cast<size_t>(n));
    }
    if (stop_) return false;
    // "HTTP/1.x NNN ...": the status is the three digits after the first space.
    if (answer.compare(0, 5, "HTTP/") != 0) return true;
    const size_t space = answer.find(' ');
    if (space == std::string::npos || answer.size() < space + 4) return true;
    const std::string code = answer.substr(space + 1, 3);
    if (code.find_first_not_of("0123456789") != std::string::npos) return true;
    return code[0] == '2';
}
