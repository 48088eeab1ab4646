// Keys typed through X into the set-up pages: a dotted address into a filled IP address field, and
// Enter in the schedule's segment dialog.
#include <QJsonObject>

#include "XSession.h"

namespace e2e {
namespace {

// The network page (335, 70, ...), h = 339: the IP address field (h - 185, 100, 150, 23), whose four
// fields are 30 px wide, and the address section's Apply (h - 110, 190, 110, 21).
constexpr QPoint kIpFirstOctet{504, 181};
constexpr QPoint kAddressesApply{619, 270};
// The schedule page: the grid (h - 347, 190, 694, 235), Tuesday's row 25 + 2 * 30 below its top; the
// page's Apply (h - 120, 460, 110, 21).
constexpr int kTuesdayY = 70 + 190 + 25 + 2 * 30 + 15;
constexpr QPoint kScheduleApply{609, 540};

}  // namespace

// Over 10.1.2.3: click the first octet, End, Shift+Home, type 192.168.100.200, Apply and Yes: the
// camera is sent that address, whole.
TEST_F(ProgramOnX, TypedDottedAddressReachesTheCameraWhole) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_EQ(sim_.Control("/_camsim/cgi/set", R"({"store": {"network": {"ipaddress": "10.1.2.3"}}})"), "ok");
    ASSERT_NO_FATAL_FAILURE(LogIn());
    int from = LogSize();
    Click(at::kSetupTab);
    ASSERT_TRUE(Logged(from, "root.action.list=schedulestatus "));
    ASSERT_TRUE(Until([&] { return OrangeShare(Shot(), at::MenuEntryInside(0)) > 0.5; })) << "no set-up menu";
    from = LogSize();
    Click(at::MenuEntry(1));
    ASSERT_TRUE(Logged(from, "root.action.list=network "));
    ASSERT_TRUE(Until([&] { return OrangeShare(Shot(), at::MenuEntryInside(1)) > 0.3; }))
        << "no network page";
    Click(kIpFirstOctet);
    Keys({"End", "shift+Home"});
    Type("192.168.100.200");
    from = LogSize();
    Click(kAddressesApply);
    // The address changes: the page asks first (Yes is the default button).
    // (The program's own window has that name as well.)
    ASSERT_TRUE(Until([&] { return Windows("ZelkLivePlayer") >= 2; })) << "no question";
    Keys({"Return"});
    ASSERT_TRUE(Logged(from, "root.network.ipaddress=")) << LogSince(from).join('\n').toStdString();
    QString sent;
    for (const QString& line : LogSince(from))
        if (line.contains("root.network.ipaddress=")) sent = line;
    EXPECT_TRUE(sent.contains("&root.network.ipaddress=192.168.100.200 ")) << sent.toStdString();
    EXPECT_EQ(Store()["network"].toObject()["ipaddress"].toString(), "192.168.100.200");
}

// A drag across Tuesday opens the segment dialog; Return is its OK: the range is in the grid, and the
// page's Apply sends it.
TEST_F(ProgramOnX, EnterInTheSegmentDialogAddsTheRange) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(LogIn());
    int from = LogSize();
    Click(at::kSetupTab);
    ASSERT_TRUE(Logged(from, "root.action.list=schedulestatus "));
    ASSERT_TRUE(Until([&] { return OrangeShare(Shot(), at::MenuEntryInside(0)) > 0.5; }))
        << "no schedule page";
    const QJsonObject before = Store();
    X({"mousemove", "577", QString::number(kTuesdayY), "mousedown", "1", "mousemove", "650",
       QString::number(kTuesdayY), "mousemove", "727", QString::number(kTuesdayY), "mouseup", "1"});
    ASSERT_TRUE(Until([&] { return Windows("Set Schedule") == 1; })) << "no segment dialog";
    Keys({"Return"});
    ASSERT_TRUE(Until([&] { return Windows("Set Schedule") == 0; })) << "Enter leaves the dialog open";
    from = LogSize();
    Click(kScheduleApply);
    ASSERT_TRUE(Logged(from, "root.schedule.tueevent=")) << LogSince(from).join('\n').toStdString();
    const QJsonObject after = Store();
    EXPECT_NE(after["schedule"].toObject()["tueevent"], before["schedule"].toObject()["tueevent"])
        << Changes(before, after).join(' ').toStdString();
    EXPECT_EQ(after["schedule"].toObject()["monevent"], before["schedule"].toObject()["monevent"]);
}

}  // namespace e2e
