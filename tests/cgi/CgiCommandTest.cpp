#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "CgiTestSupport.h"
#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiCommand.h"
#include "cgi/Sha1.h"
#include "net/HttpCtrl.h"
#include "support/CamSim.h"

using cgitest::Owner;

namespace {

class CgiCommandTest : public cgitest::SimFixture {
protected:
    bool WaitLog(const QString& part, int ms = 10000) {
        return platform::PumpUntil([&] { return CgiLog().join('\n').contains(part); }, ms);
    }
};

}  // namespace

// Sign in, ask for every group, and find each record as the simulator's store holds it.
TEST_F(CgiCommandTest, SignInAndEveryGroup) {
    QString code = SignIn();
    ASSERT_EQ(code.size(), 5);
    EXPECT_EQ(owner.Last<SignInfo>(CGI_SIGN)->permission, 11);
    EXPECT_EQ(cgi->SignInCode(), code);
    // Stored values away from what a reset record holds, so that each key is seen to be read.
    ASSERT_EQ(sim.Control("/_camsim/cgi/set", R"({"store": {
        "network": {"dhcp": "on", "dhcpfail": "3", "smtp": "on", "ddns": "on"},
        "camera": {"rgbgamma": "on", "awb": "on"}}})"),
              "ok");

    cgi->GetMotionList();
    cgi->GetVideoList();
    cgi->GetNetworkList();
    cgi->GetCameraList();
    cgi->GetAccountList();
    cgi->GetScheduleList();
    cgi->GetAudioList();
    cgi->GetAlarmIoList();
    cgi->GetOsdList();
    cgi->GetSystemTimeList();
    cgi->GetPrivacyList();
    cgi->GetInfoList();
    cgi->GetCmdList();
    cgi->GetFileList();
    cgi->GetSysLogList();
    cgi->GetAccLogList();
    cgi->GetPtzList();
    for (int k : {CGI_MOTION, CGI_VIDEO, CGI_NETWORK, CGI_CAMERA, CGI_ACCOUNT, CGI_SCHEDULE, CGI_AUDIO, CGI_OSD,
                  CGI_SYSTEMTIME, CGI_PRIVACY, CGI_INFO, CGI_CMD, CGI_FILE, CGI_LOG, CGI_ACCLOG, CGI_PTZ})
        ASSERT_TRUE(WaitKind(k)) << "kind " << k;
    ASSERT_TRUE(WaitKind(CGI_ALARMIO, 2));
    ASSERT_TRUE(WaitKind(CGI_SIGN, 2));  // the ptz reply brings the sign record again

    const QJsonObject store = Store()["store"].toObject();
    auto val = [&](const char* group, const char* key) { return store[group].toObject()[key].toString(); };
    auto num = [&](const char* group, const char* key) { return val(group, key).toInt(); };
    auto on = [&](const char* group, const char* key) { return val(group, key) == "on" ? 1 : 0; };

    const auto* m = owner.Last<MotionInfo>(CGI_MOTION);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->alarmOnScreen, on("motion", "alarmonscreen"));
    EXPECT_EQ(m->enable, on("motion", "enable"));
    EXPECT_EQ(std::vector<int>(m->block, m->block + 4), (std::vector<int>{0, 2, 7, 9}));
    EXPECT_EQ(m->sensitivity, num("motion", "sensitivity"));

    const auto* v = owner.Last<VideoInfo>(CGI_VIDEO);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->mirrorMode, 2);  // flip
    EXPECT_EQ(v->transport1, 1);
    EXPECT_EQ(v->transport2, 0);
    EXPECT_EQ(v->secondStreamType, 1);  // jpeg, second stream H.264 (hsub not yet read: mode 1)
    EXPECT_EQ(v->mainResolution, 1);
    EXPECT_EQ(v->jpegResolution, 3);
    EXPECT_EQ(v->secondResolution, 1);
    EXPECT_EQ(v->mainFps, 2);
    EXPECT_EQ(v->jpegFps, 1);
    EXPECT_EQ(v->secondFps, 3);
    EXPECT_EQ(v->mainGop, num("video", "h264gop1"));
    EXPECT_EQ(v->mainQuality, num("video", "h264quality1"));
    EXPECT_EQ(v->mainBitrateMode, 1);
    EXPECT_EQ(v->mainBps, num("video", "h264bps1"));
    EXPECT_EQ(v->secondGop, num("video", "h264gop2"));
    EXPECT_EQ(v->secondQuality, num("video", "h264quality2"));
    EXPECT_EQ(v->secondBitrateMode, 0);
    EXPECT_EQ(v->secondBps, num("video", "h264bps2"));
    EXPECT_EQ(v->jpegQuality, num("video", "jpegquality2"));
    EXPECT_EQ(v->jpegBitrateMode, 1);
    EXPECT_EQ(v->jpegBps, num("video", "jpegbps2"));
    EXPECT_EQ(v->dzSupport, 0);

    const auto* n = owner.Last<NetworkInfo>(CGI_NETWORK);
    ASSERT_TRUE(n);
    const std::pair<const FixedText<255>*, const char*> texts[] = {
        {&n->ipAddress, "ipaddress"}, {&n->gateway, "gateway"},       {&n->netmask, "netmask"},
        {&n->dns1, "dns1"},           {&n->dns2, "dns2"},             {&n->upnpId, "upnpid"},
        {&n->upnpName, "upnpname"},   {&n->smtpServer, "smtpserver"}, {&n->smtpAddr, "smtpaddr"},
        {&n->smtpMailId, "smtpmailid"}, {&n->smtpMailPw, "smtpmailpw"}, {&n->ddnsHost, "ddnshost"},
        {&n->ddnsId, "ddnsid"},       {&n->ddnsPw, "ddnspw"},         {&n->ddnsMsg, "ddnsmsg"}};
    for (const auto& [field, key] : texts) EXPECT_EQ(field->Str(), val("network", key)) << key;
    EXPECT_EQ(n->dhcp, on("network", "dhcp"));
    EXPECT_EQ(n->dhcpFail, num("network", "dhcpfail"));
    EXPECT_EQ(n->httpPort, num("network", "httpport"));
    EXPECT_EQ(n->rtspPort, num("network", "rtspport"));
    EXPECT_EQ(n->upnp, on("network", "upnp"));
    EXPECT_EQ(n->serverPort, num("network", "serverport"));
    EXPECT_EQ(n->smtp, on("network", "smtp"));
    EXPECT_EQ(n->smtpAuthMode, num("network", "smtpauthmode"));
    EXPECT_EQ(n->ddns, on("network", "ddns"));
    EXPECT_EQ(n->ddnsStatus, num("network", "ddnsstatus"));
    EXPECT_EQ(g_CameraHttpPort, 80u);

    const auto* c = owner.Last<CameraInfo>(CGI_CAMERA);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->flicker, 1);
    EXPECT_EQ(c->doorMode, 2);
    EXPECT_EQ(c->exposureMode, 1);
    EXPECT_EQ(c->cdsMode, 2);
    const std::pair<int32_t, const char*> cameraNums[] = {
        {c->shutterSpd, "shutterspd"}, {c->senseUp, "senseup"},   {c->colorGain, "colorgain"},
        {c->edgeGain, "edgegain"},     {c->contrast, "contrast"}, {c->brightness, "brightness"},
        {c->colorSupress, "colorsupress"}, {c->edgeSupress, "edgesupress"}, {c->wbr, "wbr"},
        {c->wbg, "wbg"},               {c->wbb, "wbb"},           {c->cdsVal, "cdsval"},
        {c->irMode, "irmode"}};
    for (const auto& [field, key] : cameraNums) EXPECT_EQ(field, num("camera", key)) << key;
    const std::pair<int32_t, const char*> cameraOns[] = {
        {c->colCorrection, "colcorrection"}, {c->rgbGamma, "rgbgamma"}, {c->yGamma, "ygamma"},
        {c->blc, "blc"}, {c->awb, "awb"}, {c->yRangeMode, "yrangemode"}};
    for (const auto& [field, key] : cameraOns) EXPECT_EQ(field, on("camera", key)) << key;

    const auto* s = owner.Last<ScheduleInfo>(CGI_SCHEDULE);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->record, on("schedule", "record"));
    EXPECT_EQ(s->type, 2);
    EXPECT_EQ(s->max, num("schedule", "max"));
    EXPECT_EQ(s->overwriteMode, num("schedule", "overwritemode"));
    EXPECT_EQ(s->playMode, num("schedule", "playmode"));
    EXPECT_EQ(s->h264Sub, num("schedule", "h264sub"));
    const char* days[] = {"mon", "tue", "wed", "thr", "fri", "sat", "sun"};
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(s->dayMask[2 * d].Str(), val("schedule", (std::string(days[d]) + "normal").c_str()));
        EXPECT_EQ(s->dayMask[2 * d + 1].Str(), val("schedule", (std::string(days[d]) + "event").c_str()));
    }

    const auto* acc = owner.Last<AccountInfo>(CGI_ACCOUNT);
    ASSERT_TRUE(acc);
    EXPECT_EQ(acc->adId.Str(), val("account", "adid"));
    EXPECT_EQ(acc->opId.Str(), val("account", "opid"));
    EXPECT_EQ(acc->viId.Str(), val("account", "viid"));

    const auto* a = owner.Last<AudioInfo>(CGI_AUDIO);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->enable, on("audio", "enable"));
    EXPECT_EQ(a->inputGain, num("audio", "inputgain"));
    EXPECT_EQ(a->outputGain, num("audio", "outputgain"));
    EXPECT_EQ(a->micVol, num("audio", "micvol"));
    EXPECT_EQ(a->port, num("audio", "port"));
    EXPECT_EQ(a->inputEnable, on("audio", "inputenable"));
    EXPECT_EQ(a->outputEnable, on("audio", "outputenable"));
    EXPECT_EQ(a->support, on("audio", "support"));
    EXPECT_EQ(TalkAudioPort, num("audio", "port"));

    const auto* o = owner.Last<OsdInfo>(CGI_OSD);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->title, on("osd", "title"));
    EXPECT_EQ(o->titlePos, 1);
    EXPECT_EQ(o->titleText.Str(), val("osd", "titletext"));
    EXPECT_EQ(o->dateTime, on("osd", "datetime"));
    EXPECT_EQ(o->dateTimePos, 0);

    const auto* t = owner.Last<SystemTimeInfo>(CGI_SYSTEMTIME);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->sntpServer.Str(), val("systemtime", "sntpserver"));
    EXPECT_EQ(t->curTime.Str(), val("systemtime", "curtime"));
    EXPECT_EQ(t->getTimeMode, num("systemtime", "gettimemode"));
    EXPECT_EQ(t->dateFmt, 2);
    EXPECT_EQ(t->timeFmt, 1);
    EXPECT_EQ(t->timeZone, -5);
    EXPECT_EQ(t->dst, on("systemtime", "dst"));

    const auto* p = owner.Last<PrivacyInfo>(CGI_PRIVACY);
    ASSERT_TRUE(p);
    EXPECT_EQ(std::vector<int>(p->size, p->size + 4), (std::vector<int>{100, 200, 300, 400}));
    EXPECT_EQ(p->color.Str(), val("privacy", "color"));

    const auto* d = owner.Last<DeviceInfo>(CGI_INFO);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->productName.Str(), val("info", "productname"));
    EXPECT_EQ(d->deviceName, num("info", "devicename"));
    EXPECT_EQ(d->sysVersion.Str(), val("info", "sysversion"));
    EXPECT_EQ(d->xVersion.Str(), val("info", "xversion"));
    EXPECT_EQ(d->manufacture.Str(), val("info", "manufacture"));
    EXPECT_EQ(d->contact.Str(), val("info", "contact"));
    EXPECT_EQ(d->fax.Str(), val("info", "fax"));
    EXPECT_EQ(d->email.Str(), val("info", "email"));
    EXPECT_EQ(d->language, num("info", "language"));
    EXPECT_EQ(g_SubStreamMode, 1);  // hsub 33
    EXPECT_EQ(g_MaxFrameRate, 30);

    const auto* cmd = owner.Last<CmdInfo>(CGI_CMD);
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->mac.Str(), val("cmd", "mac"));
    EXPECT_EQ(cmd->sdCard, 1);
    EXPECT_EQ(cmd->sdTotalSize, num("cmd", "sdtotalsize"));
    EXPECT_EQ(cmd->sdFreeSize, num("cmd", "sdfreesize"));
    EXPECT_EQ(cmd->streamCount, num("cmd", "streamcount"));
    EXPECT_EQ(cmd->onvifMode, num("cmd", "onvifmode"));
    EXPECT_EQ(cmd->autoIp, on("cmd", "autoip"));

    const auto* files = owner.Last<CgiTextList>(CGI_FILE);
    ASSERT_TRUE(files);
    QStringList events;
    for (const auto& f : Store()["files"].toObject()["event"].toArray()) events << f.toString();
    EXPECT_EQ(*files, events);
    ASSERT_TRUE(owner.Last<CgiTextList>(CGI_LOG));
    EXPECT_EQ(*owner.Last<CgiTextList>(CGI_LOG), val("log", "syslog").mid(1).split('+'));
    ASSERT_TRUE(owner.Last<CgiTextList>(CGI_ACCLOG));
    EXPECT_EQ(*owner.Last<CgiTextList>(CGI_ACCLOG), val("log", "acclog").mid(1).split('+'));

    const auto* z = owner.Last<PtzInfo>(CGI_PTZ);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->pan, 1);
    EXPECT_EQ(z->tilt, 0);
    EXPECT_EQ(z->zoom, 1);
    EXPECT_EQ(z->continuousAfs, on("ptz", "continuousafs"));
    EXPECT_EQ(z->zoomSpeed, num("ptz", "zoomspeed"));
    EXPECT_EQ(z->focusSpeed, num("ptz", "focusspeed"));

    const auto* io = owner.Last<AlarmIoInfo>(CGI_ALARMIO);
    ASSERT_TRUE(io);
    EXPECT_EQ(io->inputEnable, on("alarmio", "inputenable"));
    EXPECT_EQ(io->outputEnable, on("alarmio", "outputenable"));
    EXPECT_EQ(io->inputMode, num("alarmio", "inputmode"));
    EXPECT_EQ(io->outputMode, num("alarmio", "outputmode"));
    EXPECT_EQ(io->outputDuration, num("alarmio", "outputduration"));
    EXPECT_EQ(io->support, on("alarmio", "support"));

    // The stored records match what was posted.
    EXPECT_EQ(cgi->Video().jpegBps, v->jpegBps);
    EXPECT_EQ(cgi->Network().ipAddress.Str(), n->ipAddress.Str());
}

