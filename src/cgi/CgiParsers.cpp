// The reply format and the parsers of every group.
#include <QChar>
#include <algorithm>
#include <climits>
#include <utility>

#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiCommand.h"
#include "cgi/CgiRequest.h"

// Turns a reply text into typed records. SplitReply cuts the text at "<br>" and finds the kind
// from the table below; the parser of that kind then runs its lines through ForEachKey, which has
// SplitKeyValue part each line and hands key and value to a lambda that compares the whole key and
// stores the value. Apart from ParsePtz, which starts from a fresh PtzInfo, a parser leaves fields
// alone whose keys are absent, so resetting a record is up to the caller. A few keys also set
// program-wide globals. A name's position here must equal its CgiReplyKind value.
const char* const kCgiGroupNames[kCgiReplyKindCount] = {
    "Dumy", "alarm",      "motion",  "video", "network", "camera", "schedule",        "account", "audio", "osd",
    "systemtime", "privacy", "info", "file",  "log",     "cmd",    "root.log.acclog", "sign",    "ptz",   "alarmio",
};

namespace {

const QString kBr = QStringLiteral("<br>");

// The value as the platform's text-to-integer conversion reads it: leading blanks, an optional sign,
// digits up to the first non-digit; no digits give 0. Values beyond the 32-bit range are clamped.
int32_t ToInt(const QString& s) {
    int i = 0, n = static_cast<int>(s.size());
    while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f'))
        ++i;
    bool negative = false;
    // The sign is consumed whichever it is, and just one is taken: "-12abc" gives -12, while "+-5"
    // stops at the second sign and gives 0.
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long v = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i].unicode() - '0');
        // Clamping inside the loop keeps `v` far from overflow however many digits follow, since
        // it is at most 2147483648 before the next multiplication. The limit is one above INT_MAX
        // so that -2147483648 can still be reached once the sign is applied.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    // Only a positive value can still be one too large here: "2147483648" and anything above it
    // end as 2147483647.
    if (v > INT_MAX) v = INT_MAX;
    return static_cast<int32_t>(v);
}

// The match is exact and case-sensitive, so "ON", "1" and an empty value all count as off.
int32_t On(const QString& v) { return v == QLatin1String("on") ? 1 : 0; }

// The piece `index` of a '+'-separated value, found by walking to it (the value may be long); a
// missing piece is empty. A piece is a number or a name: at most kMaxPiece characters of it are kept.
constexpr qsizetype kMaxPiece = 64;
QString Part(const QString& v, int index) {
    qsizetype from = 0;
    // Each round steps past one '+'. For "30+15+10" and index 1, `from` moves from 0 to 3 and the
    // piece read is "15"; index 3 runs out of '+' and returns an empty string, which ToInt reads
    // as 0 and Enum as its fallback.
    for (int i = 0; i < index; ++i) {
        const qsizetype plus = v.indexOf(QLatin1Char('+'), from);
        if (plus < 0) return QString();
        from = plus + 1;
    }
    const qsizetype plus = v.indexOf(QLatin1Char('+'), from);
    // With no further '+' the piece runs to the end of the value. The cap applies to the copy, so
    // an overlong piece is cut instead of being copied whole.
    return v.mid(from, std::min(plus < 0 ? v.size() - from : plus - from, kMaxPiece));
}

// The index of `v` in `texts`, or `other`.
int32_t Enum(const QString& v, std::initializer_list<const char*> texts, int32_t other) {
    // The position in the list is the number stored in the record, so the order of a caller's
    // texts is part of the record's meaning: reordering them or inserting one in the middle
    // changes the numbers that other code reads.
    int32_t i = 0;
    for (const char* t : texts) {
        if (v == QLatin1String(t)) return i;
        ++i;
    }
    return other;
}

// A port that the system connects to changes only to a valid port number.
bool IsPort(int32_t v) { return v >= 1 && v <= 65535; }

template <int N>
void SetText(FixedText<N>& field, const QString& v) {
    // The limit handed to Set is one below the field's size and never above 254: a field of 16
    // gets 15, a field of 512 gets 254.
    field.Set(v, N - 1 < 254 ? N - 1 : 254);
}

