// The setter requests, the combined setters, the PTZ command and the delete commands.
#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiCommand.h"
#include "cgi/CgiRequest.h"

namespace {

// Request buffers, terminator excluded. Each request has room for its buffer plus the sign-in code,
// which is always sent whole (Room below).
constexpr int kShort = 254;
constexpr int kMedium = 354;
constexpr int kVideo = 1023;
// The DDNS request holds the host and id as typed (63 and 15 characters) and a password of up to 254
// (the camera's own, sent again when no new one is typed) besides its fixed text.
constexpr int kDdns = 511;
// An account request holds a 15-character id and a 40-character password encoded twice in Base64
// (up to 216 characters for a password of three-byte characters).
constexpr int kAccount = kMedium;

using Table = std::initializer_list<const char*>;
// In these tables the position is the number a setter takes and the text is what is sent, so
// reordering entries changes what a caller's index means. Namespace-scope initializer lists keep
// their arrays for the whole run, and passing a Table by value does not copy its elements.
const Table kOnOff = {"off", "on"};
const Table kMirror = {"normal", "mirror", "flip", "both"};
const Table kFlicker = {"50hz", "60hz"};
const Table kDoor = {"off", "in", "out"};
const Table kExposure = {"auto", "manual"};
const Table kPosition = {"left", "right"};
const Table kTimeMode = {"0", "1", "2"};
const Table kDateFormat = {"ymd", "mdy", "dmy"};
const Table kTimeFormat = {"12h", "24h"};
const Table kBitrateMode = {"cbr", "vbr"};
const Table kDayNight = {"auto", "day", "night"};
const Table kSecondH264 = {"h264", "jpeg", "disable"};
const Table kSecondJpeg = {"jpeg", "disable"};
const Table kMainSize = {"h264_1920x1080", "h264_1280x720", "h264_800x600", "h264_640x480", "h264_320x240"};
const Table kJpegSize = {"jpeg_1920x1080", "jpeg_1280x720", "jpeg_800x600", "jpeg_640x480", "jpeg_320x240"};
const Table kSecondSize = {"h264_640x480", "h264_320x240"};

// The text of `index` in `table`; the empty text outside it.
QString Pick(Table table, long long index) {
    if (index < 0 || index >= static_cast<long long>(table.size())) return {};
    return QString::fromLatin1(table.begin()[index]);
}

// Looked up on each call, so a change of g_SubStreamMode counts from the next request on. The same
// index can differ between the two tables: 1 is "jpeg" in kSecondH264 but "disable" in
// kSecondJpeg.
const Table& SecondStreamTable() { return g_SubStreamMode != 0 ? kSecondH264 : kSecondJpeg; }

// Takes any non-zero number as on, where Pick(kOnOff, v) knows just 0 and 1: for 5 this gives "on"
// and Pick gives the empty text.
QString OnOff(long long v) { return QString::fromLatin1(v != 0 ? "on" : "off"); }

// Has no empty result: 0 gives "continue", 2 gives "sensor", and any other number, 1 and -1
// included, gives "motion".
QString ScheduleType(int type) { return QString::fromLatin1(type == 0 ? "continue" : type == 2 ? "sensor" : "motion"); }

}  // namespace

// ---- the common forms ----

void CCgiCommand::SendSwitch(const char* key, Table table, int index) {
    SendCgi(FormatCgi("/Basic.cgi?%s%s=%s",
                      {Raw(SignPart()), Raw(QString::fromLatin1(key)), Raw(Pick(table, index))},
                      Room(kShort)));
}

void CCgiCommand::SendNumber(const char* key, long long value) {
    SendCgi(FormatCgi("/Basic.cgi?%s%s=%d", {Raw(SignPart()), Raw(QString::fromLatin1(key)), Num(value)},
                      Room(kShort)));
}

bool CCgiCommand::SendText(const char* key, const QString& value, int buffer) {
    return SendCgi(FormatCgi("/Basic.cgi?%s%s=%s",
                             {Raw(SignPart()), Raw(QString::fromLatin1(key)), Text(value)}, Room(buffer)));
}

int CCgiCommand::Room(int buffer) const {
    return buffer + static_cast<int>(SignPart().size());
}

// ---- single-key setters ----

