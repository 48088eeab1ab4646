// The work-area lock on the road a firmware upload takes: the real update page in the real work area
// against the simulator. The lock holds through every layout while the upload runs; after the camera
// rejected the package (the session being gone since the sign-out) the user can still log out.
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <QTimer>

#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRTabCtrl.h"
#include "ui/WaitDlg.h"
#include "update/NRUpdaterPackage.h"
#include "update/PackageTestSupport.h"
#include "update/UpdateDlg.h"
#include "workarea/SetupMenuDlg.h"
#include "workarea/WorkAreaTestSupport.h"

namespace {

class WorkAreaLockTest : public watest::WorkAreaTest {
protected:
    void TearDown() override {
        CUpdateDlg::SetPackageChooser(nullptr);
        watest::WorkAreaTest::TearDown();
    }
    bool AnyMenuButtonEnabled() const {
        for (int k = 0; k < CSetupMenuDlg::kEntryCount; ++k)
            if (work->SetupMenu()->Button(k)->isEnabled()) return true;
        return false;
    }
    // Starts an administrator's work area with the real update page and shows that page.
    void OpenUpdatePage(CUpdateDlg** page) {
        realPages = {PageSlot::Update};
        Create(kGroupAdministrator);
        work->Start();
        Settle(5);
        work->TabBar()->selected = kModeSetup;
        Command(WorkAreaDialog::kIdTab);
        work->SetupMenu()->Button(kSetupUpdate)->click();
        *page = dynamic_cast<CUpdateDlg*>(work->Page(PageSlot::Update));
        ASSERT_NE(*page, nullptr);
        ASSERT_TRUE(platform::PumpUntil([&] { return (*page)->isVisible(); }, 5000));
    }
    // One entry of another model's firmware: the camera takes it whole, then rejects it.
    QString WriteForeignPackage() {
        QByteArray headers(int(kUpdateHeaderSize * kUpdateSlots), '\0');
        const QByteArray data(300 * 1024, 'f');
        UpdatePackageHeader h;
        std::memcpy(h.name, "app.bin", 7);
        std::memcpy(h.reserved, "ZLK-OTHER", 9);
        h.offset = uint32_t(headers.size());
        h.size = uint32_t(data.size());
        auto b = h.ToBytes();
        std::memcpy(headers.data(), b.data(), b.size());
        const QString path = dir.filePath("foreign.bin");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(headers + data);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(WorkAreaLockTest, HoldsThroughLayoutAndAFailedUploadLetsTheUserLeave) {
    CUpdateDlg* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenUpdatePage(&page));
    ASSERT_TRUE(AnyMenuButtonEnabled());

    const QString package = WriteForeignPackage();
    CUpdateDlg::SetPackageChooser([&](QWidget*, const QString&) { return package; });
    static_cast<QAbstractButton*>(platform::GetDlgItem(page, CUpdateDlg::kFileId))->click();

    // While the upload runs the user resizes the control: each layout of the menu finds it locked.
    bool locked = false, reenabled = false;
    int resizes = 0;
    QTimer sizer;
    QObject::connect(&sizer, &QTimer::timeout, [&] {
        if (!page->Updating() || work->KeepAliveRunning()) return;
        locked = true;
        work->resize(1000, resizes % 2 ? 700 : 640);
        ++resizes;
        QCoreApplication::sendPostedEvents();
        reenabled = reenabled || AnyMenuButtonEnabled() || work->TabBar()->isEnabled() ||
                    work->Control(WorkAreaDialog::kIdLogOut)->isEnabled();
    });
    sizer.start(5);
    static_cast<QAbstractButton*>(platform::GetDlgItem(page, CUpdateDlg::kApplyId))->click();
    sizer.stop();
    EXPECT_TRUE(locked);
    EXPECT_GT(resizes, 0);
    EXPECT_FALSE(reenabled);
    EXPECT_FALSE(page->Updating());
    QString failed;
    LoadLangString(failed, 2194);
    EXPECT_EQ(page->PathText(), failed);

    // Rejected: still locked, but Log Out works, also after another layout.
    ASSERT_TRUE(platform::PumpUntil([&] { return Enabled(WorkAreaDialog::kIdLogOut); }, 5000));
    work->resize(1000, 660);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(AnyMenuButtonEnabled());
    EXPECT_FALSE(work->TabBar()->isEnabled());
    EXPECT_FALSE(work->KeepAliveRunning());
    EXPECT_TRUE(Enabled(WorkAreaDialog::kIdLogOut));
    static_cast<QAbstractButton*>(work->Control(WorkAreaDialog::kIdLogOut))->click();
    ASSERT_TRUE(platform::PumpUntil([&] { return control.Count(WM_PLAYER_COMMAND) == 1; }, 5000));
    EXPECT_EQ(control.entries.back().wParam, 0u);

    // A new start lifts the lock.
    work->Start();
    Settle(1);
    EXPECT_TRUE(AnyMenuButtonEnabled());
}

// After a successful upload the camera restarts and the sign-in is gone: a Stop on the countdown is the
// user saying they are done waiting, and the sign-in ends as at the end of the count: the control is
// told once (command 0), and the locked work area is not left standing.
TEST_F(WorkAreaLockTest, StopOnTheCountdownAfterASuccessfulUploadEndsTheSignIn) {
    CUpdateDlg* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenUpdatePage(&page));

    const QString path = dir.filePath("app.bin");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(packagetest::MakePackage("app.bin", QByteArray(4000, 'z')));
    }
    CUpdateDlg::SetPackageChooser([&](QWidget*, const QString&) { return path; });
    static_cast<QAbstractButton*>(platform::GetDlgItem(page, CUpdateDlg::kFileId))->click();

    bool stopped = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        CWaitDlg* c = page->CountdownDialog();
        if (!stopped && c && c->isVisible()) {
            stopped = true;
            c->stopButton->click();
        }
    });
    stopper.start(5);
    static_cast<QAbstractButton*>(platform::GetDlgItem(page, CUpdateDlg::kApplyId))->click();
    QString success;
    LoadLangString(success, 2193);
    EXPECT_EQ(page->PathText(), success);
    ASSERT_TRUE(platform::PumpUntil([&] { return control.Count(WM_PLAYER_COMMAND) >= 1; }, 30000));
    stopper.stop();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(control.entries.back().wParam, 0u);
    EXPECT_EQ(control.Count(WM_PLAYER_COMMAND), 1u);
    // The count is stopped, so it cannot end the sign-in a second time.
    EXPECT_FALSE(page->CountdownRunning());
    EXPECT_FALSE(work->KeepAliveRunning());
}

}  // namespace