// The requests as the camera logs them: free text encoded, secrets masked in the log and never seen.
TEST_F(CgiCommandTest, SignInWire) {
    QString hash;
    MakeLogInPasswordHash("admin1234", &hash);
    cgi->LogIn("ad min&x", hash, 0);  // no such account: refused, kind 0
    ASSERT_TRUE(WaitKind(CGI_DUMY));
    EXPECT_EQ(owner.replies.back().payload, nullptr);
    QString code = SignIn();
    ASSERT_FALSE(code.isEmpty());
    cgi->SendOtpCode();
    cgi->LogOut();
    ASSERT_TRUE(WaitLog("/Account.cgi?logout="));
    QStringList log = CgiLog();
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[0].startsWith("CGI GET /Account.cgi?id=ad%20min%26x&pw=***&encrypt=0 HTTP/1.0 |"))
        << log[0].toStdString();
    EXPECT_TRUE(log[0].endsWith("-> 401"));
    EXPECT_TRUE(log[1].startsWith("CGI GET /Account.cgi?id=admin&pw=***&encrypt=0 HTTP/1.0 |"));
    EXPECT_TRUE(log[1].endsWith("-> 200"));
    EXPECT_TRUE(log[2].startsWith("CGI GET /Basic.cgi?root.sign.otpcode=*** HTTP/1.0 |"));
    EXPECT_TRUE(log[2].endsWith("-> 200"));  // the keep-alive carried the valid code
    EXPECT_TRUE(log[3].startsWith("CGI GET /Account.cgi?logout=*** HTTP/1.0 |"));
    const QString all = sim.LogLines().join('\n');
    EXPECT_FALSE(all.contains(hash));
    EXPECT_FALSE(all.contains("=" + code));
    EXPECT_TRUE(platform::PumpUntil([&] { return Store()["sessions"].toInt() == 0; }, 5000));
}

