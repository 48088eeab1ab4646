// The log page filled from the simulator's event and connection logs.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "cgi/CgiTestSupport.h"
#include "pages/LogDlg.h"
#include "platform/ui/Window.h"
#include "ui/NRComboBox.h"
#include "ui/NRListCtrl.h"

namespace {

// Each test gets a fresh page inside a host window, filled along the whole request path: the
// simulator stores the logs, cgi fetches them, owner collects the replies and SetLogs shows them.
class LogPageTest : public cgitest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        host.resize(900, 600);
        host.show();
        page = std::make_unique<CLogDlg>(&host);
        page->setGeometry(0, 0, 813, 560);
        page->show();
    }
    void TearDown() override {
        // The page is a child of host but owned by this pointer, so it is deleted first, before
        // the base teardown runs.
        page.reset();
        SimFixture::TearDown();
    }
    // Sets both logs in the simulator and fills the page from the two list replies.
    void Fill(const QString& syslog, const QString& acclog) {
        const QJsonObject log{{"syslog", syslog}, {"acclog", acclog}};
        sim.Control("/_camsim/cgi/set", QJsonDocument(QJsonObject{{"store", QJsonObject{{"log", log}}}}).toJson());
        // Replies already collected are counted before the requests go out; otherwise a second
        // fill in one test could take the first fill's replies for its own.
        const size_t events = owner.Count(CGI_LOG), connections = owner.Count(CGI_ACCLOG);
        cgi->GetSysLogList();
        cgi->GetAccLogList();
        ASSERT_TRUE(WaitKind(CGI_LOG, events + 1));
        ASSERT_TRUE(WaitKind(CGI_ACCLOG, connections + 1));
        page->SetLogs(*owner.Last<QStringList>(CGI_LOG), *owner.Last<QStringList>(CGI_ACCLOG));
    }
    QStringList Row(int row) {
        QStringList out;
        for (int c = 0; c < 5; ++c) out << page->List()->GetItemText(row, c);
        return out;
    }
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is emitted by hand.
    void ChooseType(int item) {
        page->TypeCombo()->setCurrentIndex(item);
        emit page->TypeCombo()->activated(item);
    }

    platform::Window host;
    std::unique_ptr<CLogDlg> page;
};

// An entry is a plus sign, then date, time, type code and hex address joined by underscores. In
// the second one 130509 becomes 13:05:09, code 15 gives Network and Log In, and 0A000002 becomes
// 10.0.0.2.
const char kConnections[] =
    "+20140101_120000_11_C0A80001+20140102_130509_15_0A000002+20140103_000001_18_7F000001"
    "+20140104_235959_10_ABC+20140105_101010_13_0+20140106_111111_99_C0A8000102";

TEST_F(LogPageTest, ConnectionLogRowsFromTheCamera) {
    EXPECT_EQ(page->ShownType(), CLogDlg::kConnectionLog);
    EXPECT_FALSE(page->TypeCombo()->isVisible());
    EXPECT_FALSE(page->TypeLabel()->isVisible());
    Fill("+20140101_120000_10_motion", kConnections);
    ASSERT_EQ(page->List()->GetItemCount(), 6);
    EXPECT_EQ(Row(0), QStringList({"1", "2014-01-01", "12:00:00", "Web", "  [ 192.168.  0.  1 ] Log In"}));
    EXPECT_EQ(Row(1), QStringList({"2", "2014-01-02", "13:05:09", "Network", "  [  10.  0.  0.  2 ] Log In"}));
    EXPECT_EQ(Row(2), QStringList({"3", "2014-01-03", "00:00:01", "RTSP", "  [ 127.  0.  0.  1 ] RTSP Out"}));
    // ABC is read in pairs: AB is 171 and the lone C is 12. Code 10 has a type name but no text
    // after the bracket in this log.
    EXPECT_EQ(Row(3), QStringList({"4", "2014-01-04", "23:59:59", "Motion", "  [ 171. 12. ] "}));
    EXPECT_EQ(Row(4), QStringList({"5", "2014-01-05", "10:10:10", "CMS", "  [ 0.0.0.0 ] "}));
    // An unknown code is shown as its number, and an address of more than eight hex digits reads
    // 0.0.0.0.
    EXPECT_EQ(Row(5), QStringList({"6", "2014-01-06", "11:11:11", "99", "  [ 0.0.0.0 ] "}));
    // Headers and geometry.
    EXPECT_EQ(page->List()->GetColumnCount(), 5);
    EXPECT_EQ(page->List()->headerItem()->text(0), "No.");
    EXPECT_EQ(page->List()->headerItem()->text(4), "Contents");
    EXPECT_EQ(page->List()->columnWidth(4), 240);
    EXPECT_EQ(page->List()->geometry(), QRect(120, 130, 573, 330));
    EXPECT_EQ(page->Frame()->geometry(), QRect(100, 75, 613, 400));
    // A second fill renumbers from 1.
    Fill("", "+20150101_010203_16_01020304");
    ASSERT_EQ(page->List()->GetItemCount(), 1);
    EXPECT_EQ(Row(0), QStringList({"1", "2015-01-01", "01:02:03", "Network", "  [   1.  2.  3.  4 ] Log Out"}));
}

