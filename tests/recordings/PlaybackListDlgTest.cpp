// The recording list page against the simulator: the list filled from the camera's own file list,
// the span search, Play/Save handed to the playback handler, delete requests that remove the file on
// the camera, the type choice and Refresh.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiTestSupport.h"
#include "common/WindowMessages.h"
#include "recordings/PlaybackHandler.h"
#include "recordings/PlaybackListDlg.h"
#include "recordings/PlaybackTestSupport.h"
#include "recordings/SdFileDownloader.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRComboBox.h"
#include "ui/NRDateCtrl.h"
#include "ui/NRListCtrl.h"

namespace {

// The work area: keeps what the page posts to it.
class AreaWindow : public platform::Window {
public:
    std::vector<uint32_t> messages;

protected:
    intptr_t OnMessage(platform::Message& m) override {
        messages.push_back(m.message);
        return 0;
    }
};

class FakeHandler : public IAviPlaybackHandler {
public:
    struct Call {
        QString name;
        int mode, type;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    int RequestAviFile(const QString& name, int mode, int type) override {
        calls.push_back({name, mode, type});
        return 1;
    }
};

using playbacktest::Boxes;
using playbacktest::Lang;

class PlaybackListTest : public cgitest::SimFixture {
protected:
    void SetUp() override {
        // Each event file is a real (tiny) file in the folder the simulator serves and deletes from.
        QDir(sd_.path()).mkpath("EVENT");
        QDir(sd_.path()).mkpath("CONT");
        for (const char* n : {"20240312-101500.avi", "20240311-083000.avi", "20240312-105959.AVI",
                              "20240312-110000.avi", "20240312-095959.avi", "19700101-000000.avi",
                              "20240312-1015.avi", "20240312-101500.avi.txt"})
            Touch("EVENT", n);
        Touch("CONT", "20240101-000000.avi");
        cgitest::SimFixture::SetUp();
        ASSERT_FALSE(SignIn().isEmpty());
        g_PlayMode = 1;
        g_CameraPlayMode = 0;
        page_ = new PlaybackListDlg(&area_);
        page_->SetPlaybackHandler(&handler_);
        area_.resize(400, 500);
        page_->setGeometry(0, 0, 320, 420);
    }
    void TearDown() override {
        delete page_;
        cgitest::SimFixture::TearDown();
        g_PlayMode = 0;
    }
    QStringList ExtraArgs() override { return {"--sd-dir", sd_.path()}; }
    void Touch(const char* folder, const char* name) {
        QFile f(sd_.filePath(QString(folder) + "/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    }
    // The camera's file list of the current type, as the work area hands it to the page.
    QStringList CameraList() {
        const size_t before = owner.Count(CGI_FILE);
        cgi->GetFileList();
        EXPECT_TRUE(WaitKind(CGI_FILE, before + 1));
        const auto* list = owner.Last<CgiTextList>(CGI_FILE);
        return list ? *list : QStringList();
    }
    QStringList Rows() const {
        QStringList out;
        for (int r = 0; r < page_->List()->GetItemCount(); ++r) out << page_->List()->GetItemText(r, 0);
        return out;
    }
    void Select(int row) { page_->List()->setCurrentItem(page_->List()->topLevelItem(row)); }
    bool EventFileExists(const QString& name) const { return QFile::exists(sd_.filePath("EVENT/" + name)); }

    QTemporaryDir sd_;
    AreaWindow area_;
    FakeHandler handler_;
    PlaybackListDlg* page_ = nullptr;
};

TEST(PlaybackListNames, CheckAndTimes) {
    // The date check of a name, and the one rule the list and the downloader share (the date check
    // and the camera's own form: nothing the list shows is refused by a download).
    struct Case {
        const char* name;
        bool date, rule;
    } cases[] = {
        {"19700101-000000.avi", false, false}, {"19701130-235959.avi", false, false},
        {"19701201-000000.avi", true, true},   {"30001231-235959.avi", true, true},
        {"30010101-000000.avi", false, false}, {"20140231-120000.avi", false, false},
        {"2014023-1200000.avi", false, false}, {"20140101-120000", true, false},
        {"20141301-120000.avi", false, false}, {"20140100-120000.avi", false, false},
        {"20140101-240000.avi", false, false}, {"20140101-126000.avi", false, false},
        {"20140101-120060.avi", false, false}, {"20140101-120000-x.avi", true, false},
        {"", false, false},                    {"20140101-120000.AVI", true, true},
        {"20140101-120000.mp4", true, false},  {"20140101-120000.avi.txt", true, false},
        {"20140101-12000a.avi", true, false},  {"20140101-120000.avi&root.cmd.factory=default", true, false},
        {"20140101-120000.avi/../x", true, false}, {"20140101-120000.a vi", true, false},
        {"20140101-120000.avi\r\n", true, false},
        // Days that the month really has: leap years by the Gregorian rule.
        {"20270231-120000.avi", false, false}, {"20270431-000000.avi", false, false},
        {"20270331-000000.avi", true, true},   {"20230229-120000.avi", false, false},
        {"20240229-120000.avi", true, true},   {"21000229-120000.avi", false, false},
        {"20000229-120000.avi", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaybackListDlg::IsValidRecordingName(c.name), c.date) << c.name;
        EXPECT_EQ(FileNameListItem::IsRecordingFileName(c.name), c.rule) << c.name;
        EXPECT_EQ(SdFileDownloader::IsValidRecordingName(c.name), c.rule) << c.name;
    }
    // A leap day's time is that day's, in local time.
    FileNameListItem leap("20240229-120000.avi");
    EXPECT_EQ(leap.time, LocalTimeToSeconds(2024, 2, 29, 12, 0, 0));
    EXPECT_THROW(FileNameListItem("2014023-1200000.avi"), FileNameListItem::FileNameListItemException);
}

TEST_F(PlaybackListTest, FilledFromTheCameraListSortedWithTheSpan) {
    QStringList names = CameraList();
    // Names a download would refuse are not listed.
    names << "20240312-101600.avi&root.cmd.factory=default" << "20240312-101700" << "20240312-101800.mp4"
          << "20240312-10190a.avi";
    std::reverse(names.begin(), names.end());
    page_->SetFileList(names, cgi.get());
    EXPECT_EQ(Rows(), QStringList({"20240311-083000.avi", "20240312-095959.avi", "20240312-101500.avi",
                                   "20240312-105959.AVI", "20240312-110000.avi"}));
    EXPECT_EQ(page_->StartDate()->GetDateTime().date(), QDate(2024, 3, 11));
    EXPECT_EQ(page_->Combo(PlaybackListDlg::kStartHourId)->GetCurSel(), 8);
    EXPECT_EQ(page_->Combo(PlaybackListDlg::kStartMinuteId)->GetCurSel(), 30);
    EXPECT_EQ(page_->EndDate()->GetDateTime().date(), QDate(2024, 3, 12));
    EXPECT_EQ(page_->Combo(PlaybackListDlg::kEndHourId)->GetCurSel(), 11);
    EXPECT_EQ(page_->Combo(PlaybackListDlg::kEndMinuteId)->GetCurSel(), 0);
    EXPECT_TRUE(page_->StartDate()->isEnabled());
    EXPECT_TRUE(page_->StartDate()->calendar.rangeSet);

    // Same day, 10 to 10: 10:00:00 to 10:59:59 inclusive.
    Boxes boxes;
    page_->EnableControls(1);
    page_->StartDate()->SetTime(QDateTime(QDate(2024, 3, 12), QTime(0, 0)));
    page_->Combo(PlaybackListDlg::kStartHourId)->SetCurSel(10);
    page_->Combo(PlaybackListDlg::kEndHourId)->SetCurSel(10);
    static_cast<CNRBitmapButton2*>(platform::GetDlgItem(page_, PlaybackListDlg::kSearchId))->click();
    EXPECT_EQ(Rows(), QStringList({"20240312-101500.avi", "20240312-105959.AVI"}));
    // Start after end: the message, the list as it was.
    page_->Combo(PlaybackListDlg::kStartHourId)->SetCurSel(11);
    page_->OnSearch();
    EXPECT_EQ(boxes.texts, QStringList({Lang(2231)}));
    EXPECT_EQ(boxes.flags.back() & platform::MB_ICONMASK, platform::MB_ICONERROR);
    EXPECT_EQ(Rows().size(), 2);

    // An empty reply: the message, an empty page.
    page_->SetFileList({}, cgi.get());
    EXPECT_EQ(boxes.texts.last(), Lang(2025));
    EXPECT_EQ(page_->List()->GetItemCount(), 0);
    // Nothing valid: an empty, usable page.
    page_->SetFileList({"junk", "19700101-000000.avi"}, cgi.get());
    EXPECT_EQ(page_->List()->GetItemCount(), 0);
    // A search over the whole day there runs quietly and finds nothing.
    const qsizetype shown = boxes.texts.size();
    page_->Combo(PlaybackListDlg::kStartHourId)->SetCurSel(0);
    page_->Combo(PlaybackListDlg::kEndHourId)->SetCurSel(23);
    page_->OnSearch();
    EXPECT_EQ(boxes.texts.size(), shown);
    EXPECT_EQ(page_->List()->GetItemCount(), 0);
    EXPECT_EQ(page_->SelectedRow(), -1);
}

TEST_F(PlaybackListTest, PlaySaveAndDeleteOnTheCamera) {
    page_->SetFileList(CameraList(), cgi.get());
    ASSERT_EQ(Rows().size(), 5);
    // No row selected: the commands do nothing.
    page_->OnCommand(PlaybackListDlg::kPlayCommand);
    EXPECT_TRUE(handler_.calls.empty());

    Select(1);
    EXPECT_EQ(page_->SelectedRow(), 1);
    page_->OnCommand(PlaybackListDlg::kPlayCommand);
    EXPECT_EQ(page_->List()->markedRow, 1);
    Select(2);
    page_->OnCommand(PlaybackListDlg::kSaveCommand);
    EXPECT_EQ(page_->List()->markedRow, 1);
    ASSERT_EQ(handler_.calls.size(), 2u);
    EXPECT_EQ(handler_.calls[0], (FakeHandler::Call{"20240312-095959.avi", 0, 1}));
    EXPECT_EQ(handler_.calls[1], (FakeHandler::Call{"20240312-101500.avi", 1, 1}));

    Boxes boxes;
    boxes.answer = platform::IDNO;
    page_->OnCommand(PlaybackListDlg::kDeleteCommand);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], Lang(2232).replace("%s", "20240312-101500.avi"));
    EXPECT_EQ(boxes.flags[0], platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(Rows().size(), 5);

    const int before = CgiLog().size();
    boxes.answer = platform::IDYES;
    page_->OnCommand(PlaybackListDlg::kDeleteCommand);
    EXPECT_EQ(Rows(), QStringList({"20240311-083000.avi", "20240312-095959.avi", "20240312-105959.AVI",
                                   "20240312-110000.avi"}));
    EXPECT_EQ(page_->SelectedRow(), -1);
    EXPECT_EQ(page_->Recordings().All().size(), 4u);
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(EventFileExists("20240312-101500.avi"));
    QStringList log = CgiLog().mid(before);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("root.cmd.delfile=20240312-101500.avi")) << log[0].toStdString();

    // A row keeps the type it was listed under, whatever the type is now (a schedule reply of the
    // camera sets it too): Save and Delete still reach the event folder.
    g_PlayMode = 0;
    Select(0);
    page_->OnCommand(PlaybackListDlg::kSaveCommand);
    EXPECT_EQ(handler_.calls.back(), (FakeHandler::Call{"20240311-083000.avi", 1, 1}));
    page_->OnCommand(PlaybackListDlg::kDeleteCommand);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(CgiLog().last().contains("root.cmd.delfile=20240311-083000.avi")) << CgiLog().last().toStdString();
    EXPECT_FALSE(EventFileExists("20240311-083000.avi"));
    EXPECT_TRUE(QFile::exists(sd_.filePath("CONT/20240101-000000.avi")));

    // A name listed twice: a delete takes every row and item of it; the mark stays on its recording.
    g_PlayMode = 1;
    page_->SetFileList({"20240312-110000.avi", "20240312-095959.avi", "20240312-110000.avi"}, cgi.get());
    ASSERT_EQ(Rows(), QStringList({"20240312-095959.avi", "20240312-110000.avi", "20240312-110000.avi"}));
    Select(0);
    page_->OnCommand(PlaybackListDlg::kPlayCommand);
    Select(2);
    page_->OnCommand(PlaybackListDlg::kDeleteCommand);
    EXPECT_EQ(Rows(), QStringList({"20240312-095959.avi"}));
    EXPECT_EQ(page_->Recordings().All().size(), 1u);
    EXPECT_EQ(page_->List()->markedRow, 0);
    page_->OnSearch();
    EXPECT_EQ(Rows(), QStringList({"20240312-095959.avi"}));

    // The continuous type: its own delete command.
    g_PlayMode = 0;
    page_->SetFileList(CameraList(), cgi.get());
    ASSERT_EQ(Rows(), QStringList({"20240101-000000.avi"}));
    Select(0);
    page_->OnCommand(PlaybackListDlg::kDeleteCommand);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(CgiLog().last().contains("root.cmd.delfile_continue=20240101-000000.avi"));
    EXPECT_FALSE(QFile::exists(sd_.filePath("CONT/20240101-000000.avi")));
}

TEST_F(PlaybackListTest, TypeChoiceEnableAndRefresh) {
    CNRComboBox* type = page_->Combo(PlaybackListDlg::kTypeId);
    EXPECT_EQ(type->GetCurSel(), 1);
    EXPECT_EQ(type->GetLBText(0), Lang(2325));
    EXPECT_FALSE(page_->StartDate()->isEnabled());
    // The type choice before a file list: the mode changes, nothing is sent.
    type->SetCurSel(0);
    platform::NotifyParent(type, platform::CBN_SELCHANGE);
    EXPECT_EQ(g_PlayMode, 0u);
    page_->SetFileList(CameraList(), cgi.get());  // continuous: one recording
    EXPECT_EQ(Rows().size(), 1);
    ASSERT_TRUE(platform::PumpUntil([&] { return area_.messages.size() == 1; }, 5000));
    const int before = CgiLog().size();
    // A type change takes the other type's names off the screen and asks for the new type's list.
    type->SetCurSel(1);
    platform::NotifyParent(type, platform::CBN_SELCHANGE);
    EXPECT_EQ(g_PlayMode, 1u);
    EXPECT_EQ(page_->List()->GetItemCount(), 0);
    EXPECT_TRUE(page_->Recordings().All().empty());
    ASSERT_TRUE(platform::PumpUntil([&] { return area_.messages.size() == 2; }, 5000));
    ASSERT_TRUE(Settle());
    QStringList log = CgiLog().mid(before);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("root.schedule.playmode=1")) << log[0].toStdString();