// A sign-in code longer than five characters is kept and sent whole.
TEST_F(CgiCommandTest, LongSignInCodeKeptWhole) {
    ASSERT_EQ(sim.Control("/_camsim/cgi/set", R"({"otp_length": 12})"), "ok");
    QString code = SignIn();
    ASSERT_EQ(code.size(), 12);
    EXPECT_EQ(cgi->SignInCode(), code);
    cgi->SendOtpCode();
    ASSERT_TRUE(WaitLog("root.sign.otpcode=*** HTTP/1.0"));
    EXPECT_TRUE(CgiLog().last().endsWith("-> 200"));
}

// Replies without "<br>" and error pages reach the owner as (0, nothing); a connection closed without an
// answer brings nothing; a ptz reply brings kind 18 and the sign record; an alarmio reply kind 19 twice,
// keeping the values of earlier replies for keys it lacks; a list reply that names some keys only resets
// the others.
TEST_F(CgiCommandTest, ScriptedReplies) {
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "reply", "body": "OK"})"));
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "reply", "status": 500, "body": "<html>error</html>"})"));
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "close"})"));
    cgi->GetVideoList();
    cgi->GetVideoList();
    cgi->GetVideoList();
    cgi->GetPtzList();
    ASSERT_TRUE(WaitKind(CGI_PTZ));
    ASSERT_TRUE(WaitKind(CGI_SIGN));
    ASSERT_EQ(owner.replies.size(), 4u);
    EXPECT_EQ(owner.replies[0].kind, CGI_DUMY);
    EXPECT_EQ(owner.replies[1].kind, CGI_DUMY);
    EXPECT_EQ(owner.replies[0].payload, nullptr);
    EXPECT_EQ(owner.replies[2].kind, CGI_PTZ);
    EXPECT_EQ(owner.replies[3].kind, CGI_SIGN);
    EXPECT_NE(owner.Last<SignInfo>(CGI_SIGN), nullptr);

    cgi->GetAlarmIoList();
    ASSERT_TRUE(WaitKind(CGI_ALARMIO, 2));
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "reply", "body": "<br>root.alarmio.inputmode=7<br>"})"));
    cgi->GetAlarmIoList();
    ASSERT_TRUE(WaitKind(CGI_ALARMIO, 4));
    EXPECT_EQ(cgi->AlarmIo().inputMode, 7);
    EXPECT_EQ(cgi->AlarmIo().outputDuration, 10);  // kept from the earlier reply
    EXPECT_EQ(owner.Last<AlarmIoInfo>(CGI_ALARMIO)->support, 1);

    cgi->GetCameraList();
    ASSERT_TRUE(WaitKind(CGI_CAMERA));
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "reply", "body": "<br>root.camera.senseup=3<br>"})"));
    cgi->GetCameraList();
    ASSERT_TRUE(WaitKind(CGI_CAMERA, 2));
    EXPECT_EQ(cgi->Camera().senseUp, 3);
    EXPECT_EQ(cgi->Camera().contrast, 0);  // the whole record was reset

    // The stored video group says "off"; a reply without the key means the camera zooms.
    cgi->GetVideoList();
    ASSERT_TRUE(WaitKind(CGI_VIDEO));
    ASSERT_EQ(owner.Last<VideoInfo>(CGI_VIDEO)->dzSupport, 0);
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "reply", "body": "<br>root.video.h264gop1=12<br>"})"));
    cgi->GetVideoList();
    ASSERT_TRUE(WaitKind(CGI_VIDEO, 2));
    EXPECT_EQ(owner.Last<VideoInfo>(CGI_VIDEO)->dzSupport, 1);
    EXPECT_EQ(cgi->Video().dzSupport, 1);
    EXPECT_EQ(cgi->Video().mainGop, 12);

    cgi->GetAudioList();
    ASSERT_TRUE(WaitKind(CGI_AUDIO));
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "reply", "body": "<br>root.audio.port=6000<br>"})"));
    cgi->GetAudioList();
    ASSERT_TRUE(WaitKind(CGI_AUDIO, 2));
    EXPECT_EQ(owner.Last<AudioInfo>(CGI_AUDIO)->inputEnable, 1);  // reset to the defaults, not to zero
    EXPECT_EQ(owner.Last<AudioInfo>(CGI_AUDIO)->port, 6000);
    TalkAudioPort = 5000;
}

