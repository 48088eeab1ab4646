/*
 * Plays one SD card recording at a time in a page of its own. RequestAviFile stops what is
 * playing, closes the reader and downloads behind a wait dialog; the result comes back as a
 * message to OnDownloadDone, which either saves the file or hands it to StartPlayback. From there
 * a play thread reads, decodes and draws under readerMutex_, steered by the atomic flags running_
 * and paused_. Pausing leaves that thread alive; StopPlayback ends and joins it, and must run
 * before the reader or display is destroyed. The thread reports the end of the file by posting a
 * message, so labels and buttons are changed from the dialog's own handlers.
 */
#include "recordings/PlaybackDlg.h"

#include <QPainter>

#include "common/WindowMessages.h"
#include "media/DispWnd.h"
#include "platform/Tick.h"
#include "platform/ui/Controls.h"
#include "recordings/SdFileDownloader.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NREdit.h"
#include "ui/SkinResources.h"
#include "ui/WaitDlg.h"

using namespace platform;

namespace {
constexpr DialogTextItem kLabelTexts[] = {{1243, 2024}};
constexpr int kSaveFailedText = 2338;

std::string PathOf(const QString& path) { return path.toUtf8().toStdString(); }

// Hours, minutes and seconds by integer division: 3725 seconds gives 01:02:05. A negative count
// shows as 00:00:00.
QString Clock(int seconds) {
    if (seconds < 0) seconds = 0;
    return QString::asprintf("%02d:%02d:%02d", (seconds / 3600) % 60, (seconds / 60) % 60, seconds % 60);
}
}  // namespace

PlaybackDlg::PlaybackDlg(QWidget* parent) : Dialog(parent) {
    setWindowFlags(Qt::Widget);
    hide();
    CreateModeless();
}

// The play thread uses display_ and reader_, so it is joined before either is destroyed. The
// download is cancelled before the downloader is cleaned up and released.
PlaybackDlg::~PlaybackDlg() {
    StopPlayback();
    if (downloader_) {
        PrepareDownloader();
        downloader_->Cancel(1);
    }
    delete display_;
    display_ = nullptr;
    reader_.reset();
    if (downloader_) downloader_->Cleanup();
    downloader_.reset();
}

bool PlaybackDlg::OnInitDialog() {
    LoadSkinResources();
    setFont(g_SkinFont);
    new StaticText(this, kNameLabelId);
    LocalizeDialogItems(this, kLabelTexts, 1);
    name_ = new CNREdit(this, kNameId);
    name_->setReadOnly(true);
    new StaticText(this, kPositionId, QStringLiteral("00:00:00"));
    new StaticText(this, kSlashId, QStringLiteral("/"));
    new StaticText(this, kDurationId, QStringLiteral("00:00:00"));

    // Buttons start disabled, since there is nothing to play yet; OnDownloadDone enables them once
    // a recording has started.
    auto make = [this](int id, int cell) {
        auto* b = new CNRBitmapButton(this);
        b->Create(WS_CHILD | WS_VISIBLE | WS_DISABLED, this, id);
        b->imageList = &g_IlPlaybackIcons;
        b->baseIndex = cell;
        return b;
    };
    stop_ = make(kStopId, 0);
    playPause_ = make(kPlayPauseId, kPlayCell);
    save_ = make(kSaveId, 40);

    display_ = new DispWnd();
    display_->Create(this, this);
    display_->Disconnect(0);
    display_->SetPlayback(true);
    display_->StartDecodeThread();
    display_->show();

    reader_ = std::make_unique<AviFileReader>();
    downloader_ = std::make_unique<SdFileDownloader>();
    downloader_->SetNotify(Handle(), WM_AVI_DOWNLOAD_DONE);

    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setFont(g_SkinFont);
    // Set before Layout, which returns at once while this is 0.
    initialised_ = 1;
    Layout();
    return true;
}

// The host is cut to 259 characters. The address is handed to the downloader in StartDownload, so
// a change takes effect with the next request.
void PlaybackDlg::SetCameraAddress(const QString& host, int port) {
    host_ = host.left(259);
    port_ = port;
}