void CCgiCommand::SetVideoMirrorMode(int16_t mode) { SendSwitch("root.video.mirrormode", kMirror, mode); }
void CCgiCommand::SetCameraFlicker(int16_t flicker) { SendSwitch("root.camera.flicker", kFlicker, flicker); }
void CCgiCommand::SetCameraSenseUp(int16_t v) { SendNumber("root.camera.senseup", v); }
void CCgiCommand::SetCameraColorGain(int16_t v) { SendNumber("root.camera.colorgain", v); }
void CCgiCommand::SetCameraContrast(int16_t v) { SendNumber("root.camera.contrast", v); }
void CCgiCommand::SetCameraBrightness(int16_t v) { SendNumber("root.camera.brightness", v); }
void CCgiCommand::SetCameraDoorMode(int16_t mode) { SendSwitch("root.camera.doormode", kDoor, mode); }
void CCgiCommand::SetCameraColCorrection(int16_t on) { SendSwitch("root.camera.colcorrection", kOnOff, on); }
void CCgiCommand::SetCameraRgbGamma(int16_t on) { SendSwitch("root.camera.rgbgamma", kOnOff, on); }
void CCgiCommand::SetCameraYGamma(int16_t on) { SendSwitch("root.camera.ygamma", kOnOff, on); }
void CCgiCommand::SetCameraBlc(int16_t on) { SendSwitch("root.camera.blc", kOnOff, on); }
void CCgiCommand::SetCameraEdgeGain(int16_t v) { SendNumber("root.camera.edgegain", v); }
void CCgiCommand::SetCameraEdgeSupress(int16_t v) { SendNumber("root.camera.edgesupress", v); }
void CCgiCommand::SetCameraColorSupress(int16_t v) { SendNumber("root.camera.colorsupress", v); }
void CCgiCommand::SetCameraAwb(int16_t on) { SendSwitch("root.camera.awb", kOnOff, on); }
void CCgiCommand::SetCameraWbr(int16_t v) { SendNumber("root.camera.wbr", v); }
void CCgiCommand::SetCameraWbg(int16_t v) { SendNumber("root.camera.wbg", v); }
void CCgiCommand::SetCameraWbb(int16_t v) { SendNumber("root.camera.wbb", v); }
void CCgiCommand::SetCameraExposureMode(int16_t mode) { SendSwitch("root.camera.exposuremode", kExposure, mode); }
void CCgiCommand::SetCameraShutterSpeed(int16_t v) { SendNumber("root.camera.shutterspd", v); }
void CCgiCommand::SetCameraCdsMode(int16_t mode) { SendSwitch("root.camera.cdsmode", kDayNight, mode); }
void CCgiCommand::SetCameraCdsValue(int16_t v) { SendNumber("root.camera.cdsval", v); }
void CCgiCommand::SetCameraYRangeMode(int16_t on) { SendSwitch("root.camera.yrangemode", kOnOff, on); }

void CCgiCommand::SetMotionBlocks(int c1, int r1, int c2, int r2) {
    SendCgi(FormatCgi("/Basic.cgi?%sroot.motion.blocks=%d%d%d%d",
                      {Raw(SignPart()), Num(c1), Num(r1), Num(c2), Num(r2)}, Room(kShort)));
}
void CCgiCommand::ClearMotionBlocks() {
    SendCgi(FormatCgi("/Basic.cgi?%sroot.motion.blocks=aaaa", {Raw(SignPart())}, Room(kShort)));
}
void CCgiCommand::SetMotionSensitivity(int16_t v) { SendNumber("root.motion.sensitivity", v); }
void CCgiCommand::SetMotionAlarmOnScreen(int on) { SendSwitch("root.motion.alarmonscreen", kOnOff, on); }

void CCgiCommand::SetPrivacySize(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    SendCgi(FormatCgi("/Basic.cgi?%sroot.privacy.size=%d+%d+%d+%d",
                      {Raw(SignPart()), Num(left), Num(top), Num(right), Num(bottom)}, Room(kShort)));
}
bool CCgiCommand::SetPrivacyColor(const QString& color) {
    return SendText("root.privacy.color", color, kShort);
}

void CCgiCommand::SetOsdTitle(int16_t on) { SendSwitch("root.osd.title", kOnOff, on); }
void CCgiCommand::SetOsdTitlePos(int16_t position) { SendSwitch("root.osd.titlepos", kPosition, position); }
// The title field keeps a title of up to 254 characters that the camera reports.
bool CCgiCommand::SetOsdTitleText(const QString& text) {
    return SendText("root.osd.titletext", text, kMedium);
}
void CCgiCommand::SetOsdDateTime(int16_t on) { SendSwitch("root.osd.datetime", kOnOff, on); }
void CCgiCommand::SetOsdDateTimePos(int16_t position) { SendSwitch("root.osd.datetimepos", kPosition, position); }