// The camera answers a setter with the keys it set: that answer updates those keys of the stored record
// and reaches the owner marked as a setter's answer; only a list reply resets and refills the record.
// The request each reply answers is known from the order, whichever of the two comes first, also
// when a request in between brought no answer. A setter's answer that follows a list taken while the
// setter travelled is marked as newer than that list.
TEST_F(CgiCommandTest, SetterAnswersUpdateTheirKeysAndListRepliesRefill) {
    ASSERT_FALSE(SignIn().isEmpty());
    cgi->GetCameraList();
    ASSERT_TRUE(WaitKind(CGI_CAMERA));
    ASSERT_EQ(cgi->Camera().brightness, 55);
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "close"})"));
    cgi->GetCameraList();           // closed without an answer
    cgi->SetCameraContrast(77);     // a setter, then a list
    cgi->GetCameraList();
    cgi->GetCameraList();           // a list, then a setter
    cgi->SetCameraBrightness(9);
    ASSERT_TRUE(WaitKind(CGI_CAMERA, 5));
    ASSERT_TRUE(Settle());
    struct Expected {
        intptr_t answer;
        int contrast, brightness;
    } expected[] = {{kCgiSetterAnswer, 77, 55}, {0, 77, 55}, {0, 77, 55}, {kCgiSetterAnswerAfterList, 77, 9}};
    std::vector<const cgitest::Owner::Reply*> camera;
    for (const auto& r : owner.replies)
        if (r.kind == CGI_CAMERA) camera.push_back(&r);
    ASSERT_EQ(camera.size(), 5u);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto* record = dynamic_cast<platform::Boxed<CameraInfo>*>(camera[i + 1]->payload.get());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(camera[i + 1]->answer, expected[i].answer);
        EXPECT_EQ(record->value.contrast, expected[i].contrast);
        EXPECT_EQ(record->value.brightness, expected[i].brightness);
        EXPECT_EQ(record->value.edgeGain, 12);  // never named by an answer: kept
        EXPECT_EQ(record->value.doorMode, 2);
    }
    EXPECT_EQ(cgi->Camera().brightness, 9);
    EXPECT_EQ(cgi->Camera().cdsMode, 2);  // "night", from the list
}

