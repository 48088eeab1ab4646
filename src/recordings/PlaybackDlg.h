#pragma once
// The Playback mode's player: downloads one recording from the camera's SD card behind a wait dialog,
// then plays it into a display window of its own on a play thread paced by the recording's frame time,
// or offers it for saving. Stop, play/pause and save buttons and the position / duration labels.
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/Sync.h"
#include "platform/Thread.h"
#include "platform/ui/Dialog.h"
#include "recordings/AviFileReader.h"
#include "recordings/PageInterfaces.h"
#include "recordings/PlaybackHandler.h"

class CNRBitmapButton;
class CNREdit;
class CWaitDlg;
class DispWnd;
class SdFileDownloader;
struct SdDownloadResult;

// The control colours of the two Playback-mode pages: edits, dialogs and labels light on the page colour.
const QBrush* PlaybackPageCtlColor(platform::CtlColorDC& dc, int kind);

class PlaybackDlg : public platform::Dialog, public IAviPlaybackHandler, public IPlaybackPage {
public:
    static constexpr int kNameLabelId = 1243, kNameId = 1239, kStopId = 1244, kPlayPauseId = 1246, kSaveId = 1266,
                         kPositionId = 1249, kSlashId = 1250, kDurationId = 1251;
    static constexpr uint32_t kLabelTimer = 1001;
    static constexpr int kPlayCell = 16, kPauseCell = 12;

    explicit PlaybackDlg(QWidget* parent = nullptr);
    ~PlaybackDlg() override;

    // IAviPlaybackHandler: mode 0 play, 1 save; type 1 event, 0 continuous. Returns once the download
    // has ended.
    int RequestAviFile(const QString& name, int mode, int type) override;
    // IPlaybackPage
    void SetCameraAddress(const QString& host, int port) override;
    IAviPlaybackHandler* PlaybackHandler() override { return this; }

    int StartPlayback(const QString& path);
    void StopPlayback();
    void OnStop();
    void OnPlayPause();
    void OnSave();
    void UpdateLabels();

    DispWnd* Display() const { return display_; }
    SdFileDownloader* Downloader() const { return downloader_.get(); }
    bool Running() const { return running_.load(); }
    bool Paused() const { return paused_.load(); }
    int Interval() const { return interval_; }
    QString FilePath() const { return filePath_; }
    QString Host() const { return host_; }
    int Port() const { return port_; }
    CWaitDlg* WaitDialog() const { return waitDlg_; }
    int PlayPauseCell() const;
    // Frames read so far (under the reader's lock).
    int32_t FramesRead();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    intptr_t OnMessage(platform::Message& msg) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

private:
    void OnDownloadDone(SdDownloadResult* result);
    void OnPlayEnd();
    void StartDownload(const QString& name, int mode, int type);
    void PrepareDownloader();
    void Pause();
    void SetButtons(bool enabled);
    void ShowPlayCell(int cell);
    void Layout();
    void PlayThread();
    void ReportSaveResult(int32_t result);

    std::unique_ptr<SdFileDownloader> downloader_;
    DispWnd* display_ = nullptr;
    std::unique_ptr<AviFileReader> reader_;
    // Held by the play thread for each read, decode and draw, and by the UI thread whenever it touches
    // the reader, so that a pause or a stop never lands inside a read.
    std::mutex readerMutex_;
    platform::Thread playThread_;
    bool threadStarted_ = false;
    platform::Event stopEvent_{platform::Event::Reset::Auto};
    platform::Event pacingEvent_{platform::Event::Reset::Auto};
    std::atomic<bool> running_{false};
    std::atomic<bool> paused_{true};
    int interval_ = 33;
    QString filePath_;
    QString host_;
    int port_ = 80;
    CWaitDlg* waitDlg_ = nullptr;
    int initialised_ = 0;
    int width_ = 0, height_ = 0;
    CNREdit* name_ = nullptr;
    CNRBitmapButton* stop_ = nullptr;
    CNRBitmapButton* playPause_ = nullptr;
    CNRBitmapButton* save_ = nullptr;
};