TEST_F(LogPageTest, EventLogThroughTheTypeChoice) {
    // Codes 10 and 14 bring their own text and ignore what the entry says; the unknown code 7
    // shows the entry's text up to the next underscore.
    Fill("+20140101_120000_10_x+20140101_120001_14_y_z+20140101_120002_7_Disk full_extra+garbage+20140101_1", "");
    // The page still shows the connection log, which is empty; the type choice then lists the
    // events without another Fill.
    EXPECT_EQ(page->List()->GetItemCount(), 0);
    ChooseType(0);
    EXPECT_EQ(page->ShownType(), CLogDlg::kEventLog);
    ASSERT_EQ(page->List()->GetItemCount(), 5);
    EXPECT_EQ(Row(0), QStringList({"1", "2014-01-01", "12:00:00", "Motion", "Motion Alarm"}));
    EXPECT_EQ(Row(1), QStringList({"2", "2014-01-01", "12:00:01", "NVR", "NVR Accessed"}));
    EXPECT_EQ(Row(2), QStringList({"3", "2014-01-01", "12:00:02", "7", "Disk full"}));
    // No separators: the whole line as the date.
    EXPECT_EQ(Row(3), QStringList({"4", "garb-ag-e", "", "", ""}));
    EXPECT_EQ(Row(4), QStringList({"5", "2014-01-01", "1", "", ""}));
    ChooseType(1);
    EXPECT_EQ(page->ShownType(), CLogDlg::kConnectionLog);
    EXPECT_EQ(page->List()->GetItemCount(), 0);
}

// A camera answering with millions of entries fills the page with the bound of one list reply.
TEST_F(LogPageTest, HugeLogReplyFillsTheBoundOnly) {
    // Two characters per entry up to 4 << 20 characters make 2,097,152 entries.
    QString huge;
    huge.reserve(4 << 20);
    while (huge.size() < (4 << 20)) huge += QStringLiteral("1+");
    Fill("", huge);
    ASSERT_EQ(page->List()->GetItemCount(), CCgiCommand::kMaxListEntries);
    EXPECT_EQ(page->List()->GetItemText(int(CCgiCommand::kMaxListEntries) - 1, 0),
              QString::number(CCgiCommand::kMaxListEntries));
}

TEST(LogPage, EmptyLinesEndTheList) {
    CLogDlg page;
    // The entry after the empty one is valid, yet it gets no row, because the fill stops at the
    // first empty entry.
    page.SetLogs({}, {"", "20140101_120000_11_01020304"});
    EXPECT_EQ(page.List()->GetItemCount(), 0);
    page.SetLogs({}, {"20140101_120000_11_01020304", "", "20140101_120000_12_01020304"});
    EXPECT_EQ(page.List()->GetItemCount(), 1);
    page.SetLogs({}, {});
    EXPECT_EQ(page.List()->GetItemCount(), 0);
}

TEST(LogPage, HexToDottedIp) {
    // Each pair of digits becomes a decimal padded to three places, with a dot when more digits
    // follow; a lone last digit also gets a dot, so 7 gives "  7." but ff gives "255". A pair that
    // is not hex counts as 0.
    const std::pair<const char*, const char*> cases[] = {
        {"C0A80001", "192.168.  0.  1"}, {"0", "0.0.0.0"}, {"", ""}, {"ABC", "171. 12."},
        {"C0A8000102", "0.0.0.0"},       {"ff", "255"},    {"7", "  7."}, {"zz01", "  0.  1"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CLogDlg::HexToDottedIp(in), QString(out)) << in;
}

}  // namespace