// Nothing leaves before Connect, with an empty path, or after Disconnect; the host is kept whole.
TEST_F(CgiCommandTest, NotConnectedSendsNothing) {
    CCgiCommand idle;
    ASSERT_TRUE(idle.Create(&owner, 1));
    idle.GetVideoList();
    cgi->SendCgi("");
    cgi->Disconnect();
    cgi->GetVideoList();
    EXPECT_EQ(cgi->Transport(), nullptr);
    platform::PumpFor(300);
    EXPECT_TRUE(CgiLog().isEmpty());
    EXPECT_TRUE(owner.replies.empty());

    const QString longHost = "camera-in-the-lobby.branch-office.example.org";
    idle.Connect(longHost, 8081);
    EXPECT_EQ(idle.CameraHost(), longHost.toStdString());
    EXPECT_EQ(idle.Port(), 8081);
}

// The file list follows the play mode of the last schedule reply.
TEST_F(CgiCommandTest, FileListFollowsPlayMode) {
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "reply", "body": "<br>root.schedule.playmode=2<br>"})"));
    cgi->GetScheduleList();
    ASSERT_TRUE(WaitKind(CGI_SCHEDULE));
    cgi->GetFileList();
    ASSERT_TRUE(WaitKind(CGI_FILE));
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Basic.cgi", "action": "reply", "body": "<br>root.schedule.playmode=3<br>"})"));
    cgi->GetScheduleList();
    ASSERT_TRUE(WaitKind(CGI_SCHEDULE, 2));
    cgi->GetFileList();
    ASSERT_TRUE(WaitKind(CGI_FILE, 2));
    QStringList log = CgiLog();
    ASSERT_EQ(log.size(), 2);  // the scripted replies are not routed, so not logged as CGI
    EXPECT_TRUE(log[0].contains("root.action.list=file_continue HTTP/1.0"));
    EXPECT_TRUE(log[1].contains("root.action.list=file HTTP/1.0"));
    EXPECT_EQ(*owner.Last<CgiTextList>(CGI_FILE), QStringList({"20140101-120000.avi", "20140101-130000.avi"}));
    EXPECT_EQ(owner.replies[owner.replies.size() - 3].payload == nullptr, false);
}

