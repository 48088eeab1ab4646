#pragma once
// The settings records, one per CGI group. Plain fixed-size values without pointers: CCgiCommand keeps
// one of each, resets and refills it from every reply of its group and posts heap copies of it to its
// owner, which owns and frees them. Integer fields are signed 32-bit; a text field of capacity N holds
// at most N-1 UTF-16 characters.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>

// A fixed-capacity UTF-16 text field. Set() cuts a longer value (never inside a surrogate pair).
template <int N>
struct FixedText {
    static_assert(N > 1);
    char16_t data[N] = {};

    static constexpr int Capacity() { return N; }
    int Length() const {
        int n = 0;
        while (n < N && data[n]) ++n;
        return n;
    }
    QString Str() const { return QString(reinterpret_cast<const QChar*>(data), Length()); }
    // Stores at most `maxChars` characters (and never more than N-1).
    void Set(const QString& value, int maxChars = N - 1) {
        int n = static_cast<int>(value.size());
        if (maxChars > N - 1) maxChars = N - 1;
        if (n > maxChars) {
            n = maxChars;
            if (n > 0 && value.at(n - 1).isHighSurrogate()) --n;
        }
        std::memset(data, 0, sizeof data);
        std::memcpy(data, value.utf16(), static_cast<size_t>(n) * sizeof(char16_t));
    }
    bool Empty() const { return data[0] == 0; }
};

using Text255 = FixedText<255>;

// Kind 1: "root.alarm.status".
using AlarmStatus = int32_t;

// Kind 2.
struct MotionInfo {
    int32_t alarmOnScreen;   // root.motion.alarmonscreen
    int32_t enable;          // root.motion.enable
    int32_t block[4];        // root.motion.blocks: first column, first row, second column, second row ('a' = -1)
    int32_t sensitivity;     // root.motion.sensitivity
};

// Kind 3: the main H.264 stream, the second H.264 stream and the JPEG stream.
struct VideoInfo {
    int32_t mirrorMode;        // root.video.mirrormode: normal 0, mirror 1, flip 2, both 3
    int32_t transport1;        // root.video.seltcpudp, part before the first '+'
    int32_t transport2;        // root.video.seltcpudp, part after it
    int32_t secondStreamType;  // root.video.secondstreamtype (table chosen by g_SubStreamMode)
    int32_t mainResolution;    // root.video.streamtype part 1: 1920x1080 0 ... 320x240 4, other 1
    int32_t mainFps;           // root.video.fps part 1
    int32_t mainGop;           // root.video.h264gop1
    int32_t mainQuality;       // root.video.h264quality1
    int32_t mainBitrateMode;   // root.video.h264bitratemode1: vbr 1, other 0
    int32_t mainBps;           // root.video.h264bps1
    int32_t secondResolution;  // root.video.streamtype part 3: 640x480 0, 320x240 1, other 0
    int32_t secondFps;         // root.video.fps part 3
    int32_t secondGop;         // root.video.h264gop2
    int32_t secondQuality;     // root.video.h264quality2
    int32_t secondBitrateMode; // root.video.h264bitratemode2
    int32_t secondBps;         // root.video.h264bps2
    int32_t jpegResolution;    // root.video.streamtype part 2: 1920x1080 0 ... 320x240 4, other 2
    int32_t jpegFps;           // root.video.fps part 2
    int32_t jpegQuality;       // root.video.jpegquality2
    int32_t jpegBitrateMode;   // root.video.jpegbitratemode2
    int32_t jpegBps;           // root.video.jpegbps2
    int32_t dzSupport;         // root.video.dzsupport (1 when the reply lacks it)
};