// Runs `apply(key, value)` for every line with a key. 0 for no lines, else 1.
template <class F>
int ForEachKey(const QStringList& lines, F apply) {
    // The result tells only whether there were lines. It is 1 even when no key was recognised, so
    // a caller can't take it as proof that a field was filled.
    if (lines.isEmpty()) return 0;
    for (const QString& line : lines) {
        QString key, value;
        // An empty line or one made only of '=' is passed over. A line without '=' does count: the
        // whole line is the key and its value is empty, which sets a known switch to 0. When a key
        // occurs twice, both lines are applied in order, so the later one wins for a plain field.
        if (CCgiCommand::SplitKeyValue(line, &key, &value) < 0) continue;
        apply(key, value);
    }
    return 1;
}

// Runs `take(piece)` for the '+'-separated pieces of `value` from `from` on, while `out` holds fewer
// than the bound of entries a list reply yields.
template <class F>
void ForEachPiece(const QString& value, qsizetype from, const QStringList* out, F take) {
    // The bound is tested against the size of `out`, so entries it held before the call count too,
    // while pieces that `take` rejects use up nothing.
    while (out->size() < CCgiCommand::kMaxListEntries) {
        const qsizetype plus = value.indexOf(QLatin1Char('+'), from);
        take(value.mid(from, plus < 0 ? -1 : plus - from));
        // The test comes after `take`, so the last piece is delivered before the loop ends. An
        // empty value yields one empty piece, and "a+" yields "a" and an empty one.
        if (plus < 0) return;
        from = plus + 1;
    }
}

// Appends the pieces of a log value: one leading '+' dropped, every piece kept, empty ones too.
void AppendLog(const QString& value, QStringList* out) {
    // "+x++y" becomes "x", "" and "y". Entries are added behind what `out` already holds, so a
    // fresh list needs an empty `out`.
    ForEachPiece(value, value.startsWith(QLatin1Char('+')) ? 1 : 0, out, [&](QString piece) {
        out->append(std::move(piece));
    });
}

}  // namespace

int CCgiCommand::SplitReply(const QString& reply, QStringList* lines, int* kind) {
    lines->clear();
    *kind = CGI_DUMY;
    // Without a separator the text is not a reply in this format: the caller gets no lines and
    // CGI_DUMY. The search is case-sensitive, so "<BR>" does not separate.
    qsizetype first = reply.indexOf(kBr);
    if (first < 0) return 0;
    QString text = reply.mid(first + kBr.size());  // the first "<br>" and the text ahead of it go
    // The closing separator is dropped so that it does not add an empty last line.
    // "OK<br>root.audio.enable=on<br>root.audio.port=9000<br>" gives two lines.
    if (text.endsWith(kBr)) text.chop(kBr.size());
    *lines = text.split(kBr);
    QStringList parts = lines->at(0).split(QLatin1Char('.'));
    QString group = parts.size() >= 2 ? parts[1] : QString();
    for (int k = 0; k < kCgiReplyKindCount; ++k) {
        // The second dotted part must equal a name in full, so "alarmio" is not taken for "alarm".
        // From "root.audio.enable=on" the part is "audio", which gives kind 8. An unknown group
        // leaves CGI_DUMY, yet the lines are still returned.
        if (group == QLatin1String(kCgiGroupNames[k])) {
            *kind = k;
            break;
        }
    }
    // Both logs have "log" as their second part, and the table's "root.log.acclog" can't match in
    // the loop because a part never contains a dot. The whole key of the first line therefore
    // tells the connection log from the system log.
    if (*kind == CGI_LOG) {
        QString key = lines->at(0).section(QLatin1Char('='), 0, 0);
        if (key == QLatin1String("root.log.acclog")) *kind = CGI_ACCLOG;
    }
    return static_cast<int>(lines->size());
}

