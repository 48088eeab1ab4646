#include "update/UpdateDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QMetaObject>

#include "cgi/CgiCommand.h"
#include "common/WindowMessages.h"
#include "platform/Text.h"
#include "platform/ui/Controls.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRProgressCtrl.h"
#include "ui/NRStatic.h"
#include "ui/SkinResources.h"
#include "ui/WaitDlg.h"
#include "update/NRUpdater.h"

using namespace platform;

namespace {
constexpr DialogTextItem kLabelTexts[] = {{1103, 2196}, {1104, 2197}, {1105, 2198},
                                          {1106, 2199}, {1107, 2200}, {1108, 2201}};

// One chooser shared by all pages, returned by reference so that SetPackageChooser can assign to
// it.
CUpdateDlg::PackageChooser& Chooser() {
    static CUpdateDlg::PackageChooser chooser;
    return chooser;
}

QString& LastPackageFolder() {
    static QString folder;
    return folder;
}

QString AskPackage(QWidget* owner, const QString& folder) {
    if (Chooser()) return Chooser()(owner, folder);
    return QFileDialog::getOpenFileName(owner, QString(), folder, QStringLiteral("System Files(*.bin)"));
}

// The package path label's border (the label itself is a plain text on the page colour).
constexpr uint32_t kPathBorderColor = 0x5A5853;
}  // namespace

QString CUpdateDlg::PackageFolder() {
    const QString& last = LastPackageFolder();
    // The remembered folder may have been removed since the last choice, hence the test for its
    // existence.
    return !last.isEmpty() && QDir(last).exists() ? last : QDir::homePath();
}

void CUpdateDlg::SetPackageChooser(PackageChooser chooser) { Chooser() = std::move(chooser); }

CUpdateDlg::CUpdateDlg(QWidget* parent) : Dialog(parent) {
    // Makes the page a child inside its parent instead of a window of its own.
    setWindowFlags(Qt::Widget);
    hide();
    CreateModeless();
}

CUpdateDlg::~CUpdateDlg() {
    KillTimer(kCountdownTimer);
    timerRunning_ = false;
    // Both waits are told to end before the page goes, and the uploader is destroyed while the
    // window it reports to still exists.
    if (uploadWait_) uploadWait_->EndDialog(IDOK);
    if (countdownWait_) countdownWait_->EndDialog(IDOK);
    uploader_.reset();
    updating_ = false;
}

bool CUpdateDlg::OnInitDialog() {
    LoadSkinResources();
    for (int n = 0; n < 4; ++n) new StaticText(this, kStepFirstId + n);
    for (int n = 0; n < 2; ++n) {
        warnings_[n] = new StaticText(this, kWarningFirstId + n);
        warnings_[n]->hide();
    }
    // The table's ids 1103 to 1108 are the four steps and two warnings made just above, so this
    // must follow their creation.
    LocalizeDialogItems(this, kLabelTexts, static_cast<int>(std::size(kLabelTexts)));

    title_ = new CNRStatic(this);
    title_->setObjectName(QStringLiteral("CNRStatic"));
    title_->format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    QString text;
    LoadLangString(text, 2130);
    title_->SetText(text, true);

    file_ = new CNRBitmapButton(this);
    file_->Create(WS_CHILD | WS_VISIBLE, this, kFileId);
    file_->imageList = &g_IlToolButtons;
    file_->baseIndex = 12;

    progress_ = new CNRProgressCtrl(this, kProgressId);
    progress_->SetRange(0, 100);
    progress_->SetPos(0);
    path_ = new StaticText(this, kPathId);

    text.clear();
    LoadLangString(text, 2030);
    apply_ = new CNRBitmapButton2(this, kApplyId, text);
    apply_->iconBase = 0;
    apply_->textAlign = 1;
    text.clear();
    LoadLangString(text, 2310);
    factory_ = new CNRBitmapButton2(this, kFactoryId, text);
    factory_->iconBase = 0;
    factory_->textAlign = 1;

    frame_ = new GroupBox(this, kGroupBoxId);
    // A new child lies on top of its siblings; the frame is made last and has to go beneath the
    // controls it surrounds.
    frame_->lower();
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setFont(g_SkinFont);
    setFont(g_SkinFont);
    // Set only once every control exists: Layout and the setters test it and then use most control
    // pointers unchecked.
    initialised_ = 1;
    Layout();
    return true;
}

