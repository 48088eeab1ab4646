#pragma once
// Fetches one recording from the camera's SD card into a private folder on this machine, on a worker
// thread of its own, and posts the outcome (an SdDownloadResult) to its notify window. The request is
// written by hand on a plain TCP socket in the camera's own format. Also offers the Save As step and
// removes its downloads and folder at the end.
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/Message.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

class QWidget;

// Carried as the payload of the notify message; the receiver owns it (the message does).
struct SdDownloadResult {
    int32_t status = 0;   // 0 downloaded, -1 failed
    QString name;         // the recording's file name as requested
    QString localPath;    // the file on this machine; empty on failure
    int64_t size = 0;     // bytes written to the local file
    int32_t cancelled = 0;
    int32_t mode = 0;     // as given to Start: 0 play, 1 save
};

class SdFileDownloader {
public:
    // Results of SaveAs other than 0 (saved).
    static constexpr int32_t kSaveNotDone = static_cast<int32_t>(0x80004001u);     // the user cancelled
    static constexpr int32_t kSaveMoveFailed = static_cast<int32_t>(0x80004005u);  // the file could not be moved
    // The largest recording the camera's AVI layout can hold: a RIFF chunk's 8-byte head and its
    // 32-bit size. A reply longer than this (or than the download folder's free space) fails.
    static constexpr uint64_t kMaxRecordingBytes = 8ull + 0xFFFFFFFFull;

    SdFileDownloader();
    SdFileDownloader(const SdFileDownloader&) = delete;
    SdFileDownloader& operator=(const SdFileDownloader&) = delete;
    ~SdFileDownloader();

    // Port from the camera's HTTP port global; base path by the recording play mode (UI thread).
    void Refresh();
    // Ends a running download first, then starts a worker for (name, mode). Returns 0.
    int Start(const QString& name, int mode);
    // cancelled := flag; aborts the worker's connection and waits for the worker to end. Returns 0.
    int Cancel(int flag);
    // Lets the user pick a place and moves the file named by *path there; on success *path is the new
    // path and the result 0; kSaveNotDone when the user cancelled, kSaveMoveFailed when the move failed.
    int32_t SaveAs(QWidget* owner, const QString& initialName, QString* path);
    // Aborts and waits for the worker, then removes the download folder and its files.
    void Cleanup();

    void SetNotify(platform::HWND window, uint32_t message) {
        notifyWindow_ = window;
        notifyMessage_ = message;
    }
    void SetHost(const QString& host) { host_ = host; }
    const QString& Host() const { return host_; }
    void SetPort(uint32_t port) { port_ = port; }
    uint32_t Port() const { return port_; }
    void SetBasePath(const QString& path) { basePath_ = path; }
    const QString& BasePath() const { return basePath_; }
    // Time limits of the resolution and connect, and of each wait for the camera's bytes.
    void SetTimeouts(int connectMs, int ioMs) {
        connectTimeoutMs_ = connectMs;
        ioTimeoutMs_ = ioMs;
    }
    // Lowers the size bound below kMaxRecordingBytes (the folder's free space bounds it too).
    void SetSizeLimit(uint64_t bytes) { sizeLimit_ = std::min(bytes, kMaxRecordingBytes); }
    const QString& FolderName() const { return folderName_; }
    QString FolderPath() const;

    // The recording list's own name rule (FileNameListItem::IsRecordingFileName); nothing else reaches
    // a path or a request.
    static bool IsValidRecordingName(const QString& name);
    // The camera's folder of one recording type: 1 event, 0 continuous.
    static QString BasePathFor(uint32_t type);
    // The request exactly as the camera expects it.
    static std::string FormatRequest(const std::string& basePath, const std::string& name, const std::string& host,
                                     uint32_t port);

private:
    struct Job {
        QString name;
        int mode = 0;
        std::string host;
        uint32_t port = 80;
        std::string basePath;
    };
    void WorkerThread(Job job);
    int Download(const Job& job, QString* localPath, int64_t* size);
    void AbortWorker();
    void SetSocket(int fd);
    void CloseOwnSocket(int* fd);

    QString host_;
    uint32_t port_ = 80;
    QString basePath_;
    platform::HWND notifyWindow_ = 0;
    uint32_t notifyMessage_ = 0;
    QString folderName_;
    int connectTimeoutMs_ = 10000;
    int ioTimeoutMs_ = 20000;

    platform::Thread worker_;
    platform::Event release_{platform::Event::Reset::Auto};
    std::atomic<int32_t> cancelled_{0};
    std::atomic<bool> abort_{false};
    std::atomic<uint64_t> sizeLimit_{kMaxRecordingBytes};

    mutable std::mutex mutex_;  // guards socket_ and folderPath_
    int socket_ = -1;
    std::string folderPath_;
    bool cleanedUp_ = false;
};
