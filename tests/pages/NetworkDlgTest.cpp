// The network page against the camera simulator: the fill, what each section's Apply sends, the
// reload-and-compare verification, the port validation and the address and HTTP-port changes that end
// the session.
#include "pages/NetworkTestHost.h"

#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NREdit.h"
#include "ui/NRIPAddressCtrl.h"
#include "ui/WaitDlg.h"

using namespace pagetest;
using N = CNetworkDlg;

namespace {

class NetworkPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        if (HasFatalFailure()) return;
        page = new CNetworkDlg(host.get(), host.get());
        host->network = page;
        page->setGeometry(0, 0, 1000, 700);
        page->show();
        // The page's own timers never fire on their own: the driver gives each tick once the camera has
        // answered everything and the reload that the previous tick asked for has filled the page, so
        // the order is the same on any machine.
        platform::SetTimerScale(1000.0);
        driver.setInterval(2);
        QObject::connect(&driver, &QTimer::timeout, &driver, [this] {
            // Every request answered and every reply handled (the setters' replies fill the page too).
            CHttpCtrl* t = host->command.Transport();
            if (!t || !t->WaitIdle(0)) return;
            for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
            if (host->awaitingFill || !t->WaitIdle(0)) return;
            if (page->VerifyWait() && page->VerifyWait()->isVisible()) Tick(N::kVerifyTimerId);
            else if (page->CountdownWait() && page->CountdownWait()->isVisible()) {
                countdown.push_back(page->CountdownWait()->message);
                Tick(N::kCountdownTimerId);
            }
        });
        driver.start();
    }
    void TearDown() override {
        driver.stop();
        PageTest::TearDown();
    }
    void Tick(uint32_t id) {
        platform::Message m;
        m.message = platform::WM_TIMER;
        m.wParam = id;
        page->Deliver(m);
        QCoreApplication::sendPostedEvents();  // the reload the tick asked for reaches the host now
    }
    template <class T>
    T* Item(int id) { return dynamic_cast<T*>(platform::GetDlgItem(page, id)); }
    CNREdit* Edit(int id) { return Item<CNREdit>(id); }
    CNRIPAddressCtrl* Address(int id) { return Item<CNRIPAddressCtrl>(id); }
    CNRBitmapButton2* Button(int section, bool cancel = false) {
        return Item<CNRBitmapButton2>(N::kFirstButtonId + section + (cancel ? 4 : 0));
    }
    // Presses a section button; returns once its handler (with any wait it runs) has returned.
    void Press(int section, bool cancel = false) {
        Button(section, cancel)->click();
        Drain();
    }
    static QString Text(int id) {
        QString t;
        LoadLangString(t, id);
        return t;
    }

    CNetworkDlg* page = nullptr;  // owned by the host
    QTimer driver;
    QStringList countdown;  // the countdown's text before each of its ticks
    ScriptedBoxes boxes;
};

