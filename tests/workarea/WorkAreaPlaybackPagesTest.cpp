// The real Playback-mode pages in the work area: the recording list is handed the playback page's
// handler, filled from the camera's file list when the mode is entered, and its Refresh asks again.
#include "cgi/CapabilityGlobals.h"
#include "recordings/PlaybackDlg.h"
#include "recordings/PlaybackListDlg.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRComboBox.h"
#include "ui/NRListCtrl.h"
#include "ui/NRTabCtrl.h"
#include "workarea/WorkAreaTestSupport.h"

namespace {

class WorkAreaPlaybackTest : public watest::WorkAreaTest {
protected:
    // A started work area with the real Playback-mode pages.
    void StartWithPlaybackPages() {
        realPages = {PageSlot::PlaybackList, PageSlot::Playback};
        Create(kGroupAdministrator);
        list = dynamic_cast<PlaybackListDlg*>(work->Page(PageSlot::PlaybackList));
        playback = dynamic_cast<PlaybackDlg*>(work->Page(PageSlot::Playback));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(playback, nullptr);
        work->Start();
        Settle(5);
    }
    void EnterPlaybackMode() {
        work->TabBar()->selected = kModePlayback;
        Mark();
        Command(WorkAreaDialog::kIdTab);
    }
    PlaybackListDlg* list = nullptr;
    PlaybackDlg* playback = nullptr;
};

TEST_F(WorkAreaPlaybackTest, PagesAreWiredAndFilled) {
    StartWithPlaybackPages();
    EXPECT_EQ(list->Handler(), static_cast<IAviPlaybackHandler*>(playback));
    EXPECT_EQ(playback->Host(), "127.0.0.1");
    EXPECT_EQ(playback->Port(), static_cast<int>(sim.HttpPort()));

    EnterPlaybackMode();
    EXPECT_EQ(Settle(3), QStringList({"schedulestatus", "cmd", "file"}));
    ASSERT_TRUE(platform::PumpUntil([&] { return list->List()->GetItemCount() == 2; }, 10000));
    EXPECT_EQ(list->List()->GetItemText(0, 0), "20140101-120000.avi");
    EXPECT_TRUE(list->List()->isEnabled());
    EXPECT_FALSE(playback->isHidden());

    // Refresh empties the list and the work area asks the camera again.
    Mark();
    static_cast<CNRBitmapButton2*>(platform::GetDlgItem(list, PlaybackListDlg::kRefreshId))->click();
    EXPECT_EQ(list->List()->GetItemCount(), 0);
    EXPECT_EQ(Settle(1), QStringList({"file"}));
    ASSERT_TRUE(platform::PumpUntil([&] { return list->List()->GetItemCount() == 2; }, 10000));
}

TEST_F(WorkAreaPlaybackTest, ListsTheTypeTheCameraRecords) {
    // The camera records continuously; the list type still says event (chosen on an earlier visit)
    // when the mode is entered.
    ASSERT_EQ(sim.Control("/_camsim/cgi/set", R"({"store": {"schedule": {"playmode": "0"}}})"), "ok");
    StartWithPlaybackPages();
    g_PlayMode = 1;
    EnterPlaybackMode();
    // The camera's schedule reply sets the type before the list is asked for: the continuous list,
    // whose rows act on the continuous recordings.
    EXPECT_EQ(Settle(3), QStringList({"schedulestatus", "cmd", "file_continue"}));
    ASSERT_TRUE(platform::PumpUntil([&] { return list->List()->GetItemCount() == 1; }, 10000));
    EXPECT_EQ(list->List()->GetItemText(0, 0), "20140102-080000.avi");
    EXPECT_EQ(list->Combo(PlaybackListDlg::kTypeId)->GetCurSel(), 0);
    EXPECT_EQ(list->Recordings().All().front()->type, 0);
    g_PlayMode = 1;
}

}  // namespace