void CCgiCommand::SetAudioEnable(int16_t on) { SendSwitch("root.audio.enable", kOnOff, on); }
void CCgiCommand::SetAudioPort(int port) { SendNumber("root.audio.port", port); }
void CCgiCommand::SetAudioInOutEnable(int input, int output) {
    SendCgi(FormatCgi("/Basic.cgi?%sroot.audio.inputenable=%s&root.audio.outputenable=%s",
                      {Raw(SignPart()), Raw(OnOff(input)), Raw(OnOff(output))}, Room(kShort)));
}

void CCgiCommand::SetAlarmInputEnable(int on) {
    SendCgi(FormatCgi("/Basic.cgi?%sroot.alarmio.inputenable=%s", {Raw(SignPart()), Raw(OnOff(on))},
                      Room(kShort)));
}
void CCgiCommand::SetAlarmOutputEnable(int on) {
    SendCgi(FormatCgi("/Basic.cgi?%sroot.alarmio.outputenable=%s", {Raw(SignPart()), Raw(OnOff(on))},
                      Room(kShort)));
}
void CCgiCommand::SetAlarmInputMode(int mode) { SendNumber("root.alarmio.inputmode", mode); }
void CCgiCommand::SetAlarmOutputMode(int mode) { SendNumber("root.alarmio.outputmode", mode); }
void CCgiCommand::SetAlarmOutputDuration(int duration) { SendNumber("root.alarmio.outputduration", duration); }
void CCgiCommand::StartAlarmTest() { SendNumber("root.alarmio.teststart", 1); }
void CCgiCommand::StopAlarmTest() { SendNumber("root.alarmio.teststop", 1); }

void CCgiCommand::SetInfoLanguage(int language) { SendNumber("root.info.language", language); }

// A host name of up to 253 characters.
bool CCgiCommand::SetSntpServer(const QString& server) {
    return SendText("root.systemtime.sntpserver", server, kMedium);
}
void CCgiCommand::SetGetTimeMode(int16_t mode) { SendSwitch("root.systemtime.gettimemode", kTimeMode, mode); }
bool CCgiCommand::SetCurTime(const QString& time) {
    return SendText("root.systemtime.curtime", time, kShort);
}
void CCgiCommand::SetDateFormat(int16_t format) { SendSwitch("root.systemtime.datefmt", kDateFormat, format); }
void CCgiCommand::SetTimeFormat(int16_t format) { SendSwitch("root.systemtime.timefmt", kTimeFormat, format); }
void CCgiCommand::SetTimeZone(int16_t hours) { SendNumber("root.systemtime.timezone", hours); }

void CCgiCommand::SetVideoSecondStreamType(int type) {
    QString text = Pick(SecondStreamTable(), type);
    if (text.isEmpty()) return;
    SendCgi(
        FormatCgi("/Basic.cgi?%sroot.video.secondstreamtype=%s", {Raw(SignPart()), Raw(text)}, Room(kShort)));
}
void CCgiCommand::SetVideoJpegQuality(int v) { SendNumber("root.video.jpegquality2", v); }
void CCgiCommand::SetVideoJpegBitrateMode(int mode) { SendSwitch("root.video.jpegbitratemode2", kBitrateMode, mode); }
void CCgiCommand::SetVideoJpegBps(int v) { SendNumber("root.video.jpegbps2", v); }
void CCgiCommand::SetVideoH264Quality(int v, int second) {
    SendNumber(second ? "root.video.h264quality2" : "root.video.h264quality1", v);
}
void CCgiCommand::SetVideoH264Gop(int v, int second) { SendNumber(second ? "root.video.h264gop2" : "root.video.h264gop1", v); }
void CCgiCommand::SetVideoH264BitrateMode(int mode, int second) {
    SendSwitch(second ? "root.video.h264bitratemode2" : "root.video.h264bitratemode1", kBitrateMode, mode);
}
void CCgiCommand::SetVideoH264Bps(int v, int second) { SendNumber(second ? "root.video.h264bps2" : "root.video.h264bps1", v); }
void CCgiCommand::SetVideoFps(int main, int jpeg, int second) {
    SendCgi(FormatCgi("/Basic.cgi?%sroot.video.fps=%d+%d+%d",
                      {Raw(SignPart()), Num(main), Num(jpeg), Num(second)}, Room(kShort)));
}
void CCgiCommand::SetVideoStreamType(int mainSize, int jpegSize, int secondSize) {
    SendCgi(FormatCgi("/Basic.cgi?%sroot.video.streamtype=t_%s+%s+%s",
                      {Raw(SignPart()), Raw(Pick(kMainSize, mainSize)), Raw(Pick(kJpegSize, jpegSize)),
                       Raw(Pick(kSecondSize, secondSize))},
                      Room(kShort)));
}
void CCgiCommand::SetVideoTcpUdp(int16_t stream1, int16_t stream2) {
    SendCgi(FormatCgi("/Basic.cgi?%sroot.video.seltcpudp=%d+%d",
                      {Raw(SignPart()), Num(stream1), Num(stream2)}, Room(kShort)));
}