// Kind 4.
struct NetworkInfo {
    Text255 ipAddress;       // root.network.ipaddress
    Text255 gateway;         // root.network.gateway
    Text255 netmask;         // root.network.netmask
    Text255 dns1;            // root.network.dns1
    Text255 dns2;            // root.network.dns2
    int32_t dhcp;            // root.network.dhcp
    int32_t dhcpFail;        // root.network.dhcpfail
    int32_t httpPort;        // root.network.httpport (also g_CameraHttpPort)
    int32_t rtspPort;        // root.network.rtspport
    int32_t upnp;            // root.network.upnp
    int32_t serverPort;      // root.network.serverport
    Text255 upnpId;          // root.network.upnpid
    Text255 upnpName;        // root.network.upnpname
    Text255 smtpServer;      // root.network.smtpserver
    Text255 smtpAddr;        // root.network.smtpaddr
    int32_t smtp;            // root.network.smtp
    int32_t smtpAuthMode;    // root.network.smtpauthmode
    Text255 smtpMailId;      // root.network.smtpmailid
    Text255 smtpMailPw;      // root.network.smtpmailpw
    Text255 ddnsHost;        // root.network.ddnshost
    Text255 ddnsId;          // root.network.ddnsid
    Text255 ddnsPw;          // root.network.ddnspw
    int32_t ddns;            // root.network.ddns
    int32_t ddnsStatus;      // root.network.ddnsstatus
    Text255 ddnsMsg;         // root.network.ddnsmsg
};

// Kind 5.
struct CameraInfo {
    int32_t flicker;         // root.camera.flicker: 50hz 0, other 1
    int32_t shutterSpd;      // root.camera.shutterspd
    int32_t senseUp;         // root.camera.senseup
    int32_t colorGain;       // root.camera.colorgain
    int32_t edgeGain;        // root.camera.edgegain
    int32_t contrast;        // root.camera.contrast
    int32_t brightness;      // root.camera.brightness
    int32_t doorMode;        // root.camera.doormode: in 1, out 2, other 0
    int32_t colCorrection;   // root.camera.colcorrection
    int32_t rgbGamma;        // root.camera.rgbgamma
    int32_t yGamma;          // root.camera.ygamma
    int32_t blc;             // root.camera.blc
    int32_t colorSupress;    // root.camera.colorsupress
    int32_t edgeSupress;     // root.camera.edgesupress
    int32_t awb;             // root.camera.awb
    int32_t wbr;             // root.camera.wbr
    int32_t wbg;             // root.camera.wbg
    int32_t wbb;             // root.camera.wbb
    int32_t exposureMode;    // root.camera.exposuremode: auto 0, other 1
    int32_t yRangeMode;      // root.camera.yrangemode
    int32_t cdsMode;         // root.camera.cdsmode: auto 0, day 1, night 2, other 0
    int32_t cdsVal;          // root.camera.cdsval
    int32_t irMode;          // root.camera.irmode
};

// Kind 6.
struct ScheduleInfo {
    int32_t record;          // root.schedule.record
    int32_t type;            // root.schedule.type: continue 0, motion 1, sensor 2, other 1
    int32_t max;             // root.schedule.max
    int32_t overwriteMode;   // root.schedule.overwritemode
    int32_t playMode;        // root.schedule.playmode (bit 0 also g_PlayMode, g_CameraPlayMode)
    int32_t h264Sub;         // root.schedule.h264sub
    // Day masks: Monday normal, Monday event, Tuesday ..., Sunday (root.schedule.monnormal ... sunevent).
    Text255 dayMask[14];
};

// Kind 7 (the reply carries no passwords).
struct AccountInfo {
    Text255 adId;            // root.account.adid
    Text255 opId;            // root.account.opid
    Text255 viId;            // root.account.viid
};

// Kind 8. Reset to its defaults, not to zero.
struct AudioInfo {
    int32_t enable;          // root.audio.enable
    int32_t inputGain;       // root.audio.inputgain
    int32_t outputGain;      // root.audio.outputgain
    int32_t micVol;          // root.audio.micvol
    int32_t port;            // root.audio.port (also TalkAudioPort)
    int32_t inputEnable;     // root.audio.inputenable, default 1
    int32_t outputEnable;    // root.audio.outputenable, default 1
    int32_t support;         // root.audio.support, default 1