void CUpdateDlg::Layout() {
    if (!initialised_) return;
    // Everything is placed from the centre line a. At width 600, a is 300: the frame spans 85 to
    // 515, the bar 100 to 500, and the step lines run from 225 to 510, five pixels short of the
    // frame's edge.
    const int a = width_ / 2, cx = width_;
    auto place = [](QWidget* w, int x, int y, int cw, int ch) {
        if (w) w->setGeometry(x, y, cw, ch);
    };
    place(title_, a - 50, 40, 100, 21);
    // The step lines end inside the frame, so that their background leaves its right edge alone.
    for (int n = 0; n < 4; ++n)
        place(GetDlgItem(this, kStepFirstId + n), a - 75, 105 + 25 * n, std::min(cx - 20, 285), 21);
    place(progress_, a - 200, 215, 400, 23);
    place(path_, a - 200, 250, 370, 23);
    place(file_, a + 173, 250, 27, 23);
    place(warnings_[0], a - 200, 280, 370, 25);
    place(warnings_[1], a - 200, 300, 370, 25);
    place(apply_, a - 150, 330, 110, 21);
    place(factory_, a - 30, 330, 180, 21);
    place(frame_, a - 215, 80, 430, 290);
}

void CUpdateDlg::resizeEvent(QResizeEvent*) {
    // Kept even before the controls exist, so that the Layout call in OnInitDialog finds the
    // current width.
    width_ = width();
    height_ = height();
    Layout();
}

void CUpdateDlg::paintEvent(QPaintEvent*) {
    PaintSkinPage(this, initialised_ != 0, width(), height());
    if (!initialised_ || !path_) return;
    QPainter p(this);
    p.setPen(ToQColor(kPathBorderColor));
    // The outline falls one pixel outside the label on each side: a label 370 wide gets a
    // rectangle 371 wide, which a one-pixel pen draws over 372 pixels.
    p.drawRect(path_->geometry().adjusted(-1, -1, 0, 0));
}

const QBrush* CUpdateDlg::OnCtlColor(CtlColorDC& dc, QWidget* child, int kind) {
    if (!initialised_ || kind != CTLCOLOR_STATIC) return nullptr;
    const int id = GetDlgCtrlID(child);
    dc.SetBkColor(0x32302B);
    dc.SetTextColor(id == kWarningFirstId || id == kWarningFirstId + 1 ? 0x0000FA : 0x1EB1FF);
    return &g_SkinBackBrush;
}

QString CUpdateDlg::PathText() const { return path_ ? path_->text() : QString(); }

void CUpdateDlg::SetSystemInfo(const DeviceInfo& device) {
    const QString version = device.sysVersion.Str();
    // A version that is empty or made of dashes only, such as "---", counts as none and leaves the
    // controls as they are.
    bool other = false;
    for (QChar c : version) other = other || c != QLatin1Char('-');
    if (!other || !initialised_) return;
    progress_->SetPos(0);
    file_->setEnabled(true);
    apply_->setEnabled(true);
    factory_->setEnabled(true);
}

void CUpdateDlg::SetRecoveryMode(int recovery) {
    recovery_ = recovery;
    if (!initialised_) return;
    for (auto* w : warnings_) w->setVisible(recovery != 0);
    // Whatever the mode, the chosen package is forgotten, so Apply does nothing until a new one is
    // picked.
    packagePath_.clear();
    path_->setText(QString());
}

void CUpdateDlg::BeginSession(CCgiCommand* command) {
    // Kept but not owned: the object must stay valid for as long as Apply or factory default can
    // be pressed.
    command_ = command;
    if (!initialised_) return;
    progress_->SetPos(0);
    file_->setEnabled(true);
    apply_->setEnabled(true);
    factory_->setEnabled(true);
}

void CUpdateDlg::OnFileButton() {
    const QString chosen = AskPackage(this, PackageFolder());
    // A cancelled dialog keeps the earlier choice.
    if (chosen.isEmpty()) return;
    packagePath_ = chosen;
    LastPackageFolder() = QFileInfo(chosen).absolutePath();
    path_->setText(chosen);
}

void CUpdateDlg::PostToParent(uint32_t message, uintptr_t wParam) {
    if (WindowBase* area = ParentWindow(this)) PostMessage(area->Handle(), message, wParam, 0);
}

void CUpdateDlg::OnApply() {
    // Without a package nothing happens: the camera is not signed out for nothing. The label may show
    // a result by now; the package is the one chosen.
    if (!command_ || updating_ || packagePath_.isEmpty()) return;
    command_->LogOut();
    progress_->SetPos(0);
    // The factory button stays enabled; OnFactoryDefault turns clicks away while updating_ is set.
    // That is why the failure branch turns only these two back on.
    file_->setEnabled(false);
    apply_->setEnabled(false);
    const QString host = FromAnsi(command_->CameraHost().substr(0, 19));
    const int port = command_->Port();

    // Emptied first, so the old uploader is gone before the new one is constructed; a plain
    // assignment would have both alive for a moment.
    uploader_.reset();
    uploader_ = std::make_unique<CNRUpdater>();
    if (uploader_->Create(Handle())) {
        uploader_->SetContext(0, 0);
        uploader_->SetNotify(1);
    }
    uploader_->SetTarget(host, port, packagePath_);
    uploader_->Start();
    // Early enough after Start: posted reports are handled only when messages run again, which is
    // inside the wait below at the soonest.
    updating_ = true;
    PostToParent(WM_WORKAREA_LOCK, kWorkAreaLock);

    QString text;
    LoadLangString(text, 2241);
    // The uploader's final report may already have come in (it is posted, but a refusal is quick).
    // A page destroyed during the wait takes the dialog along and is not touched again.
    CWaitDlg::RunFor(this, text, true, &uploadWait_, [this] { return updating_; });
}

