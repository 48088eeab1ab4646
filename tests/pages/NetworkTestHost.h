#pragma once
// The fixture of the network and date/time page tests: the camera simulator, a signed-in command object,
// and a parent window that keeps the work area's side of the page contract: on WM_PAGE_RELOAD it asks
// for the page's groups again and fills the page once every group has answered.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "cgi/CgiCommand.h"
#include "cgi/CgiTestSupport.h"
#include "cgi/Sha1.h"
#include "common/WindowMessages.h"
#include "net/HttpCtrl.h"
#include "pages/DateTimeDlg.h"
#include "pages/NetworkDlg.h"
#include "pages/PageInterfaces.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "support/CamSim.h"

namespace pagetest {

// Stands in for the work area: requests the groups of its page and fills it when they have arrived.
class PageHost : public platform::Window, public INetworkInfoChange {
public:
    struct Change {
        QString oldIp, newIp;
        int oldPort, newPort;
    };
    CCgiCommand command;
    CNetworkDlg* network = nullptr;
    CDateTimeDlg* dateTime = nullptr;
    NetworkInfo networkRecord{};
    AudioInfo audioRecord;
    SystemTimeInfo timeRecord{};
    uint32_t arrived = 0;
    int reloads = 0, locks = 0, fills = 0;
    bool awaitingFill = false;  // a reload was asked for and its fill has not happened yet
    std::vector<Change> changes;

    PageHost() {
        resize(1000, 700);
        command.Create(this, 1);
        command.SetPostCopies(1);
    }
    // Requests the shown page's groups, as the work area does when it shows the page.
    void Request() {
        if (network) {
            arrived &= ~((1u << CGI_NETWORK) | (1u << CGI_AUDIO));
            command.GetNetworkList();
            command.GetAudioList();
        } else if (dateTime) {
            arrived &= ~(1u << CGI_SYSTEMTIME);
            command.GetSystemTimeList();
        }
    }
    void OnNetworkInfoChange(const QString& oldIp, const QString& newIp, int oldPort, int newPort) override {
        changes.push_back({oldIp, newIp, oldPort, newPort});
    }

protected:
    intptr_t OnMessage(platform::Message& m) override {
        if (m.message == WM_PAGE_RELOAD) {
            ++reloads;
            awaitingFill = true;
            Request();
        } else if (m.message == WM_WORKAREA_LOCK) {
            locks += m.wParam == 1;
        } else if (m.message == WM_CGI_REPLY) {
            const int kind = static_cast<int>(m.wParam);
            if (auto* n = m.PayloadAs<NetworkInfo>()) networkRecord = *n;
            if (auto* a = m.PayloadAs<AudioInfo>()) audioRecord = *a;
            if (auto* t = m.PayloadAs<SystemTimeInfo>()) timeRecord = *t;
            arrived |= 1u << kind;
            const uint32_t net = (1u << CGI_NETWORK) | (1u << CGI_AUDIO);
            if (network && (kind == CGI_NETWORK || kind == CGI_AUDIO) && (arrived & net) == net) {
                ++fills;
                awaitingFill = false;
                network->SetNetworkInfo(networkRecord, audioRecord, &command);
            } else if (dateTime && kind == CGI_SYSTEMTIME) {
                ++fills;
                awaitingFill = false;
                dateTime->SetSystemTimeInfo(timeRecord, &command);
            }
        }
        return 0;
    }
};

// Answers message boxes from a script (Yes when it runs out) and keeps their texts.
class ScriptedBoxes : public platform::IMessageBoxHandler {
public:
    ScriptedBoxes() { platform::SetMessageBoxHandler(this); }
    ~ScriptedBoxes() override { platform::SetMessageBoxHandler(nullptr); }
    int Show(QWidget*, const QString& text, const QString&, uint32_t flags) override {
        texts << text;
        this->flags.push_back(flags);
        if (answers.empty()) return platform::IDYES;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    QStringList texts;
    std::vector<uint32_t> flags;
    std::deque<int> answers;
};

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::CamSim::Options o;
        o.rtsp = false;
        o.http = true;
        ASSERT_TRUE(sim.Start(o)) << sim.Error().toStdString();
        host = std::make_unique<PageHost>();
        host->show();
        ASSERT_EQ(host->command.Connect("127.0.0.1", sim.HttpPort()), 1);
        ASSERT_FALSE(SignIn().isEmpty());
    }
    void TearDown() override {
        platform::SetTimerScale(1.0);
        host.reset();
    }

    QString SignIn() {
        QString hash;
        MakeLogInPasswordHash(QStringLiteral("admin1234"), &hash);
        host->command.LogIn(QStringLiteral("admin"), hash, 0);
        if (!platform::PumpUntil([&] { return host->arrived & (1u << CGI_SIGN); }, 10000)) return {};
        const QString code = host->command.Sign().otpCode.Str();
        host->command.SetSignInfo(code, host->command.Sign().encrypt);
        return code;
    }
    // Changes the simulator's store: {"group": {"key": "value"}}.
    void Store(const QByteArray& json) { sim.Control("/_camsim/cgi/set", "{\"store\": " + json + "}"); }
    // Requests the page's groups and waits for the fill.
    void Fill() {
        const int before = host->fills;
        host->Request();
        ASSERT_TRUE(platform::PumpUntil([&] { return host->fills > before; }, 10000));
        Mark();
    }
    void Mark() { mark = static_cast<int>(sim.LogLines().size()); }
    // The request targets since the mark, the sign-in code masked; list requests as "list=<group>".
    QStringList Requests() {
        QStringList out;
        const QStringList lines = sim.LogLines();
        for (int i = mark; i < lines.size(); ++i) {
            if (!lines[i].startsWith("CGI ")) continue;
            QString target = lines[i].section(' ', 2, 2);
            if (target.contains("root.action.list=")) target = "list=" + target.section("root.action.list=", 1);
            out << target;
        }
        return out;
    }
    // The setter requests since the mark, without the sign-in part ("root.network.rtspport=600").
    QStringList Setters() {
        QStringList out;
        for (const QString& t : Requests()) {
            if (t.startsWith("list=")) continue;
            out << (t.startsWith("/Basic.cgi?root.sign.otpcode=***&") ? t.section("&", 1) : t);
        }
        return out;
    }
    // Waits until the requester is idle and the replies it brought are handled.
    void Drain() {
        CHttpCtrl* t = host->command.Transport();
        for (int round = 0; round < 20 && t; ++round) {
            ASSERT_TRUE(platform::PumpUntil([&] { return t->WaitIdle(0); }, 10000));
            for (int i = 0; i < 4; ++i) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents();
            }
            if (t->WaitIdle(0)) return;
        }
    }
    QJsonObject StoreGroup(const char* group) {
        return QJsonDocument::fromJson(sim.Control("/_camsim/cgi/store")).object()["store"].toObject()[group].toObject();
    }
    // A left click as the mouse gives it (press and release), then the posted notification delivered.
    static void Click(QWidget* w) {
        const QPointF at(3, 3);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
        QCoreApplication::sendPostedEvents();
    }
    // Runs `act` once a modal dialog satisfying `is` is up (polled while a nested loop runs).
    template <class D>
    static void WhenModal(std::function<bool(D*)> is, std::function<void(D*)> act) {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, is, act] {
            auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
            if (d && is(d)) {
                timer->stop();
                timer->deleteLater();
                act(d);
            }
        });
        timer->start();
    }

    testsupport::CamSim sim;
    std::unique_ptr<PageHost> host;
    int mark = 0;
};

}  // namespace pagetest