    AudioInfo() { Reset(); }
    void Reset() {
        enable = inputGain = outputGain = micVol = port = 0;
        inputEnable = outputEnable = support = 1;
    }
    // A new heap record with the defaults.
    static AudioInfo* Init() { return new AudioInfo(); }
    void Copy(const AudioInfo& other) { *this = other; }
};

// Kind 9.
struct OsdInfo {
    int32_t title;                // root.osd.title
    int32_t titlePos;             // root.osd.titlepos: left 0, other 1
    FixedText<256> titleText;     // root.osd.titletext, at most 254 characters
    int32_t dateTime;             // root.osd.datetime
    int32_t dateTimePos;          // root.osd.datetimepos: left 0, other 1
};

// Kind 10.
struct SystemTimeInfo {
    Text255 sntpServer;      // root.systemtime.sntpserver
    Text255 curTime;         // root.systemtime.curtime
    int32_t getTimeMode;     // root.systemtime.gettimemode
    int32_t dateFmt;         // root.systemtime.datefmt: ymd 0, mdy 1, dmy 2, other 0
    int32_t timeFmt;         // root.systemtime.timefmt: 12h 0, other 1
    int32_t timeZone;        // root.systemtime.timezone, whole hours
    int32_t dst;             // root.systemtime.dst
};

// Kind 11.
struct PrivacyInfo {
    int32_t size[4];         // root.privacy.size: left, top, right, bottom in 1280x720 units
    FixedText<20> color;     // root.privacy.color
};

// Kind 12 ("root.info.hsub" fills no field: it sets the capability globals).
struct DeviceInfo {
    FixedText<256> productName;  // root.info.productname, cut to 254 characters
    int32_t deviceName;          // root.info.devicename (model-name index)
    Text255 sysVersion;          // root.info.sysversion
    Text255 xVersion;            // root.info.xversion
    Text255 manufacture;         // root.info.manufacture
    Text255 contact;             // root.info.contact
    Text255 fax;                 // root.info.fax
    Text255 email;               // root.info.email
    int32_t language;            // root.info.language
};

// Kind 15.
struct CmdInfo {
    FixedText<256> mac;      // root.cmd.mac, at most 254 characters
    int32_t sdCard;          // root.cmd.sdcard: 1 when exactly "ready"
    int32_t sdTotalSize;     // root.cmd.sdtotalsize
    int32_t sdFreeSize;      // root.cmd.sdfreesize
    int32_t streamCount;     // root.cmd.streamcount
    int32_t onvifMode;       // root.cmd.onvifmode
    int32_t autoIp;          // root.cmd.autoip
};

// Kind 17: the reply to the login request.
struct SignInfo {
    FixedText<256> otpCode;  // root.sign.otpcode, at most 254 characters
    int32_t encrypt;         // root.sign.encrypt
    int32_t permission;      // root.sign.permission (11, 21, 31)
    int32_t backupMode;      // root.sign.backupmode
};

// Kind 18.
struct PtzInfo {
    int32_t pan;             // root.ptz.support contains 'P'
    int32_t tilt;            // root.ptz.support contains 'T'
    int32_t zoom;            // root.ptz.support contains 'Z'
    int32_t continuousAfs;   // root.ptz.continuousafs
    int32_t zoomSpeed;       // root.ptz.zoomspeed
    int32_t focusSpeed;      // root.ptz.focusspeed

    PtzInfo() : pan(0), tilt(0), zoom(0), continuousAfs(0), zoomSpeed(0), focusSpeed(0) {}
};

// Kind 19. Never reset: a reply that lacks a key leaves the earlier value.
struct AlarmIoInfo {
    int32_t inputEnable;     // root.alarmio.inputenable
    int32_t outputEnable;    // root.alarmio.outputenable
    int32_t inputMode;       // root.alarmio.inputmode
    int32_t outputMode;      // root.alarmio.outputmode
    int32_t outputDuration;  // root.alarmio.outputduration
    int32_t support;         // root.alarmio.support
};

// Kinds 13, 14 and 16 carry lists of texts: file names, system-log and access-log lines.
using CgiTextList = QStringList;