TEST_F(NetworkPageTest, FillsEverySectionFromTheRecords) {
    Store(R"({"network": {"serverport": "0", "dhcpfail": "1", "ddns": "on"}, "audio": {"support": "off"}})");
    Fill();
    EXPECT_EQ(N::AddressText(Address(N::kIdIp)), "192.168.1.90");
    EXPECT_EQ(N::AddressText(Address(N::kIdMask)), "255.255.255.0");
    EXPECT_EQ(N::AddressText(Address(N::kIdGateway)), "192.168.1.1");
    EXPECT_EQ(N::AddressText(Address(N::kIdDns1)), "8.8.8.8");
    EXPECT_EQ(N::AddressText(Address(N::kIdDns2)), "8.8.4.4");
    EXPECT_TRUE(Address(N::kIdIp)->isEnabled());  // DHCP off
    EXPECT_EQ(Edit(N::kIdRtsp)->text(), "554");
    EXPECT_EQ(Edit(N::kIdHttp)->text(), "80");
    EXPECT_EQ(Edit(N::kIdServer)->text(), "7000");  // a reported 0 shows as 7000
    EXPECT_EQ(Edit(N::kIdAudio)->text(), "5004");
    EXPECT_TRUE(Edit(N::kIdAudio)->isHidden());  // audio unsupported
    EXPECT_TRUE(platform::GetDlgItem(page, N::kIdAudioLabel)->isHidden());
    EXPECT_FALSE(platform::GetDlgItem(page, N::kIdDhcpFail)->isHidden());
    EXPECT_EQ(Edit(N::kIdDdnsHost)->text(), "cam.example.net");
    EXPECT_EQ(Edit(N::kIdDdnsPw)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Edit(N::kIdDdnsHost)->isEnabled());  // DDNS on
    EXPECT_FALSE(Edit(N::kIdDdnsMsg)->isEnabled());
    EXPECT_EQ(Edit(N::kIdDdnsMsg)->text(), "not registered");
    // The UPnP section is filled but never shown, and its buttons stay disabled.
    EXPECT_EQ(Edit(N::kIdUpnpId)->text(), "cam01");
    for (int id : {N::kIdFrame2, N::kIdUpnp, N::kIdUpnpId, N::kIdUpnpName}) EXPECT_TRUE(platform::GetDlgItem(page, id)->isHidden());
    EXPECT_TRUE(Button(N::kUpnp)->isHidden());
    EXPECT_FALSE(Button(N::kUpnp)->isEnabled());
    // Layout around the centre (h = 500).
    EXPECT_EQ(Address(N::kIdIp)->geometry(), QRect(315, 100, 150, 23));
    EXPECT_EQ(Edit(N::kIdServer)->geometry(), QRect(665, 280, 100, 23));
    EXPECT_EQ(Button(N::kDdns, true)->geometry(), QRect(510, 453, 110, 21));

    // A DHCP click disables the address fields; Cancel puts the reported values back.
    Click(Item<CNRCheckButton>(N::kIdDhcp));
    EXPECT_FALSE(Address(N::kIdIp)->isEnabled());
    Edit(N::kIdServer)->setText("9000");
    Press(N::kAddresses, true);
    Press(N::kPorts, true);
    EXPECT_TRUE(Address(N::kIdIp)->isEnabled());
    EXPECT_EQ(Edit(N::kIdServer)->text(), "0");  // Cancel shows the reported 0
    EXPECT_TRUE(Setters().isEmpty());
}

TEST_F(NetworkPageTest, PortRangeIsCheckedBeforeAnythingIsSent) {
    Fill();
    struct Case {
        int edit;
        const char* value;
        bool refused;
    };
    const Case cases[] = {
        {N::kIdRtsp, "0", true},    {N::kIdRtsp, "65354", true}, {N::kIdHttp, "65535", true},
        {N::kIdServer, "", true},   {N::kIdAudio, "99999999999999999999", true},
        {N::kIdRtsp, "1", false},   {N::kIdServer, "65353", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value));
        Press(N::kPorts, true);  // back to the reported ports
        Edit(c.edit)->setText(c.value);
        boxes.texts.clear();
        Mark();
        Press(N::kPorts);
        if (c.refused) {
            EXPECT_EQ(boxes.texts, QStringList{Text(2142)});
            EXPECT_EQ(boxes.flags.back() & platform::MB_ICONMASK, platform::MB_ICONERROR);
            EXPECT_TRUE(Requests().isEmpty());
            EXPECT_EQ(Edit(c.edit)->text(), c.value);  // the user's value stays
        } else {
            EXPECT_TRUE(boxes.texts.isEmpty());
            EXPECT_FALSE(Setters().isEmpty());
            Fill();  // the camera's values for the next case
        }
    }
}

