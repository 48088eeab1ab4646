// The firmware update page against the simulator: a generated package uploaded after the sign-out,
// the progress on the bar while the wait dialog shows, the success text and the restart countdown,
// a failed upload, the factory default and the recovery warnings.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>

#include "cgi/CgiTestSupport.h"
#include "common/WindowMessages.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRProgressCtrl.h"
#include "ui/WaitDlg.h"
#include "update/NRUpdaterPackage.h"
#include "update/PackageTestSupport.h"
#include "update/UpdateDlg.h"

namespace {

using packagetest::MakePackage;

class AreaWindow : public platform::Window {
public:
    std::vector<std::pair<uint32_t, uintptr_t>> messages;
    size_t Count(uint32_t m) const {
        size_t n = 0;
        for (const auto& e : messages) n += e.first == m;
        return n;
    }

protected:
    intptr_t OnMessage(platform::Message& m) override {
        messages.emplace_back(m.message, m.wParam);
        return 0;
    }
};

// Calls `probe` every millisecond, also inside the page's modal waits.
class Sampler {
public:
    explicit Sampler(std::function<void()> probe) {
        QObject::connect(&timer_, &QTimer::timeout, std::move(probe));
        timer_.start(1);
    }

private:
    QTimer timer_;
};

QString Lang(int id) {
    QString s;
    LoadLangString(s, id);
    return s;
}

// One present entry: three headers, then the data.

class UpdateDlgTest : public cgitest::SimFixture {
protected:
    void SetUp() override {
        cgitest::SimFixture::SetUp();
        area_.resize(700, 500);
        page_ = new CUpdateDlg(&area_);
        page_->setGeometry(0, 0, 640, 420);
        page_->BeginSession(cgi.get());
        CUpdateDlg::SetPackageChooser([this](QWidget*, const QString& folder) {
            folders_ << folder;
            return chosen_;
        });
    }
    void TearDown() override {
        delete page_;
        CUpdateDlg::SetPackageChooser(nullptr);
        platform::SetTimerScale(1.0);
        cgitest::SimFixture::TearDown();
    }
    void Click(int id) { static_cast<QAbstractButton*>(platform::GetDlgItem(page_, id))->click(); }
    bool Enabled(int id) const { return platform::GetDlgItem(page_, id)->isEnabled(); }
    QString WritePackage(const QByteArray& bytes) {
        const QString path = dir_.filePath("firmware.bin");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QJsonArray Updates() { return QJsonDocument::fromJson(sim.Control("/_camsim/updates")).array(); }

    QTemporaryDir dir_;
    QString chosen_;
    QStringList folders_;  // where the package dialog opened
    AreaWindow area_;
    CUpdateDlg* page_ = nullptr;
};

TEST_F(UpdateDlgTest, UploadsThePackageThenCountsTheRestartDown) {
    // Apply without a package: nothing, not even the sign-out.
    const int before = CgiLog().size();
    Click(CUpdateDlg::kApplyId);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CgiLog().size(), before);
    EXPECT_FALSE(page_->Updating());

    QByteArray data(600 * 1024, '\0');
    for (int i = 0; i < data.size(); ++i) data[i] = char(QRandomGenerator::global()->bounded(256));
    chosen_ = WritePackage(MakePackage("app.bin", data));
    Click(CUpdateDlg::kFileId);
    EXPECT_EQ(page_->PathText(), chosen_);