int CCgiCommand::SplitKeyValue(const QString& line, QString* key, QString* value) {
    // Both outputs are emptied first, so a line refused with -1 leaves no text from an earlier one
    // behind.
    key->clear();
    value->clear();
    int n = static_cast<int>(line.size()), i = 0;
    while (i < n && line[i] == '=') ++i;
    // Leading '=' are skipped before this test, so "==" has no key, while "=a==b=c" gives key "a"
    // and value "b=c". Trimming comes later: a line of blanks passes with 0 and an empty key,
    // which matches none of the parsers' keys.
    if (i == n) return -1;
    int keyStart = i;
    while (i < n && line[i] != '=') ++i;
    *key = line.mid(keyStart, i - keyStart).trimmed();
    while (i < n && line[i] == '=') ++i;
    // The value runs to the end of the line, so that a value may itself hold '='.
    *value = line.mid(i).trimmed();
    return 0;
}

int CCgiCommand::ParseAlarm(const QStringList& lines, AlarmStatus* out) {
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.alarm.status") *out = ToInt(v);
    });
}

int CCgiCommand::ParseMotion(const QStringList& lines, MotionInfo* out) {
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.motion.alarmonscreen") out->alarmOnScreen = On(v);
        else if (k == u"root.motion.enable") out->enable = On(v);
        else if (k == u"root.motion.sensitivity") out->sensitivity = ToInt(v);
        else if (k == u"root.motion.blocks") {
            // One character stands for one number: 'a' is -1, a digit is itself, and anything else
            // or a missing character is 0. "12a" gives 1, 2, -1, 0.
            for (int i = 0; i < 4; ++i) {
                QChar c = i < v.size() ? v[i] : QChar();
                out->block[i] = c == 'a' ? -1 : (c >= '0' && c <= '9' ? c.unicode() - '0' : 0);
            }
        }
    });
}

int CCgiCommand::ParseVideo(const QStringList& lines, VideoInfo* out) {
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.video.mirrormode") out->mirrorMode = Enum(v, {"normal", "mirror", "flip", "both"}, 0);
        else if (k == u"root.video.seltcpudp") {
            // "1+0" gives transport1 = 1 and transport2 = 0. Without a '+' the whole value belongs
            // to the first stream and the second falls back to 0.
            qsizetype plus = v.indexOf(QLatin1Char('+'));
            out->transport1 = ToInt(plus < 0 ? v : v.left(plus));
            out->transport2 = plus < 0 ? 0 : ToInt(v.mid(plus + 1));
        } else if (k == u"root.video.secondstreamtype") {
            // The same text gets a different number depending on g_SubStreamMode: "jpeg" is 1 in
            // the longer table and 0 in the shorter. The mode in force at parse time counts, and a
            // later change does not convert the stored number. An unknown text gives -1 and keeps
            // the earlier type, as -1 must not reach the record.
            int32_t t = g_SubStreamMode != 0 ? Enum(v, {"h264", "jpeg", "disable"}, -1) : Enum(v, {"jpeg", "disable"}, -1);
            if (t >= 0) out->secondStreamType = t;
        } else if (k == u"root.video.streamtype") {
            // The optional "t_" stands once ahead of the whole value, so it must go before the
            // split. "t_h264_1280x720+jpeg_640x480+h264_320x240" gives 1, 3, 1. Unknown or missing
            // pieces become 1, 2 and 0, that is 1280x720, 800x600 and 640x480.
            QString s = v.startsWith(QLatin1String("t_")) ? v.mid(2) : v;
            out->mainResolution = Enum(Part(s, 0), {"h264_1920x1080", "h264_1280x720", "h264_800x600", "h264_640x480", "h264_320x240"}, 1);
            out->jpegResolution = Enum(Part(s, 1), {"jpeg_1920x1080", "jpeg_1280x720", "jpeg_800x600", "jpeg_640x480", "jpeg_320x240"}, 2);
            out->secondResolution = Enum(Part(s, 2), {"h264_640x480", "h264_320x240"}, 0);
        } else if (k == u"root.video.fps") {
            // The order is main, JPEG, second stream; "30+15" gives 30, 15 and 0.
            out->mainFps = ToInt(Part(v, 0));
            out->jpegFps = ToInt(Part(v, 1));
            out->secondFps = ToInt(Part(v, 2));
        }
        else if (k == u"root.video.h264gop1") out->mainGop = ToInt(v);
        else if (k == u"root.video.h264quality1") out->mainQuality = ToInt(v);
        else if (k == u"root.video.h264bitratemode1") out->mainBitrateMode = v == u"vbr" ? 1 : 0;
        else if (k == u"root.video.h264bps1") out->mainBps = ToInt(v);
        else if (k == u"root.video.h264gop2") out->secondGop = ToInt(v);
        else if (k == u"root.video.h264quality2") out->secondQuality = ToInt(v);
        else if (k == u"root.video.h264bitratemode2") out->secondBitrateMode = v == u"vbr" ? 1 : 0;
        else if (k == u"root.video.h264bps2") out->secondBps = ToInt(v);
        else if (k == u"root.video.jpegquality2") out->jpegQuality = ToInt(v);
        else if (k == u"root.video.jpegbitratemode2") out->jpegBitrateMode = v == u"vbr" ? 1 : 0;
        else if (k == u"root.video.jpegbps2") out->jpegBps = ToInt(v);
        else if (k == u"root.video.dzsupport") out->dzSupport = On(v);
    });
}