// A camera without audio hides its audio port: whatever it holds is neither checked nor sent.
TEST_F(NetworkPageTest, HiddenAudioPortIsNeitherCheckedNorSent) {
    Store(R"({"audio": {"support": "off", "port": "0"}})");
    Fill();
    EXPECT_TRUE(Edit(N::kIdAudio)->isHidden());
    Edit(N::kIdRtsp)->setText("600");
    Edit(N::kIdAudio)->setText("5010");
    Press(N::kPorts);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(Setters(), QStringList{"root.network.rtspport=600"});
    EXPECT_EQ(page->VerifyTicks(), 2);  // confirmed: the audio port is not waited for either
}

TEST_F(NetworkPageTest, ServerPortChangeIsConfirmedAtTheSecondTick) {
    Fill();
    Edit(N::kIdServer)->setText("6001");
    Press(N::kPorts);
    EXPECT_EQ(Setters(), QStringList{"root.network.serverport=6001"});
    // Ticks 0 and 1 each asked for a reload; the camera's ports matched at tick 1.
    EXPECT_EQ(host->reloads, 2);
    EXPECT_EQ(page->VerifyTicks(), 2);
    EXPECT_EQ(page->PendingSections(), 0);
    EXPECT_EQ(page->VerifyWait(), nullptr);
    EXPECT_EQ(StoreGroup("network")["serverport"].toString(), "6001");
    EXPECT_EQ(Edit(N::kIdServer)->text(), "6001");  // refilled from the camera
    EXPECT_TRUE(host->changes.empty());

    // Nothing changed: nothing sent, no wait.
    Mark();
    host->reloads = 0;
    Press(N::kPorts);
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_EQ(host->reloads, 0);
}

TEST_F(NetworkPageTest, ReportedServerPortZeroIsSentAs7000) {
    Store(R"({"network": {"serverport": "0"}})");
    Fill();
    Press(N::kPorts);
    EXPECT_EQ(Setters(), QStringList{"root.network.serverport=7000"});
}

TEST_F(NetworkPageTest, RtspAndAudioChangeAreVerifiedAndReported) {
    Fill();
    Edit(N::kIdRtsp)->setText("8554");
    Edit(N::kIdAudio)->setText("5010");
    Press(N::kPorts);
    EXPECT_EQ(Setters(), (QStringList{"root.audio.port=5010", "root.network.rtspport=8554"}));
    EXPECT_EQ(page->VerifyTicks(), 2);
    ASSERT_EQ(host->changes.size(), 1u);
    EXPECT_TRUE(host->changes[0].oldIp.isEmpty());
    EXPECT_TRUE(host->changes[0].newIp.isEmpty());
    EXPECT_EQ(host->changes[0].oldPort, 554);
    EXPECT_EQ(host->changes[0].newPort, 8554);
}

TEST_F(NetworkPageTest, RefusedChangeWaitsThreeTicksAndShowsTheCameraValue) {
    Fill();
    // The camera answers the setter without taking it.
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "reply", "body": "OK", "count": 1})"));
    Edit(N::kIdRtsp)->setText("8554");
    Press(N::kPorts);
    EXPECT_EQ(page->VerifyTicks(), 3);
    EXPECT_EQ(host->reloads, 2);
    EXPECT_EQ(StoreGroup("network")["rtspport"].toString(), "554");
    EXPECT_EQ(Edit(N::kIdRtsp)->text(), "554");
    ASSERT_EQ(host->changes.size(), 1u);  // the work area is told all the same
}

