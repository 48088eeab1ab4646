#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "net/HttpCtrl.h"
#include "platform/Message.h"
#include "support/CamSim.h"
#include "support/MessageRecorder.h"

using testsupport::CamSim;

namespace {

// The requester's owner: a window (the requester calls back only while it exists) that collects the
// responses the worker hands over.
class Collector : public testsupport::MessageRecorder {
public:
    static void OnResponse(CHttpCtrl*, std::unique_ptr<QString> text, int zero, void* user) {
        auto* self = static_cast<Collector*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->kinds.push_back(zero);
        self->responses.push_back(*text);
    }
    std::vector<QString> Responses() {
        std::lock_guard<std::mutex> lock(mutex);
        return responses;
    }
    std::vector<int> Kinds() {
        std::lock_guard<std::mutex> lock(mutex);
        return kinds;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return responses.size();
    }
    std::mutex mutex;
    std::vector<QString> responses;
    std::vector<int> kinds;
};

bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        platform::PumpFor(5);
    }
    return true;
}

void Queue(CHttpCtrl& ctrl, const QString& path) {
    auto node = std::make_unique<RequestNode>();
    node->length = static_cast<int32_t>(path.size());
    node->text = path;
    ASSERT_EQ(ctrl.PostRequest(std::move(node)), 1);
}

class HttpCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        CamSim::Options o;
        o.rtsp = false;
        o.http = true;
        ASSERT_TRUE(sim.Start(o)) << sim.Error().toStdString();
        ASSERT_NE(ctrl.Init(nullptr, &owner, nullptr), 0);
        ASSERT_EQ(ctrl.Open("127.0.0.1", sim.HttpPort(), "", ""), 1);
        // Through the transport base, as a holder of any transport sets it.
        CNetCtrl& transport = ctrl;
        ASSERT_EQ(transport.SetCallback(&Collector::OnResponse, &owner), 1);
    }
    // Queues `paths` in order and waits until each has had its callback.
    [[nodiscard]] bool AskAll(const QStringList& paths, int ms = 10000) {
        const size_t before = owner.Count();
        for (const QString& path : paths) Queue(ctrl, path);
        return WaitFor([&] { return owner.Count() == before + size_t(paths.size()); }, ms);
    }
    QStringList CgiLog() {
        QStringList out;
        for (const QString& l : sim.LogLines())
            if (l.startsWith("CGI ")) out << l;
        return out;
    }
    CamSim sim;
    Collector owner;
    CHttpCtrl ctrl;
};

}  // namespace

// Request line, headers and their order exactly as the camera sees them; the path leaves as queued
// (no normalisation of dot segments or escapes), and requests go one after another in queue order.
TEST_F(HttpCtrlTest, WireAndOrder) {
    const QString odd = "/Basic.cgi?root.action.list=video&x=/../%41";
    ASSERT_TRUE(AskAll({"/Basic.cgi?root.action.list=motion", odd, "/Basic.cgi?root.action.list=osd"}));
    QString host = QString("Host: 127.0.0.1:%1").arg(sim.HttpPort());
    QStringList log = CgiLog();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], "CGI GET /Basic.cgi?root.action.list=motion HTTP/1.0 | " + host +
                          " | Accept: text/* | User-Agent: HttpCall | Accept-Language: UFT-8 -> 200");
    EXPECT_TRUE(log[1].startsWith("CGI GET " + odd + " HTTP/1.0 |")) << log[1].toStdString();
    EXPECT_TRUE(log[2].startsWith("CGI GET /Basic.cgi?root.action.list=osd HTTP/1.0 |"));
    auto r = owner.Responses();
    EXPECT_TRUE(r[0].startsWith("<br>root.motion.")) << r[0].toStdString();
    EXPECT_TRUE(r[1].isEmpty() || !r[1].contains("root.motion"));
    EXPECT_TRUE(r[2].startsWith("<br>root.osd."));
    // The odd path carries no sign-in code: the camera refuses it (401), which is told apart.
    EXPECT_EQ(owner.Kinds(), (std::vector<int>{CHttpCtrl::kHttpReplyWhole, CHttpCtrl::kHttpSignInRefused,
                                               CHttpCtrl::kHttpReplyWhole}));
}

// Carriage returns go, line feeds stay, and the body is converted as a whole: a multi-byte character
// across any read boundary arrives intact. Error statuses deliver their body like any other.
TEST_F(HttpCtrlTest, BodyText) {
    QString big = QString(2045, 'a') + QString::fromUtf8("\xc3\xa9\xe2\x82\xac") + QString(3000, 'b');
    QByteArray json = "{\"prefix\": \"/Basic.cgi\", \"action\": \"reply\", \"body\": \"one\\r\\ntwo\\r\\n\"}";
    ASSERT_TRUE(sim.Script(json));
    ASSERT_TRUE(sim.Script("{\"prefix\": \"/Basic.cgi\", \"action\": \"reply\", \"body\": \"" + big.toUtf8() + "\"}"));
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "reply", "status": 500, "body": "broken"})"));
    ASSERT_TRUE(AskAll({"/Basic.cgi?a", "/Basic.cgi?b", "/Basic.cgi?c"}));
    auto r = owner.Responses();
    EXPECT_EQ(r[0], "one\ntwo\n");
    EXPECT_EQ(r[1], big);
    EXPECT_EQ(r[2], "broken");
}

