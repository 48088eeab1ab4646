// The work area against a camera that fails as cameras and networks do: a reply cut short, replies
// that come late or never, a camera that restarted and no longer knows the sign-in. The real pages in
// the real work area against the simulator, its faults scripted.
#include <QElapsedTimer>
#include <cstring>

#include "WorkAreaTestSupport.h"
#include "cgi/CapabilityGlobals.h"
#include "pages/OsdDlg.h"
#include "pages/VideoDlg.h"
#include "recordings/FileNameListItem.h"
#include "recordings/PlaybackListDlg.h"
#include "support/UiInput.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRComboBox.h"
#include "ui/NREdit.h"
#include "ui/NRListCtrl.h"
#include "ui/NRTabCtrl.h"

using namespace watest;

namespace {

class SlowCameraTest : public WorkAreaTest {
protected:
    void SetUp() override {
        WorkAreaTest::SetUp();
        savedPlayMode_ = g_PlayMode;
    }
    void TearDown() override {
        WorkAreaTest::TearDown();
        g_PlayMode = savedPlayMode_;
    }
    QJsonObject Store() {
        return QJsonDocument::fromJson(sim.Control("/_camsim/cgi/store")).object();
    }
    // Whether the simulator's log holds `text` (in its lines from `from` on).
    bool Logged(const QString& text, qsizetype from = 0) {
        const QStringList lines = sim.LogLines();
        for (qsizetype i = from; i < lines.size(); ++i)
            if (lines[i].contains(text)) return true;
        return false;
    }
    // Starts the work area with the real pages of `pageSlots` and shows camera page `page`, filled.
    // `keepAliveScale` speeds the keep-alive up (0.01: every 50 ms) or keeps it out of the way.
    void Open(std::set<PageSlot> pageSlots, int page, double keepAliveScale = 100.0) {
        realPages = std::move(pageSlots);
        Create(kGroupAdministrator);
        platform::SetTimerScale(keepAliveScale);
        work->Start();
        Settle(5);
        if (page != 0) {
            Mark();
            Command(WorkAreaDialog::kIdPageButton0 + page);
            Settle(1);
        }
        Mark();
    }
    std::string VideoShows() {
        auto* p = PageOf<CVideoDlg>(PageSlot::Video);
        QStringList out;
        for (int id : {CVideoDlg::kMainResId, CVideoDlg::kMainFpsId, CVideoDlg::kMainModeId, CVideoDlg::kTypeId,
                       CVideoDlg::kJpegResId, CVideoDlg::kJpegFpsId, CVideoDlg::kJpegModeId})
            out << QString::number(p->List(id)->GetCurSel());
        for (int id : {CVideoDlg::kMainQualityId, CVideoDlg::kMainGopId, CVideoDlg::kMainLevelId,
                       CVideoDlg::kJpegQualityId, CVideoDlg::kJpegLevelId})
            out << p->ValueText(id);
        return out.join(", ").toStdString();
    }

    VideoCapabilities capabilities_;
    uint32_t savedPlayMode_ = 1;
};

// The video list reply cut short (its first 165 bytes, a Content-Length 100 bytes longer, the close) is
// no reply: the command object's record, the work area's and the page stay as the camera's last whole
// reply left them, the digital zoom stays hidden, and the next change carries the camera's values.
TEST_F(SlowCameraTest, CutListReplyChangesNoRecordAndNoPage) {
    ASSERT_EQ(sim.Control("/_camsim/cgi/set", R"({"store":{"video":{"streamtype":
        "t_h264_1920x1080+jpeg_640x480+h264_320x240","fps":"2+1+3"}}})"), "ok");
    Open({PageSlot::Video}, 0);
    const std::string shown = VideoShows();
    const VideoInfo command = work->Command()->Video(), area = work->Video();
    ASSERT_FALSE(Shown(WorkAreaDialog::kIdDigitalZoom));

    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "truncate", "bytes": 165, "extra": 100})"));
    platform::SendMessageNow(work->Handle(), WM_PAGE_RELOAD);
    ASSERT_TRUE(WaitRequests(1));
    Drain();
    ASSERT_TRUE(Logged("script truncate for /Basic.cgi"));
    EXPECT_EQ(VideoShows(), shown);
    EXPECT_EQ(std::memcmp(&work->Command()->Video(), &command, sizeof command), 0);
    EXPECT_EQ(std::memcmp(&work->Video(), &area, sizeof area), 0);
    EXPECT_FALSE(Shown(WorkAreaDialog::kIdDigitalZoom));

    Mark();
    testsupport::PressKey(PageOf<CVideoDlg>(PageSlot::Video)->List(CVideoDlg::kJpegFpsId), Qt::Key_Up);
    EXPECT_EQ(Setters(), QStringList{"root.video.fps=2+0+3"});
    EXPECT_EQ(Store()["store"].toObject()["video"].toObject()["fps"].toString(), "2+0+3");
}