void PlaybackDlg::Layout() {
    if (!initialised_) return;
    const int cx = width_, cy = height_;
    // Each row is an id followed by left, top, right and bottom, unlike setGeometry below, which
    // takes a width and a height.
    const LayoutRow rows[] = {
        {kNameLabelId, 10, 20, 115, 41}, {kNameId, 115, 20, 630, 41},     {kStopId, 635, 20, 658, 41},
        {kPlayPauseId, 663, 20, 686, 41}, {kSaveId, 691, 20, 714, 41},    {kPositionId, 115, 48, 175, 69},
        {kSlashId, 177, 48, 187, 69},     {kDurationId, 189, 48, 249, 69},
    };
    ApplyLayoutTable(this, rows, static_cast<int>(std::size(rows)));
    if (display_) {
        // The size is clamped at 0 for a page smaller than the margins. A page of 800 by 600 gives
        // a display of 790 by 525, reaching the right and bottom edges.
        display_->setGeometry(10, 75, std::max(0, cx - 10), std::max(0, cy - 75));
        display_->ResetRenderer();
    }
}

void PlaybackDlg::resizeEvent(QResizeEvent*) {
    width_ = width();
    height_ = height();
    Layout();
}

void PlaybackDlg::paintEvent(QPaintEvent*) {
    PaintSkinPage(this, initialised_ != 0, width(), height());
    if (!initialised_) return;
    {
        QPainter p(this);
        DrawContext dc(p);
        DrawRectOutline(&dc, Rect(10, 75, width_, height_), 2, 0x5A5853);
    }
    // The play thread draws no frames while paused, so a repaint has to ask the display to draw
    // again.
    if (paused_.load() && display_) display_->Redraw();
}

void PlaybackDlg::showEvent(QShowEvent* e) {
    Dialog::showEvent(e);
    update();
}

// Hiding the page pauses a running playback. Showing it again does not resume; the user presses
// play.
void PlaybackDlg::hideEvent(QHideEvent* e) {
    Dialog::hideEvent(e);
    if (running_.load() && !paused_.load()) OnPlayPause();
}

// Shared with the recording list page. A null result means that no brush is supplied for that kind
// of control.
const QBrush* PlaybackPageCtlColor(CtlColorDC& dc, int kind) {
    if (kind != CTLCOLOR_EDIT && kind != CTLCOLOR_DLG && kind != CTLCOLOR_STATIC) return nullptr;
    dc.SetBkColor(0x32302B);
    dc.SetTextColor(0xFAFAFA);
    return &g_SkinBackBrush;
}

const QBrush* PlaybackDlg::OnCtlColor(CtlColorDC& dc, QWidget*, int kind) { return PlaybackPageCtlColor(dc, kind); }

void PlaybackDlg::SetButtons(bool enabled) {
    for (QWidget* b : {static_cast<QWidget*>(stop_), static_cast<QWidget*>(playPause_), static_cast<QWidget*>(save_)})
        if (b) b->setEnabled(enabled);
}

void PlaybackDlg::ShowPlayCell(int cell) {
    if (!playPause_) return;
    playPause_->baseIndex = cell;
    playPause_->update();
}

int PlaybackDlg::PlayPauseCell() const { return playPause_ ? playPause_->baseIndex : kPlayCell; }

int32_t PlaybackDlg::FramesRead() {
    std::lock_guard<std::mutex> lock(readerMutex_);
    return reader_ ? reader_->FramesRead() : 0;
}

void PlaybackDlg::PrepareDownloader() {
    downloader_->Refresh();
}

// The folder, host and port are set before Start, so that the transfer uses the values of this
// request.
void PlaybackDlg::StartDownload(const QString& name, int mode, int type) {
    PrepareDownloader();
    // The folder of the type the recording was listed under, whatever the list type is now.
    downloader_->SetBasePath(SdFileDownloader::BasePathFor(static_cast<uint32_t>(type)));
    downloader_->SetHost(host_);
    downloader_->SetPort(static_cast<uint32_t>(port_));
    downloader_->Start(name, mode);
}

// Blocks in the wait dialog until the download ends. For playing, the buttons go off here and come
// back in OnDownloadDone if playback starts. A save request closes the reader too, but leaves
// filePath_ alone, which lets OnSave reopen the earlier recording.
int PlaybackDlg::RequestAviFile(const QString& name, int mode, int type) {
    if (!initialised_) return 1;
    if (mode == 0) SetButtons(false);
    StopPlayback();
    {
        std::lock_guard<std::mutex> lock(readerMutex_);
        reader_->Close();
    }
    QString text;
    LoadLangString(text, 2229);
    // The dialog's pointer is passed by address, because OnDownloadDone needs waitDlg_ to end the
    // dialog from the message handler while this call is still waiting.
    const int result = CWaitDlg::RunFor(this, text, true, &waitDlg_, [&] {
        StartDownload(name, mode, type);
        return true;
    });
    // Here the page is already destroyed, so no member, downloader_ included, may be touched
    // before returning.
    if (result == CWaitDlg::kOwnerGone) return 1;  // the page went during the download
    PrepareDownloader();
    downloader_->Cancel(result == IDOK ? 0 : 1);
    return 1;
}