// Stop while the camera holds a reply back: the read ends at once, nothing is delivered after the stop,
// and what was still queued is discarded unsent.
TEST_F(HttpCtrlTest, StopDuringSlowReply) {
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "silence", "ms": 20000})"));
    Queue(ctrl, "/Basic.cgi?root.action.list=video");
    Queue(ctrl, "/Basic.cgi?root.action.list=audiostatus");
    ASSERT_TRUE(WaitFor([&] {
        for (const QString& l : sim.LogLines())
            if (l.contains("script silence")) return true;
        return false;
    }));
    QElapsedTimer t;
    t.start();
    ctrl.Stop();
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_FALSE(ctrl.IsOpened());
    platform::PumpFor(300);
    EXPECT_EQ(owner.Count(), 0u);
    EXPECT_TRUE(CgiLog().isEmpty());  // the second request never left
}

// No proxy unless configured, even when the environment names one; a refused connection delivers
// the (empty) text read so far.
TEST_F(HttpCtrlTest, NoProxyAndRefusedConnection) {
    setenv("http_proxy", "http://127.0.0.1:1", 1);
    CHttpCtrl direct;
    ASSERT_NE(direct.Init(nullptr, &owner, nullptr), 0);
    direct.Open("127.0.0.1", sim.HttpPort(), "", "");
    direct.SetCallback(&Collector::OnResponse, &owner);
    Queue(direct, "/Basic.cgi?root.action.list=cmd");
    ASSERT_TRUE(WaitFor([&] { return owner.Count() == 1; }));
    unsetenv("http_proxy");
    EXPECT_TRUE(owner.Responses()[0].startsWith("<br>root.cmd."));

    CHttpCtrl refused;
    ASSERT_NE(refused.Init(nullptr, &owner, nullptr), 0);
    testsupport::RefusingPort refusing;
    refused.Open("127.0.0.1", refusing.Port(), "", "");
    refused.SetCallback(&Collector::OnResponse, &owner);
    Queue(refused, "/Basic.cgi?root.action.list=cmd");
    ASSERT_TRUE(WaitFor([&] { return owner.Count() == 2; }));
    EXPECT_TRUE(owner.Responses()[1].isEmpty());
    EXPECT_EQ(owner.Kinds()[1], CHttpCtrl::kHttpNoReply);
}

// A reply cut short (the body ends before its Content-Length, the connection closes) is no reply: the
// callback gets no text at all, marked as such, and the next request is answered whole. A 401 is told
// apart from other statuses.
TEST_F(HttpCtrlTest, CutReplyIsNoReply) {
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "truncate", "bytes": 165, "extra": 100})"));
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "reply", "status": 401, "body": "Unauthorized"})"));
    ASSERT_TRUE(AskAll(
        {"/Basic.cgi?root.action.list=video", "/Basic.cgi?root.sign.otpcode=x", "/Basic.cgi?root.action.list=video"}));
    auto r = owner.Responses();
    EXPECT_EQ(owner.Kinds(), (std::vector<int>{CHttpCtrl::kHttpNoReply, CHttpCtrl::kHttpSignInRefused,
                                               CHttpCtrl::kHttpReplyWhole}));
    EXPECT_TRUE(r[0].isEmpty()) << r[0].toStdString();
    EXPECT_EQ(r[1], "Unauthorized");
    EXPECT_TRUE(r[2].startsWith("<br>root.video.") && r[2].contains("root.video.dzsupport"));
}

// A reply that trickles one byte every 400 ms and never ends holds the requester no longer than its
// time limit: then it is no reply, and the request behind it leaves and is answered.
TEST_F(HttpCtrlTest, TricklingReplyEndsAtTheTimeLimit) {
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "trickle", "ms": 400, "for_ms": 60000})"));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(AskAll({"/Basic.cgi?root.action.list=video", "/Basic.cgi?root.action.list=osd"}, 45000));
    EXPECT_GE(t.elapsed(), CHttpCtrl::kRequestTimeLimitMs - 1000);  // the trickle did hold it until then
    EXPECT_EQ(owner.Kinds(), (std::vector<int>{CHttpCtrl::kHttpNoReply, CHttpCtrl::kHttpReplyWhole}));
    EXPECT_TRUE(owner.Responses()[0].isEmpty());
    EXPECT_TRUE(owner.Responses()[1].startsWith("<br>root.osd."));
}

// A host that is not a plain name or address gives no connection: requests are dropped, no callback.
TEST_F(HttpCtrlTest, UnusableHostDropsRequests) {
    CHttpCtrl bad;
    ASSERT_NE(bad.Init(nullptr, &owner, nullptr), 0);
    bad.Open("127.0.0.1/evil?x=", sim.HttpPort(), "", "");
    bad.SetCallback(&Collector::OnResponse, &owner);
    Queue(bad, "/Basic.cgi?root.action.list=cmd");
    EXPECT_TRUE(bad.WaitIdle(5000));
    platform::PumpFor(100);
    EXPECT_EQ(owner.Count(), 0u);
    EXPECT_TRUE(CgiLog().isEmpty());
}