// The recording type changed twice quickly while the camera answers each request 1.5 s late: the list
// shown under a type is always of that type, its rows act on that type's folder, and the camera's answer
// to the first change does not set the type back.
TEST_F(SlowCameraTest, RecordingTypeChangedTwiceUnderASlowCamera) {
    realPages = {PageSlot::PlaybackList};
    Create(kGroupAdministrator);
    auto* list = PageOf<PlaybackListDlg>(PageSlot::PlaybackList);
    ASSERT_NE(list, nullptr);
    work->Start();
    Settle(5);
    work->TabBar()->selected = kModePlayback;
    Mark();
    Command(WorkAreaDialog::kIdTab);
    EXPECT_EQ(Settle(3), QStringList({"schedulestatus", "cmd", "file"}));
    ASSERT_TRUE(platform::PumpUntil([&] { return list->List()->GetItemCount() == 2; }, 10000));
    CNRComboBox* type = list->Combo(PlaybackListDlg::kTypeId);
    ASSERT_EQ(type->GetCurSel(), 1);  // Event

    // What the page shows at any moment: never a row of the other type than the one chosen.
    int mixed = 0;
    auto check = [&] {
        const int chosen = type->GetCurSel();
        for (int row = 0; row < list->List()->GetItemCount(); ++row) {
            const auto* item = reinterpret_cast<const FileNameListItem*>(list->List()->GetItemData(row));
            const bool continuous = list->List()->GetItemText(row, 0) == "20140102-080000.avi";
            if (!item || item->type != chosen || continuous != (chosen == 0)) ++mixed;
        }
        return false;
    };
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "delay", "ms": 1500, "count": -1})"));
    Mark();
    testsupport::PressKey(type, Qt::Key_Up);  // Continuous
    ASSERT_EQ(g_PlayMode, 0u);
    // The second change while the camera holds the first one's setter.
    ASSERT_TRUE(platform::PumpUntil([&] { return check() || Logged("script delay for /Basic.cgi"); }, 10000));
    testsupport::PressKey(type, Qt::Key_Down);  // Event again
    ASSERT_EQ(g_PlayMode, 1u);
    ASSERT_TRUE(platform::PumpUntil([&] { return check() || Requests().size() >= 4; }, 30000));
    CHttpCtrl* t = work->Command()->Transport();
    ASSERT_TRUE(platform::PumpUntil([&] { return check() || (t->WaitIdle(0) && list->List()->GetItemCount() == 2); },
                                    30000));
    ASSERT_TRUE(sim.ClearScripts());
    Drain();
    check();
    const QStringList requests = Requests();
    ASSERT_GE(requests.size(), 4);
    EXPECT_EQ(requests.mid(0, 4), QStringList({"root.schedule.playmode", "file_continue", "root.schedule.playmode",
                                               "file"}));
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(g_PlayMode, 1u);  // the first setter's answer did not set it back
    EXPECT_EQ(type->GetCurSel(), 1);
    ASSERT_EQ(list->List()->GetItemCount(), 2);
    EXPECT_EQ(list->List()->GetItemText(0, 0), "20140101-120000.avi");
    EXPECT_EQ(work->Command()->FileListType(), 1);
    EXPECT_EQ(Store()["store"].toObject()["schedule"].toObject()["playmode"].toString(), "1");
}

