#pragma once
// Sends a firmware package to the camera: every present entry as one multipart POST of
// /appupdate.cgi on a TCP connection of its own, a padded head block followed by the body in
// checksummed frames. Works on a thread of its own and reports progress, success and failure to its
// parent with WM_UPDATE_PROGRESS (wParam the uploader, payload an UpdateProgress). Once an entry is
// sent whole it reads the camera's answer for a bounded time: a status other than 2xx is a rejection;
// no answer (a closed connection, or silence while the camera writes the package) counts as taken.
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Message.h"
#include "platform/Thread.h"
#include "update/NRUpdaterPackage.h"

struct UpdateProgress {
    enum Status : int32_t { Progress = 0, Done = 1, Failed = 2 };
    int32_t status = Progress;
    int32_t context1 = 0;
    int32_t context2 = 0;
    int32_t percent = 0;  // 0..100
};

class CNRUpdater : public platform::MessageTarget {
public:
    CNRUpdater() = default;
    ~CNRUpdater() override;

    // Gives the uploader its window under `parent`, which receives the progress messages.
    virtual bool Create(platform::HWND parent);
    // 0 when the uploader has no window; else stores the target and the package path; 1.
    int SetTarget(const QString& host, int port, const QString& packagePath);
    // 1 when the upload thread was started; 0 otherwise (a failure also posts a status 2 record).
    int Start();

    // Set by the owner after Create: copied into every record; progress is posted only when notify != 0.
    void SetContext(int32_t context1, int32_t context2) {
        context1_ = context1;
        context2_ = context2;
    }
    void SetNotify(int32_t notify) { notify_ = notify; }
    // Limits of the resolution and connect, and of each send to a camera that does not read.
    void SetTimeouts(int connectMs, int sendMs) {
        connectTimeoutMs_ = connectMs;
        sendTimeoutMs_ = sendMs;
    }
    // How long the camera's answer to an entry is waited for.
    void SetAnswerWait(int ms) { answerWaitMs_ = ms; }
    static constexpr int kAnswerWaitMs = 5000;
    bool Uploading() const { return uploading_; }
    int32_t LastPercent() const { return lastPercent_; }
    int EntryCount() const { return entryCount_; }

protected:
    intptr_t OnMessage(platform::Message&) override { return 0; }

private:
    void Cleanup();
    void Post(int32_t status, int32_t percent);
    void UploadThread();
    bool BuildRequest(uint32_t dataOffset, int slot, int ordinal);
    bool SendEntry(int slot);
    bool Connect();
    bool SendPaced(const uint8_t* data, size_t size);
    bool CameraTookEntry();
    void UpdateProgressFromSent();
    int64_t GetRequestSize(int slot, int ordinal) const;
    void CloseSocket();
    void ClosePackage();

    platform::HWND parent_ = 0;
    int32_t context1_ = 0, context2_ = 0;
    std::atomic<int32_t> notify_{0};
    std::atomic<int32_t> lastPercent_{0};
    std::string host_;
    int port_ = 0;
    UpdatePackageFile package_;
    std::string packagePath_;
    int entryCount_ = 0;
    UpdatePackageHeader entries_[kUpdateSlots];
    std::vector<uint8_t> headBlock_, body_;
    int64_t totalBytes_ = 0, sentBytes_ = 0;
    std::atomic<bool> uploading_{false};
    std::atomic<bool> stop_{false};
    std::mutex socketMutex_;
    int socket_ = -1;
    int connectTimeoutMs_ = 10000;
    int sendTimeoutMs_ = 20000;
    int answerWaitMs_ = kAnswerWaitMs;
    platform::Thread thread_;
};