TEST_F(NetworkPageTest, HttpPortChangeSendsItLastAndLocksWithoutVerification) {
    Fill();
    Edit(N::kIdRtsp)->setText("8554");
    Edit(N::kIdHttp)->setText("8080");
    Edit(N::kIdAudio)->setText("5010");
    Edit(N::kIdServer)->setText("6001");
    Press(N::kPorts);
    EXPECT_EQ(boxes.texts, QStringList{Text(2143)});
    EXPECT_EQ(Setters(), (QStringList{"root.audio.port=5010", "root.network.rtspport=8554",
                                      "root.network.serverport=6001", "root.network.httpport=8080"}));
    EXPECT_EQ(countdown, (QStringList{Text(2145) + "3", Text(2145) + "2", Text(2145) + "1"}));
    EXPECT_EQ(page->CountdownWait(), nullptr);
    EXPECT_EQ(host->locks, 2);  // before and after the countdown
    EXPECT_EQ(host->reloads, 0);
    EXPECT_TRUE(host->changes.empty());
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(Item<CNRBitmapButton2>(N::kFirstButtonId + i)->isEnabled()) << i;
}

TEST_F(NetworkPageTest, DeclinedHttpChangeStillAppliesTheOtherPorts) {
    Fill();
    Edit(N::kIdHttp)->setText("8080");
    Edit(N::kIdRtsp)->setText("8554");
    boxes.answers = {platform::IDNO};
    Press(N::kPorts);
    EXPECT_EQ(Setters(), QStringList{"root.network.rtspport=8554"});
    EXPECT_EQ(Edit(N::kIdHttp)->text(), "80");
    EXPECT_EQ(host->locks, 0);
}

TEST_F(NetworkPageTest, NewAddressAsksThenLogsOut) {
    Fill();
    Address(N::kIdIp)->SetAddress(192, 168, 1, 91);
    Click(Item<CNRCheckButton>(N::kIdDhcp));  // DHCP on as well
    boxes.answers = {platform::IDNO};
    Press(N::kAddresses);
    EXPECT_EQ(boxes.texts, QStringList{Text(2141)});
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_EQ(N::AddressText(Address(N::kIdIp)), "192.168.1.90");
    EXPECT_FALSE(Item<CNRCheckButton>(N::kIdDhcp)->checkState);
    EXPECT_TRUE(Address(N::kIdIp)->isEnabled());

    Address(N::kIdIp)->SetAddress(192, 168, 1, 91);
    Address(N::kIdDns2)->ClearAddress();
    Press(N::kAddresses);
    EXPECT_EQ(Requests(), (QStringList{
                              "/Basic.cgi?root.sign.otpcode=***&root.network.dhcp=off&root.account.logout=***"
                              "&root.network.netmask=255.255.255.0&root.network.gateway=192.168.1.1"
                              "&root.network.dns1=8.8.8.8&root.network.dns2=&root.network.ipaddress=192.168.1.91",
                              "/Account.cgi?logout=***"}));
    ASSERT_EQ(host->changes.size(), 1u);
    EXPECT_EQ(host->changes[0].oldIp, "192.168.1.90");
    EXPECT_EQ(host->changes[0].newIp, "192.168.1.91");
    EXPECT_EQ(host->changes[0].oldPort, -1);
    EXPECT_EQ(host->reloads, 0);
}