void PlaybackDlg::ReportSaveResult(int32_t result) {
    if (result == SdFileDownloader::kSaveMoveFailed) MessageBoxById(kSaveFailedText, MB_ICONEXCLAMATION, this);
}

// A status of 0 or more is a success: mode 1 goes to the save dialog, other modes play. A negative
// status brings up a message unless the user cancelled. When the file cannot be played, the
// buttons stay disabled.
void PlaybackDlg::OnDownloadDone(SdDownloadResult* result) {
    if (waitDlg_) waitDlg_->EndDialog(IDCANCEL);
    if (!result) return;
    if (result->status >= 0 && result->mode == 1) {
        downloader_->Refresh();
        QString path = result->localPath;
        ReportSaveResult(downloader_->SaveAs(this, result->name, &path));
    } else if (result->status >= 0) {
        if (StartPlayback(result->localPath)) {
            name_->setText(result->name);
            SetButtons(true);
        } else {
            MessageBoxById(2223, MB_ICONEXCLAMATION, this);
        }
    } else if (!result->cancelled) {
        MessageBoxById(2224, MB_ICONEXCLAMATION, this);
    }
}

// Returns 1 when the play thread is running and 0 when the file does not open or the thread does
// not start. The old thread is joined first, so two threads never share the reader.
int PlaybackDlg::StartPlayback(const QString& path) {
    StopPlayback();
    {
        std::lock_guard<std::mutex> lock(readerMutex_);
        reader_->Close();
        if (!reader_->Open(PathOf(path))) return 0;
        reader_->Rewind();
        interval_ = reader_->MillisecondsPerFrame();
    }
    // A file without a usable frame time plays at 33 ms a frame, about 30 frames a second.
    if (interval_ <= 0) interval_ = 33;
    // Both flags are set before the thread starts: with running_ still false its loop would end at
    // once. They are put back if the start fails.
    running_ = true;
    paused_ = false;
    filePath_ = path;
    threadStarted_ = playThread_.Start([this] { PlayThread(); });
    if (!threadStarted_) {
        running_ = false;
        paused_ = true;
        return 0;
    }
    SetTimer(kLabelTimer, 1000);
    ShowPlayCell(kPauseCell);
    UpdateLabels();
    return 1;
}

// One pass reads one packet and then waits for the rest of its frame time. At 40 ms a frame, a
// frame that took 12 ms is followed by a 28 ms wait; one that took 55 ms by none, and the lost 15
// ms are not made up. At the end of the file the thread pauses itself and keeps idling until
// StopPlayback, so a rewind can play the recording again.
void PlaybackDlg::PlayThread() {
    SetCurrentThreadPriority(ThreadPriority::AboveNormal);
    const int interval = interval_ > 0 ? interval_ : 33;
    while (running_.load()) {
        int32_t elapsed = 0;
        if (!paused_.load()) {
            const uint32_t t0 = TickCount();
            std::unique_ptr<StreamPacket> packet;
            bool video = false;
            {
                std::lock_guard<std::mutex> lock(readerMutex_);
                if (reader_ && reader_->HasFile() && reader_->ReadFrame(&packet) && packet) {
                    video = packet->kind == MEDIA_MJPEG || packet->kind == MEDIA_H264;
                    if (video && display_) display_->DecodeAndDraw(packet.get());
                } else {
                    paused_ = true;
                    PostMessage(Handle(), WM_AVI_PLAY_END, 0, 0);
                }
            }
            if (packet && !video) continue;  // audio and other chunks: no pacing
            // The difference is taken modulo 32 bits, so it stays right when the tick counter
            // wraps between the two readings.
            elapsed = static_cast<int32_t>(TickCount() - t0);
            if (elapsed < 0) elapsed = 0;
        }
        // Paused: one frame time per pass, so the thread sleeps instead of spinning.
        const int32_t wait = paused_.load() ? interval : interval - elapsed;
        if (wait > 0) pacingEvent_.Wait(static_cast<uint32_t>(wait));
    }
    // This wait takes the signal StopPlayback sets, which leaves the auto-reset event clear for
    // the next playback.
    stopEvent_.Wait();
}

// Does no more than stop the label timer when no thread was started. The caller must not hold
// readerMutex_: the thread may need it to finish its pass, and Join would then never return.
void PlaybackDlg::StopPlayback() {
    KillTimer(kLabelTimer);
    if (threadStarted_) {
        running_ = false;
        stopEvent_.Set();
        pacingEvent_.Set();  // ends a frame wait at once
        playThread_.Join();
        threadStarted_ = false;
        // The thread may have been decoding rather than waiting when the event was set. A signal
        // left over would cut short the first frame of the next playback.
        pacingEvent_.ResetEvent();
        ShowPlayCell(kPlayCell);
    }
}