int CCgiCommand::ParseNetwork(const QStringList& lines, NetworkInfo* out) {
    // Keys are compared whole, so "root.network.ddns" does not catch "root.network.ddnshost" and
    // the order of the branches is free. Switches are read as "on", whereas dhcpfail, smtpauthmode
    // and ddnsstatus must arrive as digits.
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.network.ipaddress") SetText(out->ipAddress, v);
        else if (k == u"root.network.gateway") SetText(out->gateway, v);
        else if (k == u"root.network.netmask") SetText(out->netmask, v);
        else if (k == u"root.network.dns1") SetText(out->dns1, v);
        else if (k == u"root.network.dns2") SetText(out->dns2, v);
        else if (k == u"root.network.dhcp") out->dhcp = On(v);
        else if (k == u"root.network.dhcpfail") out->dhcpFail = ToInt(v);
        else if (k == u"root.network.httpport") {
            out->httpPort = ToInt(v);
            // The record shows what the camera reported, but the global moves only to a usable
            // port: for "0" the record holds 0 and g_CameraHttpPort keeps its earlier value. This
            // happens whenever the key is parsed, whichever request brought it.
            if (IsPort(out->httpPort)) g_CameraHttpPort = static_cast<uint32_t>(out->httpPort);
        }
        else if (k == u"root.network.rtspport") out->rtspPort = ToInt(v);
        else if (k == u"root.network.upnp") out->upnp = On(v);
        else if (k == u"root.network.serverport") out->serverPort = ToInt(v);
        else if (k == u"root.network.upnpid") SetText(out->upnpId, v);
        else if (k == u"root.network.upnpname") SetText(out->upnpName, v);
        else if (k == u"root.network.smtpserver") SetText(out->smtpServer, v);
        else if (k == u"root.network.smtpaddr") SetText(out->smtpAddr, v);
        else if (k == u"root.network.smtp") out->smtp = On(v);
        else if (k == u"root.network.smtpauthmode") out->smtpAuthMode = ToInt(v);
        else if (k == u"root.network.smtpmailid") SetText(out->smtpMailId, v);
        else if (k == u"root.network.smtpmailpw") SetText(out->smtpMailPw, v);
        else if (k == u"root.network.ddnshost") SetText(out->ddnsHost, v);
        else if (k == u"root.network.ddnsid") SetText(out->ddnsId, v);
        else if (k == u"root.network.ddnspw") SetText(out->ddnsPw, v);
        else if (k == u"root.network.ddns") out->ddns = On(v);
        else if (k == u"root.network.ddnsstatus") out->ddnsStatus = ToInt(v);
        else if (k == u"root.network.ddnsmsg") SetText(out->ddnsMsg, v);
    });
}