// A reply that the old transport handed over before a reconnect is dropped when it arrives.
TEST_F(CgiCommandTest, ReplyOfReplacedTransportDropped) {
    cgi->GetVideoList();
    ASSERT_TRUE(cgi->Transport()->WaitIdle(10000));  // answered and posted, not yet delivered
    ASSERT_EQ(cgi->Connect("127.0.0.1", sim.HttpPort()), 1);
    platform::PumpFor(300);
    EXPECT_EQ(owner.Count(CGI_VIDEO), 0u);
    cgi->GetVideoList();
    EXPECT_TRUE(WaitKind(CGI_VIDEO));
}

// A reply already on its way when the session ends (the logout handed over, or the transport dropped)
// reaches nobody: the owner hears nothing of the camera once the session is over.
TEST_F(CgiCommandTest, ReplyOnItsWayWhenTheSessionEndsDropped) {
    for (const bool handedOver : {true, false}) {
        SCOPED_TRACE(handedOver ? "logout handed over" : "disconnected");
        ASSERT_EQ(cgi->Connect("127.0.0.1", sim.HttpPort()), 1);
        const size_t before = owner.Count(CGI_VIDEO);
        cgi->GetVideoList();
        ASSERT_TRUE(cgi->Transport()->WaitIdle(10000));  // answered and posted, not yet delivered
        if (handedOver)
            cgi->LogOutAndPart();
        else
            cgi->Disconnect();
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
        EXPECT_EQ(owner.Count(CGI_VIDEO), before);
    }
    EXPECT_TRUE(CCgiCommand::FinishPartedLogouts(CCgiCommand::kLogoutBoundMs));
}

