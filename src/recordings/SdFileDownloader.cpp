/*
 * Downloads a camera recording with a hand-written HTTP request, one worker thread at a time.
 * Start copies the settings into a Job and starts WorkerThread, which runs Download, posts the
 * result and then waits on release_ until AbortWorker lets it go and joins it. So a worker whose
 * download is over still counts as running until the next Start, Cancel or Cleanup. To stop a
 * download, AbortWorker sets abort_ and shuts the socket down; mutex_ guards the socket and the
 * folder path.
 */
#include "recordings/SdFileDownloader.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <QUuid>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cgi/CapabilityGlobals.h"
#include "platform/Socket.h"
#include "platform/Text.h"
#include "platform/file/FileDialog.h"
#include "platform/file/FileOps.h"
#include "recordings/FileNameListItem.h"

namespace {

constexpr size_t kMaxHeader = 3000;

// What the response head says that the download needs.
struct ResponseHead {
    int status = 0;
    bool hasLength = false;
    uint64_t length = 0;
};

// Walks the head line by line; header names match in any letter case and the first usable
// Content-Length wins. "HTTP/1.1 200 OK" followed by "content-length: 1234" gives status 200 and
// length 1234. What cannot be read leaves the defaults, and Download refuses status 0.
ResponseHead ParseHead(const std::string& head) {
    ResponseHead r;
    size_t eol = head.find("\r\n");
    std::string statusLine = head.substr(0, eol);
    // "HTTP/1.1 200 OK": the code is the second word.
    size_t sp = statusLine.find(' ');
    if (statusLine.rfind("HTTP/", 0) == 0 && sp != std::string::npos) {
        size_t start = statusLine.find_first_not_of(' ', sp);
        if (start != std::string::npos) {
            size_t end = statusLine.find(' ', start);
            std::string code = statusLine.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Exactly three digits, so stoi cannot throw.
            if (code.size() == 3 && code.find_first_not_of("0123456789") == std::string::npos) r.status = std::stoi(code);
        }
    }
    size_t pos = eol == std::string::npos ? head.size() : eol + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(pos, end - pos);
        pos = end + 2;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (key != "content-length" || r.hasLength) continue;
        std::string value = line.substr(colon + 1);
        size_t a = value.find_first_not_of(" \t");
        size_t b = value.find_last_not_of(" \t");
        if (a == std::string::npos) continue;
        value = value.substr(a, b - a + 1);
        // A sign, a list such as "12, 12" or any other non-digit makes the line count as absent.
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) continue;
        r.hasLength = true;
        // A length too long to read is over every bound.
        r.length = value.size() > 18 ? UINT64_MAX : std::stoull(value);
    }
    return r;
}

// The bytes this user may still write in `folder`; none when that cannot be told.
uint64_t FreeSpace(const std::string& folder) {
    struct statvfs st {};
    // With 0 the limit in Download becomes 0, so a body with any bytes in it is refused.
    if (::statvfs(folder.c_str(), &st) != 0) return 0;
    return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
}

}  // namespace

// The folder name is picked once per object, so its downloads share one folder; Download creates
// it when first needed.
SdFileDownloader::SdFileDownloader()
    : basePath_(BasePathFor(g_PlayMode)),
      folderName_(QUuid::createUuid().toString(QUuid::WithBraces).toUpper()) {}

SdFileDownloader::~SdFileDownloader() { Cleanup(); }

QString SdFileDownloader::BasePathFor(uint32_t type) {
    return type ? QStringLiteral("/SD/EVENT/") : QStringLiteral("/SD/CONT/");
}

bool SdFileDownloader::IsValidRecordingName(const QString& name) { return FileNameListItem::IsRecordingFileName(name); }

std::string SdFileDownloader::FormatRequest(const std::string& basePath, const std::string& name,
                                            const std::string& host, uint32_t port) {
    std::string r = "GET " + basePath + name + " HTTP / 1.1\r\n";
    r += "Accept: text / html, application / xhtml + xml, */*\r\n";
    r += "Accept-Language: ko-KR\r\n";
    r += "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko\r\n";
    r += "Accept-Encoding: gzip, deflate\r\n";
    r += "Host: " + host + ":" + std::to_string(static_cast<int32_t>(port)) + "\r\n";
    r += "DNT: 1\r\n";
    // The connection may stay open after the reply, so Download stops by counting bytes when a
    // length was given.
    r += "Connection: Keep-Alive\r\n\r\n";
    return r;
}