void PlaybackDlg::Pause() {
    paused_ = true;
    // Taking the reader's lock waits for a read in progress to finish.
    std::lock_guard<std::mutex> lock(readerMutex_);
}

// Stop pauses and rewinds but keeps the thread and the open file, so the play button starts again
// from the first frame.
void PlaybackDlg::OnStop() {
    KillTimer(kLabelTimer);
    if (!paused_.load() && running_.load()) Pause();
    {
        std::lock_guard<std::mutex> lock(readerMutex_);
        if (reader_->HasFile()) reader_->Rewind();
    }
    ShowPlayCell(kPlayCell);
    UpdateLabels();
}

void PlaybackDlg::OnPlayPause() {
    if (running_.load()) {
        const bool pause = !paused_.load();
        if (pause)
            Pause();
        else
            paused_ = false;
    }
    // The flags are read again because the play thread can set paused_ itself at the end of the
    // file. The button shows what a click will do: the play cell while paused, the pause cell
    // while playing.
    if (running_.load() && paused_.load()) {
        KillTimer(kLabelTimer);
        ShowPlayCell(kPlayCell);
    } else {
        SetTimer(kLabelTimer, 1000);
        ShowPlayCell(kPauseCell);
    }
}

// Gives up the file handle while SaveAs works, then reopens the recording where it was. On success
// filePath_ takes the path SaveAs wrote back; otherwise the old path is reopened. Playback stays
// paused afterwards.
void PlaybackDlg::OnSave() {
    if (running_.load() && !paused_.load()) OnPlayPause();
    AviFilePosition position;
    bool hadFile = false;
    {
        std::lock_guard<std::mutex> lock(readerMutex_);
        hadFile = reader_->HasFile();
        if (hadFile) {
            position = reader_->CurrentPosition();
            reader_->CloseFileHandle();
        }
    }
    if (filePath_.isEmpty()) return;
    downloader_->Refresh();
    QString path = filePath_;
    const int32_t result = downloader_->SaveAs(this, filePath_, &path);
    if (result == 0) filePath_ = path;
    {
        std::lock_guard<std::mutex> lock(readerMutex_);
        if (hadFile) {
            reader_->OpenAt(PathOf(filePath_), position);
        } else if (reader_->Open(PathOf(filePath_))) {
            // No file was open (a save from the list closed it): the recording from its start.
            reader_->Rewind();
        }
    }
    ReportSaveResult(result);
}

// The position is whole seconds, frames read divided by the frame rate: 100 frames at 30 a second
// show 00:00:03. A rate of 0 shows zero instead of dividing. The lock is released before the
// labels are set.
void PlaybackDlg::UpdateLabels() {
    int position = 0, duration = 0;
    {
        std::lock_guard<std::mutex> lock(readerMutex_);
        const int fps = reader_ ? reader_->FramesPerSecond() : 0;
        position = fps > 0 ? reader_->FramesRead() / fps : 0;
        duration = reader_ ? reader_->Duration() : 0;
    }
    if (QWidget* w = GetDlgItem(this, kPositionId)) platform::SetWindowText(w, Clock(position));
    if (QWidget* w = GetDlgItem(this, kDurationId)) platform::SetWindowText(w, Clock(duration));
}

// The play thread has normally paused itself before posting this. If the user resumed in between,
// playback is paused again here, so that the play cell and the stopped timer match the state.
void PlaybackDlg::OnPlayEnd() {
    if (!paused_.load()) OnPlayPause();
    KillTimer(kLabelTimer);
    ShowPlayCell(kPlayCell);
    UpdateLabels();
}

intptr_t PlaybackDlg::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_AVI_DOWNLOAD_DONE: OnDownloadDone(msg.PayloadAs<SdDownloadResult>()); return 0;
        case WM_AVI_PLAY_END: OnPlayEnd(); return 0;
        case WM_TIMER:
            if (msg.wParam == kLabelTimer) UpdateLabels();
            return 0;
        case WM_COMMAND:
            if (HIWORD(msg.wParam) != BN_CLICKED) return 0;
            switch (LOWORD(msg.wParam)) {
                case kStopId: OnStop(); break;
                case kPlayPauseId: OnPlayPause(); break;
                case kSaveId: OnSave(); break;
                default: break;
            }
            return 0;
        default: return 0;
    }
}