// Records for an owner that is gone are freed (the sanitiser build checks for leaks); the stored
// record is still refilled.
TEST_F(CgiCommandTest, OwnerGone) {
    auto gone = std::make_unique<Owner>();
    CCgiCommand orphan;
    ASSERT_TRUE(orphan.Create(gone.get(), 1));
    ASSERT_EQ(orphan.Connect("127.0.0.1", sim.HttpPort()), 1);
    gone.reset();
    orphan.GetVideoList();
    orphan.GetAlarmIoList();
    orphan.GetPtzList();
    EXPECT_TRUE(platform::PumpUntil([&] { return orphan.Video().mirrorMode == 2 && orphan.Ptz().zoom == 1; }, 10000));
    EXPECT_EQ(orphan.PostRecord(CGI_VIDEO, 1), 0);
}

// The work area's object logs out when destroyed: it goes at once, and the logout still reaches a slow
// camera on its own (within the requester's time limit for it and for a request ahead of it).
TEST_F(CgiCommandTest, DestructorLogsOut) {
    QString code = SignIn();
    ASSERT_FALSE(code.isEmpty());
    auto workArea = std::make_unique<CCgiCommand>();
    ASSERT_TRUE(workArea->Create(&owner, 0));
    ASSERT_EQ(workArea->Connect("127.0.0.1", sim.HttpPort()), 1);
    workArea->SetSignInfo(code, 0);
    workArea.reset();
    ASSERT_TRUE(CCgiCommand::FinishPartedLogouts(CCgiCommand::kLogoutBoundMs));
    QStringList log = CgiLog();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().startsWith("CGI GET /Account.cgi?logout=*** HTTP/1.0"));
    EXPECT_EQ(Store()["sessions"].toInt(), 0);

    code = SignIn();
    ASSERT_TRUE(sim.Script(R"({"prefix": "/Account.cgi", "action": "delay", "ms": 3000})"));
    workArea = std::make_unique<CCgiCommand>();
    ASSERT_TRUE(workArea->Create(&owner, 0));
    ASSERT_EQ(workArea->Connect("127.0.0.1", sim.HttpPort()), 1);
    workArea->SetSignInfo(code, 0);
    QElapsedTimer t;
    t.start();
    workArea.reset();
    EXPECT_LT(t.elapsed(), 1000);  // the object goes at once; its logout finishes on its own
    EXPECT_TRUE(CCgiCommand::FinishPartedLogouts(CCgiCommand::kLogoutBoundMs));
    EXPECT_TRUE(CgiLog().last().startsWith("CGI GET /Account.cgi?logout=*** HTTP/1.0"));
    EXPECT_EQ(Store()["sessions"].toInt(), 0);  // the camera took it before the object went

    // The login form's object sends nothing.
    size_t before = CgiLog().size();
    ASSERT_TRUE(sim.ClearScripts());
    cgi.reset();
    platform::PumpFor(200);
    EXPECT_EQ(CgiLog().size(), before);
}