void CUpdateDlg::OnUpdateProgress(uintptr_t sender, const UpdateProgress* record) {
    if (!record) return;
    const UpdateProgress p = *record;
    // Reports of an uploader this page no longer has are old news.
    if (!uploader_ || sender != reinterpret_cast<uintptr_t>(uploader_.get())) return;
    switch (p.status) {
        case UpdateProgress::Progress: progress_->SetPos(p.percent); break;
        case UpdateProgress::Done:
            // With uploader_ empty, reports still queued from it fail the sender test above.
            uploader_.reset();
            {
                QString t;
                LoadLangString(t, 2193);
                path_->setText(t);
            }
            // Cleared before the wait is ended: if no wait is open yet, uploadWait_ is null and
            // this flag is what tells RunFor that the upload is over. File and Apply stay disabled
            // until SetSystemInfo or BeginSession.
            updating_ = false;
            progress_->SetPos(p.percent);
            if (uploadWait_) uploadWait_->EndDialog(IDOK);
            // The countdown's own modal wait starts once the upload's wait has ended.
            QMetaObject::invokeMethod(this, [this] { StartCountdown(); }, Qt::QueuedConnection);
            break;
        case UpdateProgress::Failed: {
            uploader_.reset();
            QString t;
            LoadLangString(t, 2194);
            // Only the label changes; packagePath_ is kept, so Apply can retry the same package.
            path_->setText(t);
            updating_ = false;
            file_->setEnabled(true);
            apply_->setEnabled(true);
            progress_->SetPos(0);
            if (uploadWait_) uploadWait_->EndDialog(IDOK);
            // The camera was signed out before the upload: the user may apply again, or leave.
            PostToParent(WM_WORKAREA_LOCK, kWorkAreaLockLeaveOnly);
            break;
        }
        default: break;
    }
}

QString CUpdateDlg::CountdownText(int remaining) const {
    QString t;
    LoadLangString(t, 2192);
    return t + QString::number(remaining);
}

void CUpdateDlg::StartCountdown() {
    KillTimer(kCountdownTimer);
    count_ = 0;
    timerRunning_ = SetTimer(kCountdownTimer, 1000);
    if (CWaitDlg::RunFor(this, CountdownText(kCountdownSeconds), true, &countdownWait_) != IDCANCEL) return;
    // Stop: the user is done waiting for the camera to come back. The camera session ended with the
    // update, so the sign-in ends here as at the end of the count.
    KillTimer(kCountdownTimer);
    timerRunning_ = false;
    PostToParent(WM_UPDATE_FINISHED, 0);
}

void CUpdateDlg::OnCountdownTick() {
    // The first tick shows 179 and the 180th shows 0, ends the wait and notifies the parent. A
    // tick that finds no wait, or a full count, stops the timer instead.
    if (countdownWait_ && count_ != kCountdownSeconds) {
        ++count_;
        countdownWait_->SetMessage(CountdownText(kCountdownSeconds - count_), true);
        if (count_ == kCountdownSeconds) {
            countdownWait_->EndDialog(IDOK);
            PostToParent(WM_UPDATE_FINISHED, 0);
        }
        return;
    }
    KillTimer(kCountdownTimer);
    timerRunning_ = false;
}

void CUpdateDlg::OnFactoryDefault() {
    if (!command_ || updating_) return;
    // Off for the length of the call only; both come back on whatever its outcome.
    apply_->setEnabled(false);
    factory_->setEnabled(false);
    command_->FactoryDefault();
    apply_->setEnabled(true);
    factory_->setEnabled(true);
}

intptr_t CUpdateDlg::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_UPDATE_PROGRESS: OnUpdateProgress(msg.wParam, msg.PayloadAs<UpdateProgress>()); return 0;
        case WM_TIMER:
            if (msg.wParam == kCountdownTimer) OnCountdownTick();
            return 0;
        case WM_COMMAND:
            if (HIWORD(msg.wParam) != BN_CLICKED) return 0;
            switch (LOWORD(msg.wParam)) {
                case kFileId: OnFileButton(); break;
                case kApplyId: OnApply(); break;
                case kFactoryId: OnFactoryDefault(); break;
                default: break;
            }
            return 0;
        default: return 0;
    }
}