// Five addresses of full length with the logout, under a sign-in code of 120 characters that the
// camera itself gave: the request the camera received carries the code whole (twice) and every address,
// and it arrives before the logout.
TEST_F(NetworkPageTest, FullLengthAddressSetReachesTheCameraBeforeTheLogout) {
    ASSERT_EQ(sim.Control("/_camsim/cgi/set", R"({"otp_length": 120})"), "ok");
    host->arrived &= ~(1u << CGI_SIGN);
    const QString code = SignIn();
    ASSERT_EQ(code.size(), 120);
    Fill();
    Address(N::kIdIp)->SetAddress(192, 168, 100, 200);
    Address(N::kIdMask)->SetAddress(255, 255, 255, 128);
    Address(N::kIdGateway)->SetAddress(192, 168, 100, 254);
    Address(N::kIdDns1)->SetAddress(192, 168, 100, 254);
    Address(N::kIdDns2)->SetAddress(8, 8, 8, 8);
    Press(N::kAddresses);
    const QJsonObject store = QJsonDocument::fromJson(sim.Control("/_camsim/cgi/store")).object();
    EXPECT_EQ(store["state"].toObject()["request"].toString(),
              "/Basic.cgi?root.sign.otpcode=" + code + "&root.network.dhcp=off&root.account.logout=" + code +
                  "&root.network.netmask=255.255.255.128&root.network.gateway=192.168.100.254"
                  "&root.network.dns1=192.168.100.254&root.network.dns2=8.8.8.8"
                  "&root.network.ipaddress=192.168.100.200");
    EXPECT_EQ(store["store"].toObject()["network"].toObject()["ipaddress"].toString(), "192.168.100.200");
    EXPECT_EQ(Requests(),
              (QStringList{"/Basic.cgi?root.sign.otpcode=***&root.network.dhcp=off&root.account.logout=***"
                           "&root.network.netmask=255.255.255.128&root.network.gateway=192.168.100.254"
                           "&root.network.dns1=192.168.100.254&root.network.dns2=8.8.8.8"
                           "&root.network.ipaddress=192.168.100.200",
                           "/Account.cgi?logout=***"}));
    ASSERT_EQ(host->changes.size(), 1u);
    EXPECT_EQ(host->changes[0].newIp, "192.168.100.200");
}

// DDNS at the fields' limits under a 120-character code: the camera receives it whole, and the typed
// password is what it now holds.
TEST_F(NetworkPageTest, FullLengthDdnsReachesTheCameraWithALongCode) {
    ASSERT_EQ(sim.Control("/_camsim/cgi/set", R"({"otp_length": 120})"), "ok");
    host->arrived &= ~(1u << CGI_SIGN);
    const QString code = SignIn();
    ASSERT_EQ(code.size(), 120);
    Store(R"({"network": {"ddns": "on", "ddnsstatus": "2"}})");
    Fill();
    const QString host63 = QString(59, 'h') + ".net", id = QString(20, 'i'), pw = QString(20, 'p');
    Edit(N::kIdDdnsHost)->setText(host63);
    Edit(N::kIdDdnsId)->setText(id);
    Edit(N::kIdDdnsPw)->setText(pw);
    // What the fields accept: 63, 15 and 15 characters.
    ASSERT_EQ(Edit(N::kIdDdnsHost)->text(), host63);
    ASSERT_EQ(Edit(N::kIdDdnsId)->text(), id.left(15));
    ASSERT_EQ(Edit(N::kIdDdnsPw)->text(), pw.left(15));
    Press(N::kDdns);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
    const QJsonObject store = QJsonDocument::fromJson(sim.Control("/_camsim/cgi/store")).object();
    EXPECT_EQ(store["state"].toObject()["request"].toString(),
              "/Basic.cgi?root.sign.otpcode=" + code + "&root.network.ddns=on&root.network.ddnshost=" +
                  host63 + "&root.network.ddnsid=" + id.left(15) + "&root.network.ddnspw=" + pw.left(15));
    const QJsonObject network = store["store"].toObject()["network"].toObject();
    EXPECT_EQ(network["ddnshost"].toString(), host63);
    EXPECT_EQ(network["ddnsid"].toString(), id.left(15));
    EXPECT_EQ(network["ddnspw"].toString(), pw.left(15));
}

// The page goes while its wait runs (the work area torn down meanwhile): the wait ends with it,
// nothing touches the page afterwards, and no dialog is left behind.
TEST_F(NetworkPageTest, PageDestroyedDuringItsWait) {
    Fill();
    bool destroyed = false;
    WhenModal<CWaitDlg>([](CWaitDlg*) { return true; }, [&](CWaitDlg*) {
        delete page;
        page = nullptr;
        host->network = nullptr;
        destroyed = true;
    });
    driver.stop();  // the wait stays up until the page goes
    Edit(N::kIdDdnsHost)->setText("other.example.net");
    Button(N::kDdns)->click();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(dynamic_cast<CWaitDlg*>(w), nullptr);
}