// A running worker keeps the port and path copied into its Job; the new values count from the next
// Start.
void SdFileDownloader::Refresh() {
    port_ = g_CameraHttpPort;
    basePath_ = BasePathFor(g_PlayMode);
}

QString SdFileDownloader::FolderPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return QString::fromStdString(folderPath_);
}

// Sets abort_ before looking at the socket: a worker that has not stored its socket yet finds the
// flag right after SetSocket. The socket is only shut down here, to end a blocked transfer; the
// worker closes it itself. release_ is set only when there is a worker to take it, since a
// leftover signal would let the next worker past its wait. Blocks until the worker has ended.
void SdFileDownloader::AbortWorker() {
    abort_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        platform::ShutdownSocket(socket_);
    }
    if (worker_.Joinable()) {
        release_.Set();
        worker_.Join();
    }
}

int SdFileDownloader::Start(const QString& name, int mode) {
    if (worker_.Joinable()) {
        cancelled_ = 1;
        AbortWorker();
    }
    // Cleared only after the old worker is joined; any earlier, it could miss its abort and run
    // on.
    cancelled_ = 0;
    abort_ = false;
    Job job;
    job.name = name;
    job.mode = mode;
    job.host = platform::ToAnsi(host_);
    job.port = port_;
    job.basePath = platform::ToAnsi(basePath_);
    // Without a worker nobody would post the outcome, so the failure is posted from here; Start
    // returns 0 either way.
    if (!worker_.Start([this, job]() { WorkerThread(job); })) {
        SdDownloadResult result;
        result.status = -1;
        result.name = name;
        result.mode = mode;
        platform::PostMessage(notifyWindow_, notifyMessage_, 0, 0, platform::MakePayload<SdDownloadResult>(result));
    }
    return 0;
}

// The flag only labels the result; the download is aborted even when it is 0.
int SdFileDownloader::Cancel(int flag) {
    cancelled_ = flag;
    AbortWorker();
    return 0;
}

// Runs again from the destructor: a worker is ended each time, but the folder is removed only
// once. The join comes first so that no worker is still writing there.
void SdFileDownloader::Cleanup() {
    cancelled_ = 1;
    AbortWorker();
    if (cleanedUp_) return;
    cleanedUp_ = true;
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        folder = folderPath_;
    }
    platform::RemoveFolderAndFiles(folder);
}

void SdFileDownloader::WorkerThread(Job job) {
    SdDownloadResult result;
    int rc = Download(job, &result.localPath, &result.size);
    result.status = rc < 0 ? -1 : 0;
    result.cancelled = cancelled_;
    result.mode = job.mode;
    result.name = job.name;
    if (platform::IsWindow(notifyWindow_))
        platform::PostMessage(notifyWindow_, notifyMessage_, 0, 0, platform::MakePayload<SdDownloadResult>(result));
    release_.Wait();
}

void SdFileDownloader::SetSocket(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    socket_ = fd;
}

// Forgetting and closing happen under one lock; otherwise AbortWorker could shut down a descriptor
// number the system had already given to something else.
void SdFileDownloader::CloseOwnSocket(int* fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (socket_ == *fd) socket_ = -1;
    platform::CloseSocket(fd);
}