    std::vector<int> positions;
    bool waitShown = false, lockedDuringUpload = false, factoryTriedWhileUpdating = false;
    int countdownSeen = -1;
    QStringList countdownTexts;
    platform::SetTimerScale(0.01);
    Sampler sampler([&] {
        if (CWaitDlg* w = page_->UploadWaitDialog()) {
            waitShown = waitShown || (w->isVisible() && w->message == Lang(2241));
            lockedDuringUpload = lockedDuringUpload || area_.Count(WM_WORKAREA_LOCK) > 0;
            if (positions.empty() || positions.back() != page_->Progress()->GetPos())
                positions.push_back(page_->Progress()->GetPos());
            if (page_->Updating()) {
                page_->OnFactoryDefault();  // nothing while updating: no request (checked in the log below)
                factoryTriedWhileUpdating = true;
            }
        }
        if (CWaitDlg* c = page_->CountdownDialog()) {
            if (countdownTexts.isEmpty() || countdownTexts.last() != c->message) countdownTexts << c->message;
            countdownSeen = page_->CountdownCount();
        }
    });
    Click(CUpdateDlg::kApplyId);  // returns when the upload's wait has ended
    EXPECT_TRUE(waitShown);
    EXPECT_TRUE(lockedDuringUpload);
    EXPECT_TRUE(factoryTriedWhileUpdating);
    EXPECT_FALSE(page_->Updating());
    EXPECT_EQ(page_->PathText(), Lang(2193));
    EXPECT_EQ(page_->Progress()->GetPos(), 100);
    ASSERT_FALSE(positions.empty());
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_TRUE(std::any_of(positions.begin(), positions.end(), [](int p) { return p > 0 && p < 100; }));
    EXPECT_EQ(page_->Uploader(), nullptr);

    // What the camera received: the sign-out first, then the package's entry intact.
    ASSERT_TRUE(Settle());
    QStringList log = CgiLog().mid(before);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log[0].contains("logout")) << log[0].toStdString();
    for (const QString& l : log) EXPECT_FALSE(l.contains("factory")) << l.toStdString();  // ignored while updating
    QJsonArray recs = Updates();
    ASSERT_EQ(recs.size(), 1);
    EXPECT_TRUE(recs[0].toObject()["ok"].toBool());
    EXPECT_EQ(recs[0].toObject()["filename"].toString(), "app.bin");
    EXPECT_EQ(recs[0].toObject()["data_sha256"].toString(),
              QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());

    // The countdown: 180 when it opens, one less each second, then the end of the sign-in.
    ASSERT_TRUE(platform::PumpUntil([&] { return area_.Count(WM_UPDATE_FINISHED) == 1; }, 60000));
    EXPECT_EQ(area_.Count(WM_WORKAREA_LOCK), 1u);
    EXPECT_EQ(page_->CountdownCount(), 180);
    EXPECT_EQ(page_->CountdownDialog(), nullptr);
    ASSERT_GE(countdownTexts.size(), 2);
    EXPECT_EQ(countdownTexts[0], Lang(2192) + "180");
    EXPECT_EQ(countdownTexts[1], Lang(2192) + "179");
    EXPECT_GE(countdownSeen, 170);
    ASSERT_TRUE(platform::PumpUntil([&] { return !page_->CountdownRunning(); }, 10000));
}

// Stop on the countdown after a successful upload: the user is done waiting, and the sign-in (already
// gone on the camera) ends as at the end of the count, once, with the count stopped.
TEST_F(UpdateDlgTest, StopOnTheCountdownEndsTheSignIn) {
    chosen_ = WritePackage(MakePackage("app.bin", QByteArray(4000, 'z')));
    Click(CUpdateDlg::kFileId);
    bool stopped = false;
    Sampler stopper([&] {
        CWaitDlg* c = page_->CountdownDialog();
        if (!stopped && c && c->isVisible()) {
            stopped = true;
            c->stopButton->click();
        }
    });
    Click(CUpdateDlg::kApplyId);
    ASSERT_TRUE(platform::PumpUntil([&] { return area_.Count(WM_UPDATE_FINISHED) == 1; }, 30000));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(page_->CountdownDialog(), nullptr);
    EXPECT_FALSE(page_->CountdownRunning());
    EXPECT_LT(page_->CountdownCount(), 180);
    platform::PumpFor(100);
    EXPECT_EQ(area_.Count(WM_UPDATE_FINISHED), 1u);
}