bool CCgiCommand::SetAdminAccount(const QString& id, const QString& password) {
    return SendCgi(FormatCgi("/Basic.cgi?%sroot.account.adid=%s&root.account.adpw=%s",
                             {Raw(SignPart()), Text(id), Text(password)}, Room(kAccount)));
}
bool CCgiCommand::SetOperatorAccount(const QString& id, const QString& password) {
    return SendCgi(FormatCgi("/Basic.cgi?%sroot.account.opid=%s&root.account.oppw=%s",
                             {Raw(SignPart()), Text(id), Text(password)}, Room(kAccount)));
}
bool CCgiCommand::SetViewerAccount(const QString& id, const QString& password) {
    return SendCgi(FormatCgi("/Basic.cgi?%sroot.account.viid=%s&root.account.vipw=%s",
                             {Raw(SignPart()), Text(id), Text(password)}, Room(kAccount)));
}

void CCgiCommand::SetScheduleRecord(int16_t on) { SendSwitch("root.schedule.record", kOnOff, on); }
void CCgiCommand::SetScheduleType(int type) {
    SendCgi(FormatCgi("/Basic.cgi?%sroot.schedule.type=%s", {Raw(SignPart()), Raw(ScheduleType(type))},
                      Room(kShort)));
}
void CCgiCommand::SetScheduleMax(int v) { SendNumber("root.schedule.max", v); }
void CCgiCommand::SetScheduleOverwriteMode(int mode) { SendNumber("root.schedule.overwritemode", mode); }
void CCgiCommand::SetScheduleH264Sub(int v) { SendNumber("root.schedule.h264sub", v); }
void CCgiCommand::SetSchedulePlayMode(int) { SendNumber("root.schedule.playmode", g_PlayMode); }
void CCgiCommand::FormatSdCard() {
    SendCgi(FormatCgi("/Basic.cgi?%sroot.cmd.sdcard=format", {Raw(SignPart())}, Room(kShort)));
}
void CCgiCommand::FactoryDefault() {
    SendCgi(FormatCgi("/Basic.cgi?%sroot.cmd.factory=default", {Raw(SignPart())}, Room(kShort)));
}
void CCgiCommand::SetRtspPort(uint16_t port) { SendNumber("root.network.rtspport", port); }
void CCgiCommand::SetServerPort(uint16_t port) { SendNumber("root.network.serverport", port); }
void CCgiCommand::SetHttpPort(uint16_t port) { SendNumber("root.network.httpport", port); }

// ---- combined setters ----

bool CCgiCommand::SetScheduleEvents(const QString& sun, const QString& mon, const QString& tue,
                                    const QString& wed, const QString& thr, const QString& fri,
                                    const QString& sat) {
    return SendCgi(FormatCgi(
        "/Basic.cgi?%sroot.schedule.sunevent=%s&root.schedule.monevent=%s&root.schedule.tueevent=%s"
        "&root.schedule.wedevent=%s&root.schedule.threvent=%s&root.schedule.frievent=%s"
        "&root.schedule.satevent=%s",
        {Raw(SignPart()), Text(sun), Text(mon), Text(tue), Text(wed), Text(thr), Text(fri), Text(sat)},
        Room(kMedium)));
}