TEST_F(NetworkPageTest, SameAddressWithDhcpSwitchedOnEndsWithTheReconnectNotice) {
    Fill();
    Click(Item<CNRCheckButton>(N::kIdDhcp));
    Address(N::kIdGateway)->SetAddress(192, 168, 1, 254);
    QString notice;
    WhenModal<CWaitDlg>([](CWaitDlg* d) { return d->stopOffered; }, [&](CWaitDlg* d) {
        notice = d->message;
        platform::PostMessage(d->Handle(), platform::WM_COMMAND, CWaitDlg::kStopId, 0);
    });
    Press(N::kAddresses);
    EXPECT_TRUE(boxes.texts.isEmpty());
    const QStringList setters = Setters();
    ASSERT_FALSE(setters.isEmpty());
    EXPECT_EQ(setters[0], "root.network.dhcp=on&root.network.netmask=255.255.255.0&root.network.gateway=192.168.1.254"
                          "&root.network.dns1=8.8.8.8&root.network.dns2=8.8.4.4&root.network.ipaddress=192.168.1.90");
    EXPECT_EQ(notice, Text(2145));
    EXPECT_EQ(page->VerifyTicks(), 2);  // confirmed once the camera reports DHCP on, as sent
    EXPECT_EQ(host->locks, 1);
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(Item<CNRBitmapButton2>(N::kFirstButtonId + i)->isEnabled()) << i;
    ASSERT_EQ(host->changes.size(), 1u);
    EXPECT_EQ(host->changes[0].oldIp, host->changes[0].newIp);
}

TEST_F(NetworkPageTest, DdnsWaitEndsEarlyOnlyOnTheMatchingStatus) {
    struct Case {
        const char* ddnsStatus;
        bool enable;
        int ticks;
    };
    const Case cases[] = {{"2", true, 2}, {"0", true, 3}, {"0", false, 2}, {"2", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ddnsStatus) + (c.enable ? " on" : " off"));
        Store(QByteArray(R"({"network": {"ddns": ")") + (c.enable ? "off" : "on") + R"(", "ddnsstatus": ")" +
              c.ddnsStatus + "\"}}");
        Fill();
        Click(Item<CNRCheckButton>(N::kIdDdns));
        EXPECT_EQ(Edit(N::kIdDdnsHost)->isEnabled(), c.enable);
        Edit(N::kIdDdnsHost)->setText("my cam.example.net");
        Edit(N::kIdDdnsPw)->setText("typed");
        Press(N::kDdns);
        EXPECT_EQ(Edit(N::kIdDdnsPw)->text(), "");  // sent, and no longer on the page
        EXPECT_EQ(StoreGroup("network")["ddnspw"].toString(), "typed");
        EXPECT_EQ(Setters(), QStringList{QString("root.network.ddns=%1&root.network.ddnshost=my%20cam.example.net"
                                                 "&root.network.ddnsid=ddnsuser&root.network.ddnspw=***")
                                             .arg(c.enable ? "on" : "off")});
        EXPECT_EQ(page->VerifyTicks(), c.ticks);
        EXPECT_EQ(StoreGroup("network")["ddnshost"].toString(), "my cam.example.net");
    }
    // Left empty, the field sends the camera's password back, never an empty one.
    Edit(N::kIdDdnsHost)->setText("third.example.net");
    Press(N::kDdns);
    EXPECT_EQ(StoreGroup("network")["ddnshost"].toString(), "third.example.net");
    EXPECT_EQ(StoreGroup("network")["ddnspw"].toString(), "typed");
}

TEST_F(NetworkPageTest, ButtonsDoNothingBeforeTheFirstFill) {
    Mark();
    Edit(N::kIdRtsp)->setText("0");
    for (int i = 0; i < 8; ++i) Press(i & 3, i >= 4);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(Requests().isEmpty());
}

}  // namespace