// Returns 0 with path and size, or -1 with an empty path and size 0; once there is a socket, each
// exit closes it.
int SdFileDownloader::Download(const Job& job, QString* localPath, int64_t* size) {
    *size = 0;
    localPath->clear();
    if (!IsValidRecordingName(job.name)) return -1;
    const std::string name = platform::ToAnsi(job.name);
    const std::string base = platform::PrivateCacheFolder();
    if (base.empty()) return -1;

    sockaddr_in address{};
    // abort_ is passed along because until SetSocket there is no stored socket for AbortWorker to
    // shut down.
    if (platform::ResolveIPv4(job.host, static_cast<uint16_t>(job.port), &address, connectTimeoutMs_, &abort_) !=
        platform::ResolveResult::Ok)
        return -1;
    int fd = platform::ConnectTcp(address, connectTimeoutMs_, &abort_);
    if (fd < 0) return -1;
    SetSocket(fd);
    // A cancel that came before the socket was known could not shut it down: look again.
    if (abort_) {
        CloseOwnSocket(&fd);
        return -1;
    }

    const std::string request = FormatRequest(job.basePath, name, job.host, job.port);
    if (!platform::SendAll(fd, request.data(), request.size(), ioTimeoutMs_)) {
        CloseOwnSocket(&fd);
        return -1;
    }

    // The head, one byte at a time so that nothing of the body is taken with it.
    std::string head;
    head.reserve(kMaxHeader);
    for (;;) {
        if (head.size() >= kMaxHeader) {
            CloseOwnSocket(&fd);
            return -1;
        }
        char c;
        if (platform::RecvSome(fd, &c, 1, ioTimeoutMs_) != 1) {
            CloseOwnSocket(&fd);
            return -1;
        }
        head.push_back(c);
        if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) break;
    }
    const ResponseHead response = ParseHead(head);
    if (response.status != 200) {
        CloseOwnSocket(&fd);
        return -1;
    }

    std::string folder;
    {
        // The folder is made only after a 200 reply and kept for later downloads; if making it
        // fails, folderPath_ stays empty and the next download tries again.
        std::lock_guard<std::mutex> lock(mutex_);
        if (folderPath_.empty()) {
            std::string made = base + "/" + platform::ToAnsi(folderName_);
            if (platform::EnsurePrivateFolder(made)) folderPath_ = made;
        }
        folder = folderPath_;
    }
    if (folder.empty()) {
        CloseOwnSocket(&fd);
        return -1;
    }

    // No recording is larger than its format can describe, and none may take more than the folder has.
    const uint64_t limit = std::min(sizeLimit_.load(), FreeSpace(folder));
    // For example, with 1,000,000,000 bytes free and the default size limit, a declared length of
    // 2,000,000,000 fails here, before the file is created.
    if (response.hasLength && response.length > limit) {
        CloseOwnSocket(&fd);
        return -1;
    }

    // A second download of the same name replaces the first.
    const std::string path = folder + "/" + name;
    ::unlink(path.c_str());
    int file = platform::CreateFileExclusive(path);
    if (file < 0) {
        CloseOwnSocket(&fd);
        return -1;
    }

    std::vector<char> buffer(64 * 1024);
    uint64_t remaining = response.length;
    int64_t written = 0;
    bool ok = true;
    while (!response.hasLength || remaining > 0) {
        size_t want = buffer.size();
        // Never asks for more than the body still has: of 100,000 bytes, once 65,536 have arrived,
        // at most 34,464 are requested.
        if (response.hasLength && remaining < want) want = static_cast<size_t>(remaining);
        long n = platform::RecvSome(fd, buffer.data(), want, ioTimeoutMs_);
        // Checked before writing, so the file never grows past the limit.
        if (n > 0 && static_cast<uint64_t>(written) + static_cast<uint64_t>(n) > limit) {
            ok = false;  // a body without a length that runs past the bound
            break;
        }
        if (n == 0) {
            // Without a length the camera ends the body by closing; with one, closing early cuts it short.
            ok = !response.hasLength;
            break;
        }
        if (n < 0) {
            ok = false;
            break;
        }
        const char* p = buffer.data();
        size_t left = static_cast<size_t>(n);
        while (left > 0) {
            // write may take only part of the buffer; p and left carry on from there, and an
            // interrupted call is repeated.
            ssize_t w = ::write(file, p, left);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            p += w;
            left -= static_cast<size_t>(w);
        }
        if (!ok) break;
        written += n;
        if (response.hasLength) remaining -= static_cast<uint64_t>(n);
    }
    // close can report a write error that write did not, so a failure here also discards the file.
    if (::close(file) != 0) ok = false;
    CloseOwnSocket(&fd);
    // A download that was aborted is never handed on as a recording, whatever arrived before.
    if (!ok || abort_) {
        ::unlink(path.c_str());
        return -1;
    }
    *localPath = QString::fromStdString(path);
    *size = written;
    return 0;
}

int32_t SdFileDownloader::SaveAs(QWidget* owner, const QString& initialName, QString* path) {
    (void)initialName;  // the platform dialog starts without a name
    platform::SaveFileDialogOptions options;
    options.filter = QStringLiteral("Avi Files (*.avi)");
    options.defaultSuffix = QStringLiteral("avi");
    options.overwritePrompt = true;
    QString chosen;
    if (!path || !platform::SaveFileDialog().Ask(owner, options, &chosen)) return kSaveNotDone;
    // *path changes only after the move, so after a failure it still names the downloaded file.
    if (!platform::MoveFileReplacing(platform::ToAnsi(*path), platform::ToAnsi(chosen))) return kSaveMoveFailed;
    *path = chosen;
    return 0;
}