// Log Out while the keep-alive is held by a camera that answers 3 s late, or not at all: the login form
// comes back at once, and the logout still reaches the camera behind the held request (at the latest
// when that request reaches the requester's time limit), which ends the session there.
TEST_F(SlowCameraTest, LogOutReachesASlowOrSilentCamera) {
    struct Case {
        const char* name;
        QByteArray script;
    } cases[] = {{"delay", R"({"prefix": "/Basic.cgi", "action": "delay", "ms": 3000})"},
                 {"silence", R"({"prefix": "/Basic.cgi", "action": "silence", "ms": 30000})"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open({}, 0, 0.02);  // a keep-alive every 100 ms
        ASSERT_EQ(Store()["sessions"].toInt(), 1);
        const qsizetype before = sim.LogLines().size();
        ASSERT_TRUE(sim.Script(c.script));  // the next keep-alive or its list is held
        ASSERT_TRUE(platform::PumpUntil([&] { return Logged(QString("script %1 for /Basic.cgi").arg(c.name), before); }, 10000));
        const size_t shown = control.Count(WM_PLAYER_COMMAND);
        Command(WorkAreaDialog::kIdLogOut);
        // Back to the login form while the camera still holds the request: the logout waits behind it.
        ASSERT_TRUE(platform::PumpUntil([&] { return control.Count(WM_PLAYER_COMMAND) == shown + 1; }, 5000));
        EXPECT_FALSE(Logged("/Account.cgi?logout=", before));
        EXPECT_FALSE(work->KeepAliveRunning());
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(platform::PumpUntil([&] { return Store()["sessions"].toInt() == 0; },
                                        CCgiCommand::kLogoutBoundMs + 5000));
        EXPECT_LT(t.elapsed(), CCgiCommand::kLogoutBoundMs);
        EXPECT_TRUE(Logged("/Account.cgi?logout=***", before));
        ASSERT_TRUE(sim.ClearScripts());
        work.reset();
    }
}

// The camera restarts under a running work area (its sign-in codes are gone): the next request that
// carries the sign-in, a title sent from the on-screen display page or the keep-alive, is answered 401.
// The sign-in ends: one message says so, the login form comes back (the page script hears of it as
// after an update), nothing more goes out, and the typed title is neither on the camera nor taken as
// the camera's.
TEST_F(SlowCameraTest, ACameraThatForgotTheSignInEndsIt) {
    BoxRecorder boxes;
    QString ended;
    LoadLangString(ended, WorkAreaDialog::kSignInEndedStringId);
    ASSERT_FALSE(ended.isEmpty());
    // The third case: a camera that refuses with a bare 401, no text at all.
    for (const int road : {0, 1, 2}) {
        const bool bySetter = road == 0;
        SCOPED_TRACE(road == 0 ? "setter" : road == 1 ? "keep-alive" : "bare 401");
        boxes.texts.clear();
        Open({PageSlot::Osd}, 1, bySetter ? 100.0 : 0.02);
        auto* page = PageOf<COsdDlg>(PageSlot::Osd);
        const QString title = page->TitleText()->text();
        ASSERT_FALSE(title.isEmpty());
        const size_t shown = control.Count(WM_PLAYER_COMMAND);

        if (road == 2) {
            ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "reply", "status": 401, "body": "",
                                       "count": -1})"));
        } else {
            sim.Stop();
            ASSERT_TRUE(sim.Restart()) << sim.Error().toStdString();
        }
        Mark();
        if (bySetter) {
            page->TitleText()->setText("Back door");
            static_cast<QAbstractButton*>(platform::GetDlgItem(page, COsdDlg::kApplyId))->click();
        }
        ASSERT_TRUE(platform::PumpUntil([&] { return control.Count(WM_PLAYER_COMMAND) == shown + 1; }, 10000))
            << sim.LogLines().join("\n").toStdString();
        EXPECT_EQ(control.entries.back().wParam, 0u);
        ASSERT_TRUE(platform::PumpUntil([&] { return !boxes.texts.isEmpty(); }, 5000));
        EXPECT_EQ(boxes.texts, QStringList{ended});
        EXPECT_FALSE(work->KeepAliveRunning());
        EXPECT_FALSE(work->Command()->Connected());
        EXPECT_EQ(work->Command()->Osd().titleText.Str(), title);
        EXPECT_EQ(Store()["store"].toObject()["osd"].toObject()["titletext"].toString(), title);
        platform::PumpFor(300);
        EXPECT_EQ(control.Count(WM_PLAYER_COMMAND), shown + 1);
        EXPECT_EQ(boxes.texts.size(), 1);
        const QStringList r = Requests();
        EXPECT_TRUE(!r.isEmpty() && r.last() == "logout") << r.join(",").toStdString();
        if (bySetter) {
            EXPECT_EQ(r.count("root.osd.titletext"), 1);
        } else if (road == 1) {
            EXPECT_GE(r.count("otp"), 1);
        }
        ASSERT_TRUE(sim.ClearScripts());
        work.reset();
    }
}

// After a sign-in that the camera ended on the on-screen display page, a new sign-in starts the work
// area as fresh: the video streams page with its button marked, the other four page buttons plain,
// every page button drawn in its normal face, the arrows at the first page.
TEST_F(SlowCameraTest, ANewSignInAfterTheEndStartsAtTheFirstPage) {
    BoxRecorder boxes;
    Open({PageSlot::Osd}, 1);
    auto* page = PageOf<COsdDlg>(PageSlot::Osd);
    ASSERT_EQ(work->CurrentCameraPage(), 1);
    const size_t shown = control.Count(WM_PLAYER_COMMAND);
    sim.Stop();
    ASSERT_TRUE(sim.Restart()) << sim.Error().toStdString();
    page->TitleText()->setText("Back door");
    static_cast<QAbstractButton*>(platform::GetDlgItem(page, COsdDlg::kApplyId))->click();
    ASSERT_TRUE(platform::PumpUntil([&] { return control.Count(WM_PLAYER_COMMAND) == shown + 1; }, 10000));
    ASSERT_TRUE(platform::PumpUntil([&] { return !boxes.texts.isEmpty(); }, 5000));

    // The control's login form signs in again and starts the same work area.
    const QString code = SignIn(kGroupAdministrator);
    ASSERT_FALSE(code.isEmpty());
    work->SetSignInCode(code, 0);
    Mark();
    work->Start();
    Settle(5);
    EXPECT_EQ(work->CurrentCameraPage(), 0);
    EXPECT_TRUE(page->isHidden());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto* b = dynamic_cast<CNRBitmapButton*>(Item(WorkAreaDialog::kIdPageButton0 + i));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->latched, i == 0);
        EXPECT_EQ(b->DrawState(), i == 0 ? kStatePressed : kStateNormal);
    }
    EXPECT_FALSE(Enabled(WorkAreaDialog::kIdPrevPage));
    EXPECT_TRUE(Enabled(WorkAreaDialog::kIdNextPage));
}

}  // namespace