bool CCgiCommand::SetNetworkAddress(int16_t dhcp, const QString& netmask, const QString& gateway, const QString& dns1,
                                    const QString& dns2, const QString& ipAddress, uint8_t logout) {
    const QString sign = SignPart();
    // This part comes out already encoded and with its own '&', so it goes into the main request
    // as Raw; as Text its '%' and '&' would be encoded again. The high bound is there because a
    // long code would otherwise give the empty text and the logout would be lost unnoticed.
    const QString logoutPart = logout ? FormatCgi("&root.account.logout=%s", {Text(SignInCode())}, 1 << 20) : QString();
    // The fixed text, five dotted addresses and the code (twice with the logout), which is kept whole.
    const int room = kMedium + static_cast<int>(sign.size() + logoutPart.size());
    // The logout key, when there is one, sits between the dhcp value and the netmask key. Fixed
    // text takes 135 characters, the switch at most 3 and five dotted IPv4 addresses at most 75:
    // 213 in all, within kMedium before the sign-in and logout lengths are added.
    return SendCgi(FormatCgi("/Basic.cgi?%sroot.network.dhcp=%s%s&root.network.netmask=%s&root.network.gateway=%s"
                             "&root.network.dns1=%s&root.network.dns2=%s&root.network.ipaddress=%s",
                             {Raw(sign), Raw(Pick(kOnOff, dhcp)), Raw(logoutPart), Text(netmask), Text(gateway),
                              Text(dns1), Text(dns2), Text(ipAddress)},
                             room));
}

bool CCgiCommand::SetUpnp(int16_t on, const QString& id, const QString& name) {
    return SendCgi(
        FormatCgi("/Basic.cgi?%sroot.network.upnp=%s&root.network.upnpid=%s&root.network.upnpname=%s",
                  {Raw(SignPart()), Raw(Pick(kOnOff, on)), Text(id), Text(name)}, Room(kShort)));
}

bool CCgiCommand::SetDdns(int16_t on, const QString& host, const QString& id, const QString& password) {
    return SendCgi(FormatCgi(
        "/Basic.cgi?%sroot.network.ddns=%s&root.network.ddnshost=%s&root.network.ddnsid=%s"
        "&root.network.ddnspw=%s",
        {Raw(SignPart()), Raw(Pick(kOnOff, on)), Text(host), Text(id), Text(password)}, Room(kDdns)));
}

void CCgiCommand::SetVideoInfo(VideoInfo& v) {
    const Table& second = SecondStreamTable();
    if (v.secondStreamType < 0 || v.secondStreamType >= static_cast<int32_t>(second.size())) v.secondStreamType = 0;
    SendCgi(FormatCgi(
        "/Basic.cgi?root.sign.otpcode=%s&root.video.seltcpudp=%d+%d&root.video.secondstreamtype=%s"
        "&root.video.streamtype=t_%s+%s+%s&root.video.fps=%d+%d+%d&root.video.h264gop1=%d&root.video."
        "h264gop2=%d"
        "&root.video.h264quality1=%d&root.video.jpegquality2=%d&root.video.h264quality2=%d"
        "&root.video.h264bitratemode1=%s&root.video.jpegbitratemode2=%s&root.video.h264bitratemode2=%s"
        "&root.video.h264bps1=%d&root.video.jpegbps2=%d&root.video.h264bps2=%d",
        {Text(SignInCode()),
         Num(v.transport1),
         Num(v.transport2),
         Raw(Pick(second, v.secondStreamType)),
         Raw(Pick(kMainSize, v.mainResolution)),
         Raw(Pick(kJpegSize, v.jpegResolution)),
         Raw(Pick(kSecondSize, v.secondResolution)),
         Num(v.mainFps),
         Num(v.jpegFps),
         Num(v.secondFps),
         Num(v.mainGop),
         Num(v.secondGop),
         Num(v.mainQuality),
         Num(v.jpegQuality),
         Num(v.secondQuality),
         Raw(Pick(kBitrateMode, v.mainBitrateMode)),
         Raw(Pick(kBitrateMode, v.jpegBitrateMode)),
         Raw(Pick(kBitrateMode, v.secondBitrateMode)),
         Num(v.mainBps),
         Num(v.jpegBps),
         Num(v.secondBps)},
        Room(kVideo)));
}

// Room for a title of up to 254 characters, as the title setter.
bool CCgiCommand::SetOsdInfo(const OsdInfo& o) {
    return SendCgi(FormatCgi(
        "/Basic.cgi?%sroot.osd.titletext=%s&root.osd.title=%s&root.osd.datetime=%s&root.osd.titlepos=%s"
        "&root.osd.dtpos=%s",
        {Raw(SignPart()), Text(o.titleText.Str()), Raw(Pick(kOnOff, o.title)), Raw(Pick(kOnOff, o.dateTime)),
         Raw(Pick(kPosition, o.titlePos)), Raw(Pick(kPosition, o.dateTimePos))},
        Room(kMedium)));
}