int CCgiCommand::ParseCamera(const QStringList& lines, CameraInfo* out) {
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        // Two-way settings test for one text and let everything else mean the other: any value but
        // "50hz" gives 1, an empty one included. Exposure mode does the same with "auto".
        if (k == u"root.camera.flicker") out->flicker = v == u"50hz" ? 0 : 1;
        else if (k == u"root.camera.shutterspd") out->shutterSpd = ToInt(v);
        else if (k == u"root.camera.senseup") out->senseUp = ToInt(v);
        else if (k == u"root.camera.colorgain") out->colorGain = ToInt(v);
        else if (k == u"root.camera.edgegain") out->edgeGain = ToInt(v);
        else if (k == u"root.camera.contrast") out->contrast = ToInt(v);
        else if (k == u"root.camera.brightness") out->brightness = ToInt(v);
        else if (k == u"root.camera.doormode") out->doorMode = Enum(v, {"", "in", "out"}, 0);
        else if (k == u"root.camera.colcorrection") out->colCorrection = On(v);
        else if (k == u"root.camera.rgbgamma") out->rgbGamma = On(v);
        else if (k == u"root.camera.ygamma") out->yGamma = On(v);
        else if (k == u"root.camera.blc") out->blc = On(v);
        else if (k == u"root.camera.colorsupress") out->colorSupress = ToInt(v);
        else if (k == u"root.camera.edgesupress") out->edgeSupress = ToInt(v);
        else if (k == u"root.camera.awb") out->awb = On(v);
        else if (k == u"root.camera.wbr") out->wbr = ToInt(v);
        else if (k == u"root.camera.wbg") out->wbg = ToInt(v);
        else if (k == u"root.camera.wbb") out->wbb = ToInt(v);
        else if (k == u"root.camera.exposuremode") out->exposureMode = v == u"auto" ? 0 : 1;
        else if (k == u"root.camera.yrangemode") out->yRangeMode = On(v);
        else if (k == u"root.camera.cdsmode") out->cdsMode = Enum(v, {"auto", "day", "night"}, 0);
        else if (k == u"root.camera.cdsval") out->cdsVal = ToInt(v);
        else if (k == u"root.camera.irmode") out->irMode = ToInt(v);
    });
}

int CCgiCommand::ParseSchedule(const QStringList& lines, ScheduleInfo* out) {
    // The index here is the index into dayMask: days run from Monday to Sunday, with normal at 2 *
    // day and event at 2 * day + 1, so Wednesday's event mask is 5. SetScheduleEvents takes Sunday
    // first, so the two orders must not be mixed.
    static const char* const kDayKeys[14] = {
        "root.schedule.monnormal", "root.schedule.monevent", "root.schedule.tuenormal", "root.schedule.tueevent",
        "root.schedule.wednormal", "root.schedule.wedevent", "root.schedule.thrnormal", "root.schedule.threvent",
        "root.schedule.frinormal", "root.schedule.frievent", "root.schedule.satnormal", "root.schedule.satevent",
        "root.schedule.sunnormal", "root.schedule.sunevent"};
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.schedule.record") out->record = On(v);
        else if (k == u"root.schedule.type") out->type = Enum(v, {"continue", "motion", "sensor"}, 1);
        else if (k == u"root.schedule.max") out->max = ToInt(v);
        else if (k == u"root.schedule.overwritemode") out->overwriteMode = ToInt(v);
        else if (k == u"root.schedule.playmode") {
            out->playMode = ToInt(v);
            // The record keeps the full number while both globals take its lowest bit, so 2 gives
            // 0 and 3 gives 1. As GetFileList asks for the type g_PlayMode names, a schedule reply
            // can change which recordings the next file list request is for.
            g_PlayMode = static_cast<uint32_t>(out->playMode) & 1u;
            g_CameraPlayMode = static_cast<uint8_t>(out->playMode & 1);
        } else if (k == u"root.schedule.h264sub") out->h264Sub = ToInt(v);
        else {
            // Keys unknown to the branches above also come through here and match nothing. The day
            // keys all differ, so at most one mask is set per line.
            for (int d = 0; d < 14; ++d)
                if (k == QLatin1String(kDayKeys[d])) SetText(out->dayMask[d], v);
        }
    });
}