// A package whose entry name would rewrite the upload's multipart head fails as any bad package does,
// and nothing reaches the camera.
TEST_F(UpdateDlgTest, EntryNameWithQuoteAndLineBreakFailsTheUpload) {
    chosen_ = WritePackage(MakePackage("fw.bin\"\r\nX-Injected: 1", QByteArray(3000, 'f')));
    Click(CUpdateDlg::kFileId);
    Click(CUpdateDlg::kApplyId);
    EXPECT_FALSE(page_->Updating());
    EXPECT_EQ(page_->PathText(), Lang(2194));
    ASSERT_TRUE(platform::PumpUntil([&] { return area_.Count(WM_WORKAREA_LOCK) >= 1; }, 5000));
    EXPECT_EQ(area_.Count(WM_UPDATE_FINISHED), 0u);
    EXPECT_TRUE(Updates().isEmpty());
}

TEST_F(UpdateDlgTest, RejectedPackageCanBeAppliedAgainOrLeft) {
    // The package dialog opens in the home folder, then in the folder of the last package.
    chosen_ = WritePackage(MakePackage("app.bin", QByteArray(5000, 'a'), "ZLK-IP9999"));
    Click(CUpdateDlg::kFileId);
    chosen_.clear();  // cancelled: the package stays
    Click(CUpdateDlg::kFileId);
    EXPECT_EQ(folders_, QStringList({QDir::homePath(), dir_.path()}));
    EXPECT_EQ(page_->PackagePath(), dir_.filePath("firmware.bin"));

    // Another model's package: the camera takes it whole and rejects it.
    const int before = CgiLog().size();
    Click(CUpdateDlg::kApplyId);
    EXPECT_FALSE(page_->Updating());
    EXPECT_EQ(page_->PathText(), Lang(2194));
    EXPECT_EQ(page_->Progress()->GetPos(), 0);
    ASSERT_EQ(Updates().size(), 1);
    EXPECT_TRUE(Updates()[0].toObject()["ok"].toBool());
    EXPECT_FALSE(Updates()[0].toObject()["accepted"].toBool());
    // Locked, and then the session being gone the user may leave.
    ASSERT_TRUE(platform::PumpUntil([&] { return area_.messages.size() >= 2; }, 5000));
    EXPECT_EQ(area_.messages[0], std::make_pair(WM_WORKAREA_LOCK, kWorkAreaLock));
    EXPECT_EQ(area_.messages[1], std::make_pair(WM_WORKAREA_LOCK, kWorkAreaLockLeaveOnly));

    // Apply again: the package chosen, not the text shown; the camera is signed out again.
    Click(CUpdateDlg::kApplyId);
    EXPECT_EQ(page_->PathText(), Lang(2194));
    const QJsonArray recs = Updates();
    ASSERT_EQ(recs.size(), 2);
    EXPECT_EQ(recs[1].toObject()["filename"].toString(), "app.bin");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CgiLog().mid(before).filter("logout").size(), 2);
    // Recovery forgets the package: Apply does nothing.
    page_->SetRecoveryMode(1);
    EXPECT_TRUE(page_->PackagePath().isEmpty());
    Click(CUpdateDlg::kApplyId);
    EXPECT_EQ(Updates().size(), 2);
}