void CCgiCommand::SetCameraExposure(const CameraInfo& c) {
    SendCgi(
        FormatCgi("/Basic.cgi?%sroot.camera.awb=%s&root.camera.wbr=%d&root.camera.wbg=%d&root.camera.wbb=%d"
                  "&root.camera.exposuremode=%s&root.camera.shutterspd=%d&root.camera.senseup=%d"
                  "&root.camera.colorgain=%d&root.camera.cdsmode=%s&root.camera.cdsval=%d",
                  {Raw(SignPart()), Raw(Pick(kOnOff, c.awb)), Num(c.wbr), Num(c.wbg), Num(c.wbb),
                   Raw(Pick(kExposure, c.exposureMode)), Num(c.shutterSpd), Num(c.senseUp), Num(c.colorGain),
                   Raw(Pick(kDayNight, c.cdsMode)), Num(c.cdsVal)},
                  Room(kMedium)));
}

void CCgiCommand::SetCameraImage(const CameraInfo& c, const VideoInfo& v) {
    SendCgi(
        FormatCgi("/Basic.cgi?%sroot.camera.edgegain=%d&root.camera.contrast=%d&root.camera.brightness=%d"
                  "&root.video.mirrormode=%s&root.camera.flicker=%s",
                  {Raw(SignPart()), Num(c.edgeGain), Num(c.contrast), Num(c.brightness),
                   Raw(Pick(kMirror, v.mirrorMode)), Raw(Pick(kFlicker, c.flicker))},
                  Room(kShort)));
}

void CCgiCommand::SetCameraFunction(const CameraInfo& c) {
    SendCgi(
        FormatCgi("/Basic.cgi?%sroot.camera.doormode=%s&root.camera.blc=%s&root.camera.yrangemode=%s"
                  "&root.camera.colcorrection=%s&root.camera.rgbgamma=%s&root.camera.ygamma=%s",
                  {Raw(SignPart()), Raw(Pick(kDoor, c.doorMode)), Raw(Pick(kOnOff, c.blc)),
                   Raw(Pick(kOnOff, c.yRangeMode)), Raw(Pick(kOnOff, c.colCorrection)),
                   Raw(Pick(kOnOff, c.rgbGamma)), Raw(Pick(kOnOff, c.yGamma))},
                  Room(kMedium)));
}

// ---- PTZ and delete ----

int CCgiCommand::SendPtzCommand(int command, int value) {
    auto motion = [value] { return QString::fromLatin1(value == -1 ? "stop" : value == 1 ? "in" : "out"); };
    QString action;
    switch (command) {
        case 1: action = FormatCgi("root.ptz.zoom=%s", {Raw(motion())}, kMedium); break;
        case 2: action = FormatCgi("root.ptz.focus=%s", {Raw(motion())}, kMedium); break;
        case 11: action = FormatCgi("root.ptz.zoomspeed=%d", {Num(value)}, kMedium); break;
        case 12: action = FormatCgi("root.ptz.focusspeed=%d", {Num(value)}, kMedium); break;
        case 14: action = FormatCgi("root.ptz.continuousafs=%s", {Raw(OnOff(value == 1))}, kMedium); break;
        case 15: action = QStringLiteral("root.ptz.onetimeafs=on"); break;
        default: return 0;
    }
    QString sign = signInCode_.empty() ? QString() : SignPart();
    return SendCgi(FormatCgi("/Basic.cgi?%s%s", {Raw(sign), Raw(action)}, Room(kMedium))) ? 1 : 0;
}

bool CCgiCommand::SendDelete(const char* key, const QString& name) {
    if (!IsPlainRecordingName(name)) return false;
    QString sign = signInCode_.empty() ? QString() : SignPart();
    return SendCgi(FormatCgi("/Basic.cgi?%s%s=%s", {Raw(sign), Raw(QString::fromLatin1(key)), Text(name)},
                             Room(kMedium)));
}

bool CCgiCommand::DeleteEventFile(const QString& name) {
    return SendDelete("root.cmd.delfile", name);
}
bool CCgiCommand::DeleteContinueFile(const QString& name) {
    return SendDelete("root.cmd.delfile_continue", name);
}