int CCgiCommand::ParseAccount(const QStringList& lines, AccountInfo* out) {
    // Only the three ids are stored; any other account key in the reply is ignored.
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.account.adid") SetText(out->adId, v);
        else if (k == u"root.account.opid") SetText(out->opId, v);
        else if (k == u"root.account.viid") SetText(out->viId, v);
    });
}

int CCgiCommand::ParseAudio(const QStringList& lines, AudioInfo* out) {
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.audio.enable") out->enable = On(v);
        else if (k == u"root.audio.inputgain") out->inputGain = ToInt(v);
        else if (k == u"root.audio.outputgain") out->outputGain = ToInt(v);
        else if (k == u"root.audio.micvol") out->micVol = ToInt(v);
        else if (k == u"root.audio.port") {
            out->port = ToInt(v);
            // As with the HTTP port, a number outside 1 to 65535 is stored in the record but
            // leaves the global the talk audio uses unchanged.
            if (IsPort(out->port)) TalkAudioPort = static_cast<uint16_t>(out->port);
        }
        else if (k == u"root.audio.inputenable") out->inputEnable = On(v);
        else if (k == u"root.audio.outputenable") out->outputEnable = On(v);
        else if (k == u"root.audio.support") out->support = On(v);
    });
}

int CCgiCommand::ParseOsd(const QStringList& lines, OsdInfo* out) {
    // Positions know only "left" as 0; any other text, an empty one too, becomes 1.
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.osd.title") out->title = On(v);
        else if (k == u"root.osd.titlepos") out->titlePos = v == u"left" ? 0 : 1;
        else if (k == u"root.osd.titletext") SetText(out->titleText, v);
        else if (k == u"root.osd.datetime") out->dateTime = On(v);
        else if (k == u"root.osd.datetimepos") out->dateTimePos = v == u"left" ? 0 : 1;
    });
}

int CCgiCommand::ParseSystemTime(const QStringList& lines, SystemTimeInfo* out) {
    // An unknown date format falls back to 0 ("ymd"), an unknown time format to 1. The time zone
    // may carry a sign, and ToInt stops at the first non-digit: "+9" gives 9 and "-5:30" gives -5.
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.systemtime.sntpserver") SetText(out->sntpServer, v);
        else if (k == u"root.systemtime.curtime") SetText(out->curTime, v);
        else if (k == u"root.systemtime.gettimemode") out->getTimeMode = ToInt(v);
        else if (k == u"root.systemtime.datefmt") out->dateFmt = Enum(v, {"ymd", "mdy", "dmy"}, 0);
        else if (k == u"root.systemtime.timefmt") out->timeFmt = v == u"12h" ? 0 : 1;
        else if (k == u"root.systemtime.timezone") out->timeZone = ToInt(v);
        else if (k == u"root.systemtime.dst") out->dst = On(v);
    });
}

int CCgiCommand::ParsePrivacy(const QStringList& lines, PrivacyInfo* out) {
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.privacy.size") {
            // "10+20+110+80" fills the four numbers in that order; missing pieces are set to 0, so
            // a short value does not keep old numbers.
            for (int i = 0; i < 4; ++i) out->size[i] = ToInt(Part(v, i));
        } else if (k == u"root.privacy.color") SetText(out->color, v);
    });
}

int CCgiCommand::ParseInfo(const QStringList& lines, DeviceInfo* out) {
    // devicename is read as a number, so text there gives 0. The hsub value is not kept in the
    // record: its only effect is the call to ApplyHsubCapabilities, made as soon as its line is
    // reached.
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.info.productname") SetText(out->productName, v);
        else if (k == u"root.info.devicename") out->deviceName = ToInt(v);
        else if (k == u"root.info.sysversion") SetText(out->sysVersion, v);
        else if (k == u"root.info.xversion") SetText(out->xVersion, v);
        else if (k == u"root.info.manufacture") SetText(out->manufacture, v);
        else if (k == u"root.info.contact") SetText(out->contact, v);
        else if (k == u"root.info.fax") SetText(out->fax, v);
        else if (k == u"root.info.email") SetText(out->email, v);
        else if (k == u"root.info.language") out->language = ToInt(v);
        else if (k == u"root.info.hsub") ApplyHsubCapabilities(static_cast<uint32_t>(ToInt(v)));
    });
}

