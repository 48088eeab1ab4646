/*
 * Checks the setters of CCgiCommand from both ends. The plain tests run them on Capture, which
 * records each built request instead of queueing it, and compare the text character by character.
 * The fixture tests sign in to a camera simulator, send the requests for real, and look at the
 * records read back or at the simulator's own store. g_SubStreamMode and g_PlayMode change what
 * several calls send or list, so tests set them beforehand and return them to 1 afterwards.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>

#include "CgiTestSupport.h"
#include "cgi/Base64.h"
#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiCommand.h"
#include "cgi/CgiRequest.h"
#include "cgi/Sha1.h"
#include "net/HttpCtrl.h"
#include "support/CamSim.h"

using cgitest::Owner;

namespace {

// Keeps what would be queued instead of sending it.
class Capture : public CCgiCommand {
public:
    // Takes the place of the real queue. An empty path is what FormatCgi returns for a request
    // that does not fit, so it is reported as false and not recorded; setters that return a bool
    // pass this result on to their caller.
    bool SendCgi(const QString& path) override {
        if (path.isEmpty()) return false;
        sent << path;
        return true;
    }
    // Requests in the order they were made; tests clear it between calls so that its size tells
    // how many requests one call produced.
    QStringList sent;
};

// One setter call with the request it must produce. Besides "%C", the expected text may use "%K"
// for the bare code, as the logout part of the network request does.
struct Row {
    const char* name;
    std::function<void(Capture&)> call;
    const char* expected;  // after "/Basic.cgi?"; "%C" stands for the sign-in part; nullptr: nothing sent
};

// Runs each row twice, with a code and with an empty one. These setters keep their sign-in part
// even without a code, so "%C" then becomes "root.sign.otpcode=&" and does not vanish.
void RunTable(const std::vector<Row>& rows) {
    for (const char* code : {"Ab1x9", ""}) {
        Capture c;
        c.SetSignInfo(code, 0);
        for (const Row& r : rows) {
            // One Capture serves all rows of a round, so the request of the previous row has to go
            // first.
            c.sent.clear();
            r.call(c);
            // Rows without an expected text check the refusal: nothing at all may have been sent.
            if (!r.expected) {
                EXPECT_TRUE(c.sent.isEmpty()) << r.name << ": " << c.sent.join(' ').toStdString();
                continue;
            }
            // The replacement hits every "%C" in the text, also the start of an escape such as
            // %C3. A row whose value encodes to that would be spoilt, so the values in these
            // tables avoid it.
            QString expected = "/Basic.cgi?" + QString(r.expected).replace("%C", QString("root.sign.otpcode=%1&").arg(code))
                                   .replace("%K", code);
            // The assertion leaves the function before sent[0] could be read from an empty list;
            // the remaining rows are then not run.
            ASSERT_EQ(c.sent.size(), 1) << r.name;
            EXPECT_EQ(c.sent[0], expected) << r.name << " with code '" << code << "'";
        }
    }
}

}  // namespace

TEST(CgiSetters, SingleKeyRequests) {
    // With mode 1 the second-stream table reaches up to index 2, "disable"; the rows for 2 and 3
    // depend on that.
    g_SubStreamMode = 1;
    // Two conventions meet in these rows. Settings looked up in a table send an empty value for an
    // index outside it, so blc 2 and -1 give "blc=", whereas on/off switches such as the audio
    // input take any non-zero number as on. The second stream type is the exception: an index
    // outside its table sends nothing. For the h264 setters the last argument picks the stream, 0
    // writing the key ending in 1 and 1 the key ending in 2.
    RunTable({
        {"senseup", [](Capture& c) { c.SetCameraSenseUp(3); }, "%Croot.camera.senseup=3"},
        {"blc out of table", [](Capture& c) { c.SetCameraBlc(2); }, "%Croot.camera.blc="},
        {"blc on", [](Capture& c) { c.SetCameraBlc(1); }, "%Croot.camera.blc=on"},
        {"blc negative", [](Capture& c) { c.SetCameraBlc(-1); }, "%Croot.camera.blc="},
        {"timezone", [](Capture& c) { c.SetTimeZone(-5); }, "%Croot.systemtime.timezone=-5"},
        {"httpport", [](Capture& c) { c.SetHttpPort(40000); }, "%Croot.network.httpport=40000"},
        {"rtspport", [](Capture& c) { c.SetRtspPort(65535); }, "%Croot.network.rtspport=65535"},
        {"streamtype", [](Capture& c) { c.SetVideoStreamType(1, 3, 1); },
         "%Croot.video.streamtype=t_h264_1280x720+jpeg_640x480+h264_320x240"},
        {"streamtype out of table", [](Capture& c) { c.SetVideoStreamType(7, 3, 1); },
         "%Croot.video.streamtype=t_+jpeg_640x480+h264_320x240"},
        {"schedule type 5", [](Capture& c) { c.SetScheduleType(5); }, "%Croot.schedule.type=motion"},
        {"schedule type 2", [](Capture& c) { c.SetScheduleType(2); }, "%Croot.schedule.type=sensor"},
        {"schedule type 0", [](Capture& c) { c.SetScheduleType(0); }, "%Croot.schedule.type=continue"},
        {"second stream 2", [](Capture& c) { c.SetVideoSecondStreamType(2); },
         "%Croot.video.secondstreamtype=disable"},
        {"second stream 3", [](Capture& c) { c.SetVideoSecondStreamType(3); }, nullptr},
        {"in/out", [](Capture& c) { c.SetAudioInOutEnable(2, 0); },
         "%Croot.audio.inputenable=on&root.audio.outputenable=off"},
        {"mirror", [](Capture& c) { c.SetVideoMirrorMode(3); }, "%Croot.video.mirrormode=both"},
        {"flicker", [](Capture& c) { c.SetCameraFlicker(0); }, "%Croot.camera.flicker=50hz"},
        {"door", [](Capture& c) { c.SetCameraDoorMode(2); }, "%Croot.camera.doormode=out"},
        {"exposure", [](Capture& c) { c.SetCameraExposureMode(1); }, "%Croot.camera.exposuremode=manual"},
        {"cds", [](Capture& c) { c.SetCameraCdsMode(2); }, "%Croot.camera.cdsmode=night"},
        {"osd pos", [](Capture& c) { c.SetOsdDateTimePos(1); }, "%Croot.osd.datetimepos=right"},
        {"time mode", [](Capture& c) { c.SetGetTimeMode(2); }, "%Croot.systemtime.gettimemode=2"},
        {"date fmt", [](Capture& c) { c.SetDateFormat(1); }, "%Croot.systemtime.datefmt=mdy"},
        {"time fmt", [](Capture& c) { c.SetTimeFormat(3); }, "%Croot.systemtime.timefmt="},
        {"jpeg bitrate", [](Capture& c) { c.SetVideoJpegBitrateMode(1); },
         "%Croot.video.jpegbitratemode2=vbr"},
        {"h264 gop second", [](Capture& c) { c.SetVideoH264Gop(15, 1); }, "%Croot.video.h264gop2=15"},
        {"h264 bps main", [](Capture& c) { c.SetVideoH264Bps(4000, 0); }, "%Croot.video.h264bps1=4000"},
        {"h264 bitrate", [](Capture& c) { c.SetVideoH264BitrateMode(0, 1); },
         "%Croot.video.h264bitratemode2=cbr"},
        {"fps", [](Capture& c) { c.SetVideoFps(30, 15, 5); }, "%Croot.video.fps=30+15+5"},
        {"tcpudp", [](Capture& c) { c.SetVideoTcpUdp(1, 0); }, "%Croot.video.seltcpudp=1+0"},
        {"blocks", [](Capture& c) { c.SetMotionBlocks(1, 2, 3, 4); }, "%Croot.motion.blocks=1234"},
        {"clear blocks", [](Capture& c) { c.ClearMotionBlocks(); }, "%Croot.motion.blocks=aaaa"},
        {"privacy", [](Capture& c) { c.SetPrivacySize(1, 2, 300, 400); }, "%Croot.privacy.size=1+2+300+400"},
        {"alarm test", [](Capture& c) { c.StartAlarmTest(); }, "%Croot.alarmio.teststart=1"},
        {"alarm in", [](Capture& c) { c.SetAlarmInputEnable(5); }, "%Croot.alarmio.inputenable=on"},
        {"title text", [](Capture& c) { c.SetOsdTitleText("Front door #2"); },
         "%Croot.osd.titletext=Front%20door%20%232"},
        {"admin", [](Capture& c) { c.SetAdminAccount("root", "WVdSdGFXNHhNak0w"); },
         "%Croot.account.adid=root&root.account.adpw=WVdSdGFXNHhNak0w"},
        {"sd format", [](Capture& c) { c.FormatSdCard(); }, "%Croot.cmd.sdcard=format"},
        {"factory", [](Capture& c) { c.FactoryDefault(); }, "%Croot.cmd.factory=default"},
        // A request that would not fit its buffer is refused, never cut.
        {"sntp too long", [](Capture& c) { c.SetSntpServer(QString(320, 's')); }, nullptr},
        {"sntp", [](Capture& c) { c.SetSntpServer("pool.ntp.org"); },
         "%Croot.systemtime.sntpserver=pool.ntp.org"},
    });
    // With mode 0 the table is just jpeg and disable, so "disable" moves from index 2 to 1 and
    // index 2 is refused.
    g_SubStreamMode = 0;
    RunTable({
        {"second stream 2, jpeg table", [](Capture& c) { c.SetVideoSecondStreamType(2); }, nullptr},
        {"second stream 1, jpeg table", [](Capture& c) { c.SetVideoSecondStreamType(1); },
         "%Croot.video.secondstreamtype=disable"},
    });
    g_PlayMode = 0;
    // With g_PlayMode 0 the argument 9 does not reach the request; the camera is sent 0.
    RunTable({{"play mode", [](Capture& c) { c.SetSchedulePlayMode(9); }, "%Croot.schedule.playmode=0"}});
    // Both globals go back to 1 for the tests that run after this one.
    g_PlayMode = 1;
    g_SubStreamMode = 1;
}

// The address setter says whether it queued its request: a long sign-in code still fits (it is
// kept whole, twice with the logout); values that could be no address are refused.
TEST(CgiSetters, NetworkAddressReportsWhetherItWasQueued) {
    // Fifteen characters, the longest form of a dotted address, used for all five values so that
    // only the code length varies.
    const QString full = "255.255.255.128";
    for (int codeLength : {5, 64, 200}) {
        Capture c;
        c.SetSignInfo(QString(codeLength, 'k'), 0);
        // The flag doubles as the expected extra count: without logout the code appears once, with
        // it a second time as the value of root.account.logout.
        for (uint8_t logout : {0, 1}) {
            c.sent.clear();
            EXPECT_TRUE(c.SetNetworkAddress(1, full, full, full, full, full, logout)) << codeLength;
            ASSERT_EQ(c.sent.size(), 1);
            EXPECT_EQ(c.sent[0].count(QString(codeLength, 'k')), 1 + logout);
            EXPECT_TRUE(c.sent[0].endsWith("&root.network.ipaddress=" + full));
        }
        c.sent.clear();
        // One value of 400 characters is enough for refusal, whatever the code length, and the
        // setter must return false without sending a part of the request.
        EXPECT_FALSE(c.SetNetworkAddress(1, QString(400, '1'), full, full, full, full, 1));
        EXPECT_TRUE(c.sent.isEmpty());
    }
}

// Setters that put several keys into one request. The whole text is compared, so the order of the
// keys is fixed here as well as their values.
TEST(CgiSetters, CombinedRequests) {
    RunTable({
        {"network with logout",
         [](Capture& c) { c.SetNetworkAddress(1, "255.255.255.0", "10.0.0.1", "1.1.1.1", "8.8.8.8", "10.0.0.9", 1); },
         "%Croot.network.dhcp=on&root.account.logout=%K&root.network.netmask=255.255.255.0"
         "&root.network.gateway=10.0.0.1&root.network.dns1=1.1.1.1&root.network.dns2=8.8.8.8"
         "&root.network.ipaddress=10.0.0.9"},
        {"network, five addresses of full length",
         [](Capture& c) {
             c.SetNetworkAddress(0, "255.255.255.128", "192.168.100.254", "192.168.100.254", "8.8.8.8",
                                 "192.168.100.200", 1);
         },
         "%Croot.network.dhcp=off&root.account.logout=%K&root.network.netmask=255.255.255.128"
         "&root.network.gateway=192.168.100.254&root.network.dns1=192.168.100.254&root.network.dns2=8.8.8.8"
         "&root.network.ipaddress=192.168.100.200"},
        {"upnp", [](Capture& c) { c.SetUpnp(0, "cam 1", "Lobby&Hall"); },
         "%Croot.network.upnp=off&root.network.upnpid=cam%201&root.network.upnpname=Lobby%26Hall"},
        {"upnp too long", [](Capture& c) { c.SetUpnp(0, QString(120, 'i'), QString(120, 'n')); }, nullptr},
        {"ddns", [](Capture& c) { c.SetDdns(1, "h.example", "u", "p%w"); },
         "%Croot.network.ddns=on&root.network.ddnshost=h.example&root.network.ddnsid=u&root.network.ddnspw=p%25w"},
        {"schedule events", [](Capture& c) { c.SetScheduleEvents("0", "1", "2", "3", "4", "5", "6"); },
         "%Croot.schedule.sunevent=0&root.schedule.monevent=1&root.schedule.tueevent=2&root.schedule.wedevent=3"
         "&root.schedule.threvent=4&root.schedule.frievent=5&root.schedule.satevent=6"},
        {"osd",
         [](Capture& c) {
             // The fields not set stay 0, hence "datetime=off". This request names the position
             // "dtpos", while the setter for the position alone uses "datetimepos"; the two keys
             // must not be mixed up.
             OsdInfo o{};
             o.title = 1;
             o.titlePos = 1;
             o.titleText.Set("Gate");
             o.dateTimePos = 0;
             c.SetOsdInfo(o);
         },
         "%Croot.osd.titletext=Gate&root.osd.title=on&root.osd.datetime=off&root.osd.titlepos=right&root.osd.dtpos=left"},
        {"exposure",
         [](Capture& c) {
             // Each number is different, so two swapped fields would show. The cds mode 9 lies
             // outside its table and gives an empty value, while the keys around it are still
             // sent.
             CameraInfo k{};
             k.awb = 1;
             k.wbr = 1;
             k.wbg = 2;
             k.wbb = 3;
             k.exposureMode = 0;
             k.shutterSpd = 4;
             k.senseUp = 5;
             k.colorGain = 6;
             k.cdsMode = 9;
             k.cdsVal = 7;
             c.SetCameraExposure(k);
         },
         "%Croot.camera.awb=on&root.camera.wbr=1&root.camera.wbg=2&root.camera.wbb=3&root.camera.exposuremode=auto"
         "&root.camera.shutterspd=4&root.camera.senseup=5&root.camera.colorgain=6&root.camera.cdsmode=&root.camera.cdsval=7"},
        {"image",
         [](Capture& c) {
             // The image request joins two groups: the mirror mode comes from the video record,
             // the other values from the camera record.
             CameraInfo k{};
             VideoInfo v{};
             k.edgeGain = 1;
             k.contrast = 2;
             k.brightness = 3;
             k.flicker = 1;
             v.mirrorMode = 2;
             c.SetCameraImage(k, v);
         },
         "%Croot.camera.edgegain=1&root.camera.contrast=2&root.camera.brightness=3&root.video.mirrormode=flip"
         "&root.camera.flicker=60hz"},
        {"function",
         [](Capture& c) {
             // Three of the six switches are left at 0 and still go out as "off". The setter
             // writes the whole group, so a caller has to fill in the current state first or it
             // switches the others off.
             CameraInfo k{};
             k.doorMode = 1;
             k.blc = 1;
             k.yGamma = 1;
             c.SetCameraFunction(k);
         },
         "%Croot.camera.doormode=in&root.camera.blc=on&root.camera.yrangemode=off&root.camera.colcorrection=off"
         "&root.camera.rgbgamma=off&root.camera.ygamma=on"},
    });
}

// PTZ and delete commands carry the sign-in part only when there is a code.
TEST(CgiSetters, PtzAndDelete) {
    // The command selects the key and the value its text. For zoom and focus 1 means in, and the
    // other numbers tried, 0 for zoom and 7 for focus, mean out, except that -1 stops the zoom.
    // Speeds pass the number on, and the autofocus switches take non-zero as on. Commands without
    // a text here are unknown ones.
    struct Ptz {
        int command, value;
        const char* action;
    } cases[] = {{1, 1, "root.ptz.zoom=in"},         {1, -1, "root.ptz.zoom=stop"},
                 {1, 0, "root.ptz.zoom=out"},        {2, 1, "root.ptz.focus=in"},
                 {2, 7, "root.ptz.focus=out"},       {11, 4, "root.ptz.zoomspeed=4"},
                 {12, 2, "root.ptz.focusspeed=2"},   {14, 1, "root.ptz.continuousafs=on"},
                 {14, 0, "root.ptz.continuousafs=off"}, {15, 9, "root.ptz.onetimeafs=on"},
                 {3, 0, nullptr},                    {0, 1, nullptr}};
    for (const char* code : {"Ab1x9", ""}) {
        Capture c;
        c.SetSignInfo(code, 0);
        // Without a code the request starts directly with its action. This differs from the other
        // setters, which then send an empty otpcode.
        QString prefix = *code ? QString("/Basic.cgi?root.sign.otpcode=%1&").arg(code) : QString("/Basic.cgi?");
        for (const auto& p : cases) {
            c.sent.clear();
            int r = c.SendPtzCommand(p.command, p.value);
            if (!p.action) {
                // An unknown command returns 0 and leaves no request behind; for a known one 1
                // means that it was accepted for sending.
                EXPECT_EQ(r, 0);
                EXPECT_TRUE(c.sent.isEmpty());
            } else {
                EXPECT_EQ(r, 1);
                ASSERT_EQ(c.sent.size(), 1);
                EXPECT_EQ(c.sent[0], prefix + p.action);
            }
        }
        c.sent.clear();
        c.DeleteEventFile("20140101-120000.avi");
        c.DeleteContinueFile("a b.avi");
        // An empty name, "..", and names with a slash, a backslash or a line break are refused,
        // since a recording is addressed by its bare file name. The comparison below lists just
        // two requests, so one that slipped through would show up as an extra entry.
        for (const char* bad : {"", "..", "../etc/passwd", "x/y.avi", "x\\y.avi", "a\nb.avi"}) c.DeleteEventFile(bad);
        EXPECT_EQ(c.sent, QStringList({prefix + "root.cmd.delfile=20140101-120000.avi",
                                       prefix + "root.cmd.delfile_continue=a%20b.avi"}));
    }
    CCgiCommand unconnected;
    EXPECT_EQ(unconnected.SendPtzCommand(1, 1), 0);  // nothing was queued
}

// The default record of the video page: every index outside its table gives an empty text, and a
// second-stream type beyond its table goes out (and comes back) as 0.
TEST(CgiSetters, VideoInfoRequest) {
    // Mode 0 makes index 0 of the second-stream table "jpeg", which is what the corrected type has
    // to turn into.
    g_SubStreamMode = 0;
    Capture c;
    c.SetSignInfo("Ab1x9", 0);
    VideoInfo v{};
    v.transport1 = 1;
    // Beyond the table on purpose; the other indexes in this first record are valid ones.
    v.secondStreamType = 5;
    v.mainResolution = 1;
    v.jpegResolution = 3;
    v.secondResolution = 1;
    v.mainFps = 30;
    v.jpegFps = 15;
    v.secondFps = 5;
    v.mainGop = 30;
    v.secondGop = 15;
    v.mainQuality = 7;
    v.jpegQuality = 6;
    v.secondQuality = 5;
    v.mainBitrateMode = 1;
    v.mainBps = 4000;
    v.jpegBps = 2048;
    v.secondBps = 512;
    // The record is passed by reference and corrected in place, so after the call the caller holds
    // the type that was really sent: 5 has become 0.
    c.SetVideoInfo(v);
    EXPECT_EQ(v.secondStreamType, 0);
    ASSERT_EQ(c.sent.size(), 1);
    EXPECT_EQ(c.sent[0],
              "/Basic.cgi?root.sign.otpcode=Ab1x9&root.video.seltcpudp=1+0&root.video.secondstreamtype=jpeg"
              "&root.video.streamtype=t_h264_1280x720+jpeg_640x480+h264_320x240&root.video.fps=30+15+5"
              "&root.video.h264gop1=30&root.video.h264gop2=15&root.video.h264quality1=7&root.video.jpegquality2=6"
              "&root.video.h264quality2=5&root.video.h264bitratemode1=vbr&root.video.jpegbitratemode2=cbr"
              "&root.video.h264bitratemode2=cbr&root.video.h264bps1=4000&root.video.jpegbps2=2048&root.video.h264bps2=512");
    // Now all three resolution indexes are outside their tables, one of them negative. The request
    // must still carry "t_" and both '+' signs, so that the camera sees three empty sizes and not
    // fewer of them.
    v.mainResolution = 9;
    v.jpegResolution = -1;
    v.secondResolution = 2;
    v.mainBitrateMode = 5;
    v.secondStreamType = -3;
    c.sent.clear();
    c.SetVideoInfo(v);
    EXPECT_TRUE(c.sent[0].contains("&root.video.streamtype=t_++&")) << c.sent[0].toStdString();
    EXPECT_TRUE(c.sent[0].contains("&root.video.h264bitratemode1=&"));
    EXPECT_TRUE(c.sent[0].contains("secondstreamtype=jpeg&"));
    // Mode 1 again, as the other tests here leave it.
    g_SubStreamMode = 1;
}

namespace {

// Base for tests against the simulator: every test body starts with a command object that is
// already signed in.
class CgiRoundTrip : public cgitest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on without
        // a code.
        ASSERT_FALSE(SignIn().isEmpty());
    }
};

}  // namespace

// For each group: set a value, list the group, find it in the record.
TEST_F(CgiRoundTrip, EveryGroup) {
    // One round trip. set and list are separate calls, kind is the reply that must arrive, and
    // check looks at the record afterwards.
    struct Trip {
        const char* name;
        std::function<void()> set, list;
        int kind;
        std::function<bool()> check;
    };
    CCgiCommand& c = *cgi;
    // The rows build on each other and must keep their order. The lambdas hold c by reference and
    // read its records when they run, so a row that copies c.Camera() or c.Video() starts from
    // what earlier rows have listed. The exposure row, for instance, also expects senseUp to be
    // still 7 from the row before it. In the schedule row Sunday's text is passed first but
    // arrives in dayMask[13], while Monday's is in dayMask[1].
    std::vector<Trip> trips = {
        {"senseup", [&] { c.SetCameraSenseUp(7); }, [&] { c.GetCameraList(); }, CGI_CAMERA, [&] { return c.Camera().senseUp == 7; }},
        {"exposure", [&] { CameraInfo k = c.Camera(); k.cdsMode = 1; k.wbb = 77; c.SetCameraExposure(k); },
         [&] { c.GetCameraList(); }, CGI_CAMERA, [&] { return c.Camera().cdsMode == 1 && c.Camera().wbb == 77 && c.Camera().senseUp == 7; }},
        {"function", [&] { CameraInfo k = c.Camera(); k.doorMode = 1; k.rgbGamma = 1; c.SetCameraFunction(k); },
         [&] { c.GetCameraList(); }, CGI_CAMERA, [&] { return c.Camera().doorMode == 1 && c.Camera().rgbGamma == 1; }},
        {"image", [&] { CameraInfo k = c.Camera(); VideoInfo v = c.Video(); k.flicker = 0; v.mirrorMode = 1; c.SetCameraImage(k, v); },
         [&] { c.GetCameraList(); c.GetVideoList(); }, CGI_VIDEO, [&] { return c.Camera().flicker == 0 && c.Video().mirrorMode == 1; }},
        {"motion", [&] { c.SetMotionBlocks(1, 2, 3, 4); c.SetMotionSensitivity(9); }, [&] { c.GetMotionList(); }, CGI_MOTION,
         [&] { return c.Motion().block[3] == 4 && c.Motion().sensitivity == 9; }},
        {"video", [&] { c.SetVideoStreamType(0, 4, 0); c.SetVideoFps(30, 10, 5); c.SetVideoSecondStreamType(2); },
         [&] { c.GetVideoList(); }, CGI_VIDEO,
         [&] { return c.Video().mainResolution == 0 && c.Video().jpegResolution == 4 && c.Video().jpegFps == 10 && c.Video().secondStreamType == 2; }},
        {"video info", [&] { VideoInfo v = c.Video(); v.mainBps = 1234; v.jpegBitrateMode = 0; c.SetVideoInfo(v); },
         [&] { c.GetVideoList(); }, CGI_VIDEO, [&] { return c.Video().mainBps == 1234 && c.Video().jpegBitrateMode == 0; }},
        {"network", [&] { c.SetNetworkAddress(0, "255.0.0.0", "10.0.0.1", "1.1.1.1", "9.9.9.9", "10.0.0.5", 0); c.SetHttpPort(8080); },
         [&] { c.GetNetworkList(); }, CGI_NETWORK, [&] { return c.Network().ipAddress.Str() == "10.0.0.5" && c.Network().httpPort == 8080; }},
        {"upnp ddns", [&] { c.SetUpnp(1, "id 1", "Hall & Stairs"); c.SetDdns(1, "x.example", "me", "pw"); },
         [&] { c.GetNetworkList(); }, CGI_NETWORK,
         [&] { return c.Network().upnpName.Str() == "Hall & Stairs" && c.Network().upnpId.Str() == "id 1" && c.Network().ddns == 1; }},
        {"schedule", [&] { c.SetScheduleType(0); c.SetScheduleMax(33); c.SetScheduleEvents("a", "b", "c", "d", "e", "f", "g"); },
         [&] { c.GetScheduleList(); }, CGI_SCHEDULE,
         [&] { return c.Schedule().type == 0 && c.Schedule().max == 33 && c.Schedule().dayMask[1].Str() == "b" && c.Schedule().dayMask[13].Str() == "a"; }},
        {"audio", [&] { c.SetAudioPort(6001); c.SetAudioInOutEnable(1, 0); }, [&] { c.GetAudioList(); }, CGI_AUDIO,
         [&] { return c.Audio().port == 6001 && c.Audio().inputEnable == 1 && c.Audio().outputEnable == 0; }},
        {"osd", [&] { OsdInfo o = c.Osd(); o.titleText.Set(QString::fromUtf8("Entrée #1")); o.dateTimePos = 1; c.SetOsdInfo(o); },
         [&] { c.GetOsdList(); }, CGI_OSD, [&] { return c.Osd().titleText.Str() == QString::fromUtf8("Entrée #1") && c.Osd().dateTimePos == 1; }},
        {"time", [&] { c.SetTimeZone(-3); c.SetDateFormat(1); c.SetSntpServer("ntp.example.org"); }, [&] { c.GetSystemTimeList(); },
         CGI_SYSTEMTIME, [&] { return c.SystemTime().timeZone == -3 && c.SystemTime().dateFmt == 1 && c.SystemTime().sntpServer.Str() == "ntp.example.org"; }},
        {"privacy", [&] { c.SetPrivacySize(5, 6, 7, 8); c.SetPrivacyColor("gray"); }, [&] { c.GetPrivacyList(); }, CGI_PRIVACY,
         [&] { return c.Privacy().size[2] == 7 && c.Privacy().color.Str() == "gray"; }},
        {"info", [&] { c.SetInfoLanguage(2); }, [&] { c.GetInfoList(); }, CGI_INFO, [&] { return c.Device().language == 2; }},
        {"alarmio", [&] { c.SetAlarmOutputDuration(42); c.SetAlarmOutputEnable(1); }, [&] { c.GetAlarmIoList(); }, CGI_ALARMIO,
         [&] { return c.AlarmIo().outputDuration == 42 && c.AlarmIo().outputEnable == 1; }},
        {"ptz", [&] { c.SendPtzCommand(11, 6); }, [&] { c.GetPtzList(); }, CGI_PTZ, [&] { return c.Ptz().zoomSpeed == 6; }},
        {"account", [&] { c.SetOperatorAccount("op2", "b3BwYXNz"); }, [&] { c.GetAccountList(); }, CGI_ACCOUNT,
         [&] { return c.Account().opId.Str() == "op2"; }},
    };
    for (const Trip& t : trips) {
        // Remembers how many replies of this kind have come so far. Only a higher count proves
        // that a new reply arrived and that the check does not look at an old record.
        size_t before = owner.Count(t.kind);
        t.set();
        t.list();
        // The calls above only queue their requests, so the traffic has to finish before the
        // record is read.
        ASSERT_TRUE(Settle()) << t.name;
        EXPECT_GT(owner.Count(t.kind), before) << t.name;
        EXPECT_TRUE(t.check()) << t.name;
    }
    // Parsing the network reply has also moved the global HTTP port to 8080. That port and the
    // talk port, changed by the audio row, are set back for the tests that follow.
    EXPECT_EQ(g_CameraHttpPort, 8080u);
    g_CameraHttpPort = 80;
    TalkAudioPort = 5000;
}

// Recordings deleted and the card formatted on the camera, a new administrator password that the next
// login needs, and the factory default that brings everything back.
TEST_F(CgiRoundTrip, CommandsActOnTheCamera) {
    cgi->DeleteEventFile("20140101-120000.avi");
    // Mode 1 asks for the event recordings, the kind that was just deleted from.
    g_PlayMode = 1;
    cgi->GetFileList();
    // Waits for the list reply itself, for ten seconds at most. The count goes to 1 here and to 2
    // for the second list further down, so neither wait can be satisfied by the other's reply.
    ASSERT_TRUE(platform::PumpUntil([&] { return owner.Count(CGI_FILE) == 1; }, 10000));
    EXPECT_EQ(*owner.Last<CgiTextList>(CGI_FILE), QStringList({"20140101-130000.avi"}));

    // The account setter expects the password already encoded in Base64 twice; it does not do this
    // itself. The password holds a non-ASCII letter, so its conversion to bytes is tested along
    // the way.
    QString once, twice;
    CBase64 b64;
    b64.Encode(QString::fromUtf8("n3w-Pässword"), &once);
    b64.Encode(once, &twice);
    cgi->SetAdminAccount("admin", twice);
    cgi->FormatSdCard();
    ASSERT_TRUE(Settle());
    cgi->GetFileList();
    ASSERT_TRUE(platform::PumpUntil([&] { return owner.Count(CGI_FILE) == 2; }, 10000));
    EXPECT_TRUE(owner.Last<CgiTextList>(CGI_FILE)->isEmpty());
    // The old password must fail before the new one is tried; otherwise a camera that accepts
    // anything would pass.
    EXPECT_TRUE(SignIn("admin", "admin1234").isEmpty());
    ASSERT_FALSE(SignIn("admin", QString::fromUtf8("n3w-Pässword")).isEmpty());
    // Not even the encoded form of the password may turn up in the simulator's log.
    EXPECT_FALSE(sim.LogLines().join('\n').contains(twice));

    // Changes a setting away from its default first, so that the 2 found afterwards can only be
    // the work of the factory reset. The store keeps its values as text, hence the comparison with
    // a string.
    cgi->SetCameraSenseUp(9);
    cgi->FactoryDefault();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Store()["store"].toObject()["camera"].toObject()["senseup"].toString(), "2");
    // The reset also brings back the original administrator, so the first login works again.
    EXPECT_FALSE(SignIn("admin", "admin1234").isEmpty());
}

namespace {

// The simulator serving the recordings of a folder, as the SD-card part does.
class CgiSdFolder : public CgiRoundTrip {
protected:
    // Lays out two event recordings and a continuous one before handing the folder to the
    // simulator on its command line. One name ends in upper-case AVI, to see that it is listed and
    // keeps its spelling.
    QStringList ExtraArgs() override {
        for (const char* f : {"EVENT/20140101-120000.avi", "EVENT/20140101-130000.AVI", "CONT/20140102-080000.avi"}) {
            // Takes the part before the slash, EVENT or CONT, and creates that subfolder; opening
            // a file for writing does not create missing folders.
            QDir().mkpath(dir.filePath(QString(f).section('/', 0, 0)));
            QFile file(dir.filePath(f));
            if (file.open(QIODevice::WriteOnly)) file.write("RIFF");
        }
        return {"--sd-dir", dir.path()};
    }
    // Owned by the fixture object, so it exists before SetUp runs, and its destructor removes the
    // folder with everything in it.
    QTemporaryDir dir;
};

}  // namespace

// Follows a deletion down to the files on disk: the list, the deleted file and the untouched one
// in the neighbouring folder are all checked.
TEST_F(CgiSdFolder, ListAndDeleteActOnTheFolder) {
    g_PlayMode = 1;
    cgi->GetFileList();
    cgi->DeleteEventFile("20140101-120000.avi");
    cgi->DeleteEventFile("../CONT/20140102-080000.avi");  // refused before it leaves
    cgi->GetFileList();
    ASSERT_TRUE(Settle());
    // Both list requests must have been answered, because the check on the next line is about the
    // second reply, made after the deletion.
    ASSERT_EQ(owner.Count(CGI_FILE), 2u);
    EXPECT_EQ(*owner.Last<CgiTextList>(CGI_FILE), QStringList({"20140101-130000.AVI"}));
    EXPECT_FALSE(QFile::exists(dir.filePath("EVENT/20140101-120000.avi")));
    EXPECT_TRUE(QFile::exists(dir.filePath("CONT/20140102-080000.avi")));
    // Mode 0 switches the same call over to the continuous recordings. Finding the file there also
    // confirms that the refused path did no harm.
    g_PlayMode = 0;
    cgi->GetFileList();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(*owner.Last<CgiTextList>(CGI_FILE), QStringList({"20140102-080000.avi"}));
    g_PlayMode = 1;
}

// Every setter that carries typed text, at the longest its page's field accepts, reaches the camera
// whole beside a short and a long sign-in code: the request the camera received is the one built, with
// the code and every value in it, and the camera acted on it.
TEST_F(CgiRoundTrip, LongestTypedValuesReachTheCameraWhole) {
    // A host name of 253 characters: three 63-letter labels and one of 61.
    const QString sntp =
        QString(63, 'a') + "." + QString(63, 'b') + "." + QString(63, 'c') + "." + QString(61, 'd');
    // 3 * 63 + 61 letters and three dots make 253.
    ASSERT_EQ(sntp.size(), 253);
    // 250 letters and 4 more characters reach the 254 that the title field can hold; the '#', '&'
    // and blank have to be escaped on the way.
    const QString title = QString(250, 'T') + " #&1";  // a title the camera reported, 254 characters
    const QString ddnsPw = QString(254, 'p');          // the camera's own password, sent again
    const QString mask = QString(18, 'F');
    const QString address = "255.255.255.255";
    // The accounts page: a 15-character id and a 40-character password, encoded twice.
    const QString id = QString(15, 'i');
    const QString password = QString(40, QChar(0x314E));  // three bytes each in UTF-8
    QString once, twice;
    CBase64 b64;
    b64.Encode(password, &once);
    b64.Encode(once, &twice);
    // 40 characters of three bytes are 120 bytes; the first encoding makes 160 characters of them
    // and the second 216, as four characters stand for each started group of three bytes.
    ASSERT_EQ(twice.size(), 216);

    // The call takes the base class, so the same row can run on a Capture and on the connected
    // command object.
    struct Row {
        const char* name;
        std::function<bool(CCgiCommand&)> call;
        QStringList values;  // each must arrive as sent (percent-encoded where needed)
    };
    const std::vector<Row> rows = {
        {"sntp", [&](CCgiCommand& c) { return c.SetSntpServer(sntp); }, {sntp}},
        {"current time",
         [&](CCgiCommand& c) { return c.SetCurTime("2027.12.31.23.59.59"); },
         {"2027.12.31.23.59.59"}},
        {"osd title", [&](CCgiCommand& c) { return c.SetOsdTitleText(title); }, {title}},
        {"osd default",
         [&](CCgiCommand& c) {
             // Each of the two objects supplies its own record here. This test does not list the
             // OSD group, and the records have to agree for the built and the received request to
             // be equal. The title set here also replaces the long one of the row before, which
             // the store check further down counts on.
             OsdInfo o = c.Osd();
             o.titleText.Set("Front door");
             return c.SetOsdInfo(o);
         },
         {"Front door"}},
        {"privacy colour", [&](CCgiCommand& c) { return c.SetPrivacyColor("WHITE"); }, {"WHITE"}},
        {"upnp",
         [&](CCgiCommand& c) { return c.SetUpnp(1, QString(16, 'u'), QString(63, 'n')); },
         {QString(16, 'u'), QString(63, 'n')}},
        {"ddns",
         [&](CCgiCommand& c) { return c.SetDdns(1, QString(63, 'h'), QString(15, 'd'), ddnsPw); },
         {QString(63, 'h'), QString(15, 'd'), ddnsPw}},
        {"addresses",
         [&](CCgiCommand& c) {
             return c.SetNetworkAddress(0, address, address, address, address, address, 0);
         },
         {address}},
        {"schedule",
         [&](CCgiCommand& c) { return c.SetScheduleEvents(mask, mask, mask, mask, mask, mask, mask); },
         {mask}},
        {"delete",
         [&](CCgiCommand& c) { return c.DeleteEventFile("20271231-235959.avi"); },
         {"20271231-235959.avi"}},
        {"viewer", [&](CCgiCommand& c) { return c.SetViewerAccount(id, twice); }, {id, twice}},
        {"operator", [&](CCgiCommand& c) { return c.SetOperatorAccount(id, twice); }, {id, twice}},
        {"administrator", [&](CCgiCommand& c) { return c.SetAdminAccount(id, twice); }, {id, twice}},
    };
    // Credentials for the next sign-in. The administrator row changes them on the camera, so they
    // are updated at the end of each round.
    QString user = "admin", userPassword = "admin1234";
    for (int codeLength : {5, 120}) {
        SCOPED_TRACE(codeLength);
        // The length has to be set before signing in, as it applies to the code the simulator
        // gives out then.
        ASSERT_EQ(sim.Control("/_camsim/cgi/set", QString(R"({"otp_length": %1})").arg(codeLength).toUtf8()),
                  "ok");
        const QString code = SignIn(user, userPassword);
        ASSERT_EQ(code.size(), codeLength);
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            Capture built;
            // Gives the recorder the very code the simulator issued, so its request is an exact
            // prediction of the one that should arrive.
            built.SetSignInfo(code, 0);
            ASSERT_TRUE(r.call(built));
            ASSERT_TRUE(r.call(*cgi));
            // The store shows a single request, the one received last, so each row has to be
            // finished before it is read and before the next row sends.
            ASSERT_TRUE(Settle());
            const QString received = Store()["state"].toObject()["request"].toString();
            // value(0) yields an empty text if nothing was recorded, so the comparison fails
            // instead of reading past the list.
            EXPECT_EQ(received, built.sent.value(0));
            EXPECT_TRUE(received.startsWith("/Basic.cgi?root.sign.otpcode=" + code + "&"));
            for (const QString& v : r.values)
                EXPECT_TRUE(received.contains("=" + EncodeCgiValue(v))) << v.toStdString();
        }
        // What the camera now holds.
        const QJsonObject store = Store()["store"].toObject();
        EXPECT_EQ(store["systemtime"].toObject()["sntpserver"].toString(), sntp);
        EXPECT_EQ(store["osd"].toObject()["titletext"].toString(), "Front door");
        EXPECT_EQ(store["network"].toObject()["ddnspw"].toString(), ddnsPw);
        EXPECT_EQ(store["network"].toObject()["upnpname"].toString(), QString(63, 'n'));
        EXPECT_EQ(store["account"].toObject()["adid"].toString(), id);
        // The next sign-in needs the new administrator's id and password.
        user = id;
        userPassword = password;
    }
    // The second round set the administrator again, under a code of 120 characters; this login
    // shows that id and password were stored whole then too.
    EXPECT_FALSE(SignIn(user, userPassword).isEmpty());
}

// The keep-alive and the logout carry a code of any length whole, as the setters do.
TEST(CgiSetters, CodeOnlyRequestsKeepALongCodeWhole) {
    Capture c;
    // Longer than the 254 characters FormatCgi is seen to allow in the reply tests, so the code
    // must not be counted or cut like an ordinary value.
    const QString code(300, 'k');
    c.SetSignInfo(code, 0);
    c.SendOtpCode();
    c.LogOut();
    c.SetCameraSenseUp(3);
    // The keep-alive is the code alone without a trailing '&', whereas a setter adds the '&'
    // before its own key. The logout goes to Account.cgi and carries the code as the value of
    // "logout".
    EXPECT_EQ(c.sent, (QStringList{"/Basic.cgi?root.sign.otpcode=" + code, "/Account.cgi?logout=" + code,
                                   "/Basic.cgi?root.sign.otpcode=" + code + "&root.camera.senseup=3"}));
}

// A value too long for its request is refused by its setter, which says so; nothing leaves.
TEST(CgiSetters, TooLongTextIsRefusedAndReported) {
    Capture c;
    c.SetSignInfo(QString(120, 'k'), 0);
    EXPECT_FALSE(c.SetSntpServer(QString(400, 'a')));
    EXPECT_FALSE(c.SetOsdTitleText(QString(400, 't')));
    // The ddns request has more room than the others: 63 + 15 + 254 characters of values fit in
    // the test above, so a longer host is needed to pass its limit.
    EXPECT_FALSE(c.SetDdns(1, QString(600, 'h'), "id", "pw"));
    EXPECT_FALSE(c.SetUpnp(1, "id", QString(400, 'n')));
    EXPECT_FALSE(c.SetAdminAccount("id", QString(400, 'p')));
    EXPECT_FALSE(c.SetScheduleEvents(QString(400, 'F'), "", "", "", "", "", ""));
    // One check for all six calls, as the list was not cleared in between; a single shortened
    // request would make it fail.
    EXPECT_TRUE(c.sent.isEmpty());
}