    g_CameraPlayMode = 0;
    page_->EnableControls(0);
    EXPECT_FALSE(page_->List()->isEnabled());
    EXPECT_EQ(type->GetCurSel(), 0);
    page_->EnableControls(1);
    EXPECT_TRUE(page_->List()->isEnabled());
    EXPECT_TRUE(platform::GetDlgItem(page_, PlaybackListDlg::kSearchId)->isEnabled());

    // A list asked for before the type changed (by a schedule reply of the camera) is not shown: the
    // chosen type's list is asked for instead.
    g_PlayMode = 1;
    const QStringList events = CameraList();
    g_PlayMode = 0;
    page_->SetFileList(events, cgi.get());
    EXPECT_EQ(page_->List()->GetItemCount(), 0);
    ASSERT_TRUE(platform::PumpUntil([&] { return area_.messages.size() == 3; }, 5000));

    static_cast<CNRBitmapButton2*>(platform::GetDlgItem(page_, PlaybackListDlg::kRefreshId))->click();
    EXPECT_EQ(page_->List()->GetItemCount(), 0);
    EXPECT_TRUE(page_->Recordings().All().empty());
    ASSERT_TRUE(platform::PumpUntil([&] { return area_.messages.size() == 4; }, 5000));
    EXPECT_EQ(area_.messages, std::vector<uint32_t>(4, WM_PLAYBACK_LIST_REFRESH));
}

}  // namespace