int CCgiCommand::ParseFileList(const QStringList& lines, QStringList* out) {
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k != u"root.file.evtlist") return;
        // A name that could leave the recording folder is not listed.
        ForEachPiece(v, 0, out, [&](QString piece) {
            // The ending is compared in lower case but the name is stored as sent, so "A.AVI" is
            // listed unchanged. Empty pieces fail this test, and refused names do not count
            // towards kMaxListEntries.
            if (piece.right(4).toLower() == u".avi" && IsPlainRecordingName(piece)) out->append(std::move(piece));
        });
    });
}

int CCgiCommand::ParseSysLog(const QStringList& lines, QStringList* out) {
    // Several syslog lines in one reply add up in order, and the bound applies to the whole list,
    // not to each line.
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.log.syslog") AppendLog(v, out);
    });
}

int CCgiCommand::ParseAccLog(const QStringList& lines, QStringList* out) {
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.log.acclog") AppendLog(v, out);
    });
}

int CCgiCommand::ParseCmd(const QStringList& lines, CmdInfo* out) {
    // Sizes and counts go through ToInt, so text after the digits is cut off: "7580 MB" is stored
    // as 7580.
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.cmd.mac") SetText(out->mac, v);
        else if (k == u"root.cmd.sdcard") {
            if (v == u"ready") out->sdCard = 1;
        }
        else if (k == u"root.cmd.sdtotalsize") out->sdTotalSize = ToInt(v);
        else if (k == u"root.cmd.sdfreesize") out->sdFreeSize = ToInt(v);
        else if (k == u"root.cmd.streamcount") out->streamCount = ToInt(v);
        else if (k == u"root.cmd.onvifmode") out->onvifMode = ToInt(v);
        else if (k == u"root.cmd.autoip") out->autoIp = On(v);
    });
}

int CCgiCommand::ParseSign(const QStringList& lines, SignInfo* out) {
    // A reply without a code still returns 1, so whether a sign-in brought one shows only in the
    // record.
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.sign.otpcode") SetText(out->otpCode, v);
        else if (k == u"root.sign.encrypt") out->encrypt = ToInt(v);
        else if (k == u"root.sign.permission") out->permission = ToInt(v);
        else if (k == u"root.sign.backupmode") out->backupMode = ToInt(v);
    });
}

int CCgiCommand::ParsePtz(const QStringList& lines, PtzInfo* out) {
    *out = PtzInfo();
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.ptz.support") {
            // The value is a set of capital letters in any order: "PTZ" sets all three flags, "Z"
            // sets zoom and clears pan and tilt.
            out->pan = v.contains(QLatin1Char('P')) ? 1 : 0;
            out->tilt = v.contains(QLatin1Char('T')) ? 1 : 0;
            out->zoom = v.contains(QLatin1Char('Z')) ? 1 : 0;
        }
        else if (k == u"root.ptz.continuousafs") out->continuousAfs = On(v);
        else if (k == u"root.ptz.zoomspeed") out->zoomSpeed = ToInt(v);
        else if (k == u"root.ptz.focusspeed") out->focusSpeed = ToInt(v);
    });
}

int CCgiCommand::ParseAlarmIo(const QStringList& lines, AlarmIoInfo* out) {
    // The switches are read as "on", but both modes and the duration must arrive as digits; text
    // in their place gives 0.
    return ForEachKey(lines, [&](const QString& k, const QString& v) {
        if (k == u"root.alarmio.inputenable") out->inputEnable = On(v);
        else if (k == u"root.alarmio.outputenable") out->outputEnable = On(v);
        else if (k == u"root.alarmio.inputmode") out->inputMode = ToInt(v);
        else if (k == u"root.alarmio.outputmode") out->outputMode = ToInt(v);
        else if (k == u"root.alarmio.outputduration") out->outputDuration = ToInt(v);
        else if (k == u"root.alarmio.support") out->support = On(v);
    });
}