TEST_F(UpdateDlgTest, PageDestroyedDuringItsWaits) {
    platform::SetTimerScale(0.01);
    for (const bool countdown : {false, true}) {
        SCOPED_TRACE(countdown ? "countdown" : "upload");
        if (!page_) {
            page_ = new CUpdateDlg(&area_);
            page_->BeginSession(cgi.get());
        }
        if (!countdown) {
            // A camera that stays silent after the package: the upload's wait lasts.
            ASSERT_EQ(sim.Control("/_camsim/update_fault", R"({"fault": "silent", "ms": 20000})"), "ok");
        }
        chosen_ = WritePackage(MakePackage("app.bin", QByteArray(4000, 'z')));
        Click(CUpdateDlg::kFileId);
        CUpdateDlg* page = page_;
        Sampler killer([&] {
            CWaitDlg* w = !page_ ? nullptr : countdown ? page_->CountdownDialog() : page_->UploadWaitDialog();
            if (w && w->isVisible()) {
                delete page_;
                page_ = nullptr;
            }
        });
        page->OnApply();  // returns when the page has gone (the countdown starts queued, after it)
        ASSERT_TRUE(platform::PumpUntil([&] { return page_ == nullptr; }, 30000));
    }
}

TEST_F(UpdateDlgTest, FailedUploadFactoryDefaultAndRecovery) {
    // A package with no entry: the uploader fails at once.
    chosen_ = WritePackage(QByteArray(int(kUpdateHeaderSize * kUpdateSlots), '\0'));
    Click(CUpdateDlg::kFileId);
    Click(CUpdateDlg::kApplyId);
    EXPECT_FALSE(page_->Updating());
    EXPECT_EQ(page_->PathText(), Lang(2194));
    EXPECT_EQ(page_->Progress()->GetPos(), 0);
    EXPECT_TRUE(Enabled(CUpdateDlg::kFileId));
    EXPECT_TRUE(Enabled(CUpdateDlg::kApplyId));
    ASSERT_TRUE(platform::PumpUntil([&] { return area_.Count(WM_WORKAREA_LOCK) == 1; }, 5000));
    EXPECT_EQ(area_.Count(WM_UPDATE_FINISHED), 0u);

    ASSERT_TRUE(Settle());
    const int before = CgiLog().size();
    Click(CUpdateDlg::kFactoryId);
    ASSERT_TRUE(Settle());
    QStringList log = CgiLog().mid(before);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("root.cmd.factory=default")) << log[0].toStdString();
    EXPECT_TRUE(Enabled(CUpdateDlg::kFactoryId));

    // Recovery: both warnings in red; off: hidden; the path emptied either way.
    page_->SetRecoveryMode(1);
    EXPECT_TRUE(page_->PathText().isEmpty());
    for (int id : {CUpdateDlg::kWarningFirstId, CUpdateDlg::kWarningFirstId + 1}) {
        QWidget* w = platform::GetDlgItem(page_, id);
        EXPECT_FALSE(w->isHidden());
        platform::CtlColorResult c = platform::QueryCtlColor(w, platform::CTLCOLOR_STATIC);
        EXPECT_EQ(c.dc.text, 0x0000FAu);
    }
    EXPECT_EQ(platform::QueryCtlColor(platform::GetDlgItem(page_, 1103), platform::CTLCOLOR_STATIC).dc.text,
              0x1EB1FFu);
    EXPECT_EQ(platform::GetWindowText(platform::GetDlgItem(page_, CUpdateDlg::kWarningFirstId)), Lang(2200));
    page_->SetRecoveryMode(0);
    EXPECT_TRUE(platform::GetDlgItem(page_, CUpdateDlg::kWarningFirstId)->isHidden());

    // The system version: "-" leaves the controls; any other text resets the bar and enables them.
    page_->Progress()->SetPos(40);
    platform::GetDlgItem(page_, CUpdateDlg::kApplyId)->setEnabled(false);
    DeviceInfo info{};
    info.sysVersion.Set("-");
    page_->SetSystemInfo(info);
    EXPECT_EQ(page_->Progress()->GetPos(), 40);
    EXPECT_FALSE(Enabled(CUpdateDlg::kApplyId));
    info.sysVersion.Set("1.2.3");
    page_->SetSystemInfo(info);
    EXPECT_EQ(page_->Progress()->GetPos(), 0);
    EXPECT_TRUE(Enabled(CUpdateDlg::kApplyId));
}

}  // namespace