// Sessions in turn on one work-area object, as a user has them: a refused login, a sign-in, a keep-alive,
// a list and a setter on their way when the camera restarts (the transfers in flight are cut, the signed
// requests that follow are refused and end the sign-in), the session ended with its logout handed over,
// twice, and the next one started at once; at the end the object goes while a logout is still on its way.
TEST_F(CgiCommandTest, SessionsInTurnUnderACameraThatRestarts) {
    auto ended = [&] {
        size_t n = 0;
        for (const auto& r : owner.replies) n += r.kind == CGI_SIGN && r.answer == kCgiSignInEnded;
        return n;
    };
    auto work = std::make_unique<CCgiCommand>();
    ASSERT_TRUE(work->Create(&owner, 0));
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(SignIn("admin", "wrong").isEmpty());
        const QString code = SignIn();
        ASSERT_FALSE(code.isEmpty());
        const size_t before = ended();
        ASSERT_EQ(work->Connect("127.0.0.1", sim.HttpPort()), 1);
        work->SetSignInfo(code, 0);
        work->SendOtpCode();
        work->GetCmdList();
        work->SetVideoMirrorMode(1);
        if (round % 2 == 0) {
            sim.Stop();
            ASSERT_TRUE(sim.Restart()) << sim.Error().toStdString();
            work->SendOtpCode();
            work->GetCmdList();
            ASSERT_TRUE(platform::PumpUntil([&] { return ended() > before; }, 20000));
        }
        work->LogOutAndPart();
        work->LogOutAndPart();
        work->Disconnect();
        EXPECT_FALSE(work->Connected());
        ASSERT_EQ(cgi->Connect("127.0.0.1", sim.HttpPort()), 1);
    }
    ASSERT_EQ(work->Connect("127.0.0.1", sim.HttpPort()), 1);
    work->SetSignInfo(SignIn(), 0);
    work.reset();
    EXPECT_TRUE(CCgiCommand::FinishPartedLogouts(CCgiCommand::kLogoutBoundMs));
    EXPECT_TRUE(CgiLog().last().startsWith("CGI GET /Account.cgi?logout=*** HTTP/1.0"));
}

namespace {

// The simulator reads the administrator's password from a file for its owner alone (as the demo
// hands it over), never from a command line another user could read.
class CgiPasswordFile : public cgitest::SimFixture {
protected:
    static QString WritePassword(const QString& path, QFileDevice::Permissions permissions) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write("from-a-file\n");
        f.setPermissions(permissions);
        return path;
    }
    QStringList ExtraArgs() override {
        return {"--cgi-password-file",
                WritePassword(dir.filePath("pw"), QFileDevice::ReadOwner | QFileDevice::WriteOwner)};
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(CgiPasswordFile, SimulatorTakesThePasswordFromAPrivateFileOnly) {
    EXPECT_TRUE(SignIn("admin", "admin1234").isEmpty());
    EXPECT_FALSE(SignIn("admin", "from-a-file").isEmpty());
    // A file others may read is refused: the simulator does not start.
    testsupport::CamSim open;
    testsupport::CamSim::Options o;
    o.rtsp = false;
    o.http = true;
    o.extraArgs = {"--cgi-password-file",
                   WritePassword(dir.filePath("shared"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ReadGroup | QFileDevice::ReadOther)};
    EXPECT_FALSE(open.Start(o));
}
