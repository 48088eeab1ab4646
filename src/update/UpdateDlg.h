#pragma once
// The firmware update page: the user picks a package (*.bin) and presses Apply; the page signs out of
// the camera, uploads the package with a CNRUpdater while the work area is locked and a wait dialog
// shows, and after a successful upload counts the camera's 180-second restart down before it tells
// the work area that the sign-in has ended. Also the camera's factory default, and the recovery
// warnings.
#include <QString>
#include <functional>
#include <memory>

#include "platform/ui/Dialog.h"
#include "update/PageInterfaces.h"

class CCgiCommand;
class CNRBitmapButton;
class CNRBitmapButton2;
class CNRProgressCtrl;
class CNRStatic;
class CNRUpdater;
class CWaitDlg;
struct UpdateProgress;
namespace platform {
class GroupBox;
class StaticText;
}

class CUpdateDlg : public platform::Dialog, public IUpdatePage {
public:
    static constexpr int kStepFirstId = 1103, kWarningFirstId = 1107, kProgressId = 1109, kPathId = 1110,
                         kFileId = 1111, kApplyId = 1112, kFactoryId = 1394, kGroupBoxId = 1001;
    static constexpr uint32_t kCountdownTimer = 2192;
    static constexpr int kCountdownSeconds = 180;

    // Asks the user for the package to upload, starting in `folder`; an empty text when the user
    // cancelled.
    using PackageChooser = std::function<QString(QWidget* owner, const QString& folder)>;
    // Replaces the platform's open-file dialog (tests); an empty chooser brings the dialog back.
    static void SetPackageChooser(PackageChooser chooser);

    explicit CUpdateDlg(QWidget* parent = nullptr);
    ~CUpdateDlg() override;

    // IUpdatePage
    void SetSystemInfo(const DeviceInfo& device) override;
    void SetRecoveryMode(int recovery) override;
    void BeginSession(CCgiCommand* command) override;

    void OnFileButton();
    void OnApply();
    void OnFactoryDefault();

    bool Updating() const { return updating_; }
    CNRUpdater* Uploader() const { return uploader_.get(); }
    CNRProgressCtrl* Progress() const { return progress_; }
    // The text label 1110 shows: the chosen package, or the last upload's result.
    QString PathText() const;
    // The package Apply uploads: the one chosen last, whatever the label shows since.
    const QString& PackagePath() const { return packagePath_; }
    // Where the package dialog opens: the folder of the last package chosen, else the user's home.
    static QString PackageFolder();
    CWaitDlg* UploadWaitDialog() const { return uploadWait_; }
    CWaitDlg* CountdownDialog() const { return countdownWait_; }
    int CountdownCount() const { return count_; }
    bool CountdownRunning() const { return timerRunning_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    intptr_t OnMessage(platform::Message& msg) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

private:
    void OnUpdateProgress(uintptr_t sender, const UpdateProgress* progress);
    void StartCountdown();
    void OnCountdownTick();
    void Layout();
    QString CountdownText(int remaining) const;
    void PostToParent(uint32_t message, uintptr_t wParam);

    CCgiCommand* command_ = nullptr;
    QString packagePath_;
    int recovery_ = 0;
    bool updating_ = false;
    std::unique_ptr<CNRUpdater> uploader_;
    CWaitDlg* uploadWait_ = nullptr;
    CWaitDlg* countdownWait_ = nullptr;
    bool timerRunning_ = false;
    int count_ = 0;
    int initialised_ = 0;
    int width_ = 0, height_ = 0;
    CNRStatic* title_ = nullptr;
    CNRProgressCtrl* progress_ = nullptr;
    platform::StaticText* path_ = nullptr;
    CNRBitmapButton* file_ = nullptr;
    CNRBitmapButton2* apply_ = nullptr;
    CNRBitmapButton2* factory_ = nullptr;
    platform::StaticText* warnings_[2] = {nullptr, nullptr};
    platform::GroupBox* frame_ = nullptr;
};
