/*
 * Feeds literal texts to the static parsers of CCgiCommand and to the request formatter, with no
 * camera or connection involved. A reply is cut into lines and classified by SplitReply, a line is
 * parted by SplitKeyValue, and the group parsers turn such lines into record fields or lists. Some
 * parsers also write process-wide globals such as g_SubStreamMode, g_PlayMode and the ports. These
 * outlive a test, so cases that depend on one set it first, and several tests put a value back
 * before they end.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>

#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiCommand.h"
#include "cgi/CgiRequest.h"

namespace {

// Turns UTF-8 literals into the line list the parsers take. Lines({""}) is a list holding one
// empty line, which does not compare equal to an empty list.
QStringList Lines(std::initializer_list<const char*> l) {
    QStringList out;
    for (const char* s : l) out << QString::fromUtf8(s);
    return out;
}

}  // namespace

// The kind follows the group name in the first kept line, compared with case, so root.VIDEO falls
// to CGI_DUMY. One closing separator is dropped but inner empty lines stay: "abc<br><br>x<br>"
// gives three lines, the middle one empty. The log group has two kinds, told apart by the key:
// acclog gives CGI_ACCLOG, syslog gives CGI_LOG.
TEST(CgiReply, SplitReplyTable) {
    struct Case {
        const char* reply;
        int kind;
        QStringList lines;
    } cases[] = {
        {"head<br>root.video.mirrormode=flip<br>root.video.fps=30+30+15<br>", CGI_VIDEO,
         Lines({"root.video.mirrormode=flip", "root.video.fps=30+30+15"})},
        // Without head and the first and last "<br>": the text before the first separator goes.
        {"root.video.mirrormode=flip<br>root.video.fps=30+30+15", CGI_VIDEO, Lines({"root.video.fps=30+30+15"})},
        {"<br>root.log.acclog=+20140101_120000_10_x<br>", CGI_ACCLOG, Lines({"root.log.acclog=+20140101_120000_10_x"})},
        {"<br>root.log.syslog=+a+b<br>", CGI_LOG, Lines({"root.log.syslog=+a+b"})},
        {"<br>root.Dumy.x=1<br>", CGI_DUMY, Lines({"root.Dumy.x=1"})},
        {"<br>root.VIDEO.fps=1<br>", CGI_DUMY, Lines({"root.VIDEO.fps=1"})},
        {"<br>root.nothing.fps=1<br>", CGI_DUMY, Lines({"root.nothing.fps=1"})},
        {"<br>root<br>", CGI_DUMY, Lines({"root"})},
        {"<br>root.sign.otpcode=abc<br><br>x<br>", CGI_SIGN, Lines({"root.sign.otpcode=abc", "", "x"})},
        {"<br>", CGI_DUMY, Lines({""})},
        {"<br>root.alarmio.support=on", CGI_ALARMIO, Lines({"root.alarmio.support=on"})},
    };
    for (const auto& c : cases) {
        QStringList lines;
        int kind = -1;
        int n = CCgiCommand::SplitReply(QString::fromUtf8(c.reply), &lines, &kind);
        EXPECT_EQ(kind, c.kind) << c.reply;
        EXPECT_EQ(lines, c.lines) << c.reply;
        EXPECT_EQ(n, lines.size());
    }
    // Walks the name table, so a group added there is covered without a new row above. CGI_ACCLOG
    // is skipped because it is recognised by its key inside the log group, which the made-up key
    // "x" cannot trigger.
    for (int k = 1; k < kCgiReplyKindCount; ++k) {
        if (k == CGI_ACCLOG) continue;
        QStringList lines;
        int kind = -1;
        CCgiCommand::SplitReply(QString("<br>root.%1.x=1<br>").arg(kCgiGroupNames[k]), &lines, &kind);
        EXPECT_EQ(kind, k) << kCgiGroupNames[k];
    }
    // A text without any separator is no reply: the result is 0 and the kind falls back to
    // CGI_DUMY. The list must also be emptied, or lines of an earlier reply would be taken for
    // this one's.
    QStringList lines{"stale"};
    int kind = 5;
    EXPECT_EQ(CCgiCommand::SplitReply("Unauthorized", &lines, &kind), 0);
    EXPECT_EQ(kind, CGI_DUMY);
    EXPECT_TRUE(lines.isEmpty());
}

// Runs of '=' before the key and right after it are skipped, and blanks around both parts are
// trimmed. So "=x" is the key x with an empty value, "==" has no key at all and gives -1, and an
// '=' further inside the value survives.
TEST(CgiReply, SplitKeyValueTable) {
    struct Case {
        const char* line;
        int result;
        const char* key;
        const char* value;
    } cases[] = {
        {"root.network.upnpname=ab=c", 0, "root.network.upnpname", "ab=c"},  // a value keeps its '='
        {"root.osd.title==on", 0, "root.osd.title", "on"},
        {"==", -1, "", ""},
        {"", -1, "", ""},
        {"=x", 0, "x", ""},
        {"root.osd.title = on ", 0, "root.osd.title", "on"},
        {"root.osd.titletext=", 0, "root.osd.titletext", ""},
        {"root.log.syslog=+a=1+b==2", 0, "root.log.syslog", "+a=1+b==2"},
        {"keyonly", 0, "keyonly", ""},
    };
    for (const auto& c : cases) {
        // The junk shows that success overwrites both outputs, the value too when the line has
        // none.
        QString key = "junk", value = "junk";
        EXPECT_EQ(CCgiCommand::SplitKeyValue(QString::fromUtf8(c.line), &key, &value), c.result) << c.line;
        // After -1 the outputs are not checked, so a caller must not rely on what they hold.
        if (c.result == 0) {
            EXPECT_EQ(key, QString::fromUtf8(c.key)) << c.line;
            EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.line;
        }
    }
}

// Free-text values are percent-encoded where the request is built; the client's own separators and the
// Base64 characters stay raw; a request that would not fit its buffer is not built at all.
TEST(CgiReply, RequestFormatting) {
    // Escapes are made per UTF-8 byte: é is the two bytes C3 A9 and becomes two escapes. '%' is
    // itself escaped to %25, so a value encoded beforehand would end up encoded twice. '&' must be
    // escaped although '=' and '?' are not, because a raw '&' would start a new key.
    struct Case {
        QString value;
        const char* encoded;
    } cases[] = {
        {"plain.Name_01-~", "plain.Name_01-~"},
        {"a b&c=d+e/f?g", "a%20b%26c=d+e/f?g"},
        {"\"#%<>\\^`{|}", "%22%23%25%3C%3E%5C%5E%60%7B%7C%7D"},
        {QString::fromUtf8("é\t\x7f"), "%C3%A9%09%7F"},
        {"YWRtaW4xMjM0+/==", "YWRtaW4xMjM0+/=="},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeCgiValue(c.value), QString::fromLatin1(c.encoded));
    // The wrapper of each argument decides how it is inserted. Text is percent-encoded, Num prints
    // a signed decimal, and Raw is copied as it stands, since it carries ready-made "key=value&"
    // text whose '&' must survive.
    EXPECT_EQ(FormatCgi("/Account.cgi?id=%s&pw=%s&encrypt=%d", {Text("a b"), Text("x&y"), Num(0)}),
              "/Account.cgi?id=a%20b&pw=x%26y&encrypt=0");
    EXPECT_EQ(FormatCgi("/Basic.cgi?%sroot.camera.senseup=%d", {Raw("root.sign.otpcode=&"), Num(-3)}),
              "/Basic.cgi?root.sign.otpcode=&root.camera.senseup=-3");
    QString longText(240, 'x');
    // "/B?v=" is 5 characters, so 240 more make 245 and fit; the next line adds 10 and passes the
    // limit by one.
    EXPECT_TRUE(FormatCgi("/B?v=%s", {Text(longText)}).size() == 245);
    EXPECT_TRUE(FormatCgi("/B?v=%s", {Text(longText + QString(10, 'y'))}).isEmpty());  // 255 > 254
    // The bound counts the values as typed, not their encoded form.
    EXPECT_EQ(FormatCgi("/B?v=%s", {Text(QString(200, QChar(0x00E9)))}).size(), 5 + 200 * 6);
    // Two placeholders with one argument also give an empty text, the same result as a request
    // that is too long.
    EXPECT_TRUE(FormatCgi("/B?v=%s&w=%s", {Text("a")}).isEmpty());
}

TEST(CgiParsers, VideoValues) {
    // The numbers are indexes into resolution tables. A leading "t_" does not change the main
    // index, and sizes that match no entry give 1, 2 and 0, exactly as an empty text does.
    struct Case {
        const char* streamtype;
        int main, jpeg, second;
    } cases[] = {
        {"h264_1280x720+jpeg_640x480+h264_320x240", 1, 3, 1},
        {"t_h264_1280x720+jpeg_640x480+h264_320x240", 1, 3, 1},
        {"h264_1920x1080+jpeg_320x240+h264_640x480", 0, 4, 0},
        {"t_h264_999x1+jpeg_1x1+h264_1x1", 1, 2, 0},
        {"", 1, 2, 0},
    };
    for (const auto& c : cases) {
        // The record starts zeroed, so the fallback indexes 1 and 2 can only come from the parser.
        VideoInfo v{};
        CCgiCommand::ParseVideo({QString("root.video.streamtype=") + c.streamtype}, &v);
        EXPECT_EQ(v.mainResolution, c.main) << c.streamtype;
        EXPECT_EQ(v.jpegResolution, c.jpeg) << c.streamtype;
        EXPECT_EQ(v.secondResolution, c.second) << c.streamtype;
    }
    VideoInfo v{};
    v.secondStreamType = 7;
    // The texts accepted for secondstreamtype depend on this global, so it is set before parsing.
    g_SubStreamMode = 1;
    CCgiCommand::ParseVideo(Lines({"root.video.fps=25+15", "root.video.seltcpudp=1+0", "root.video.mirrormode=both",
                                   "root.video.secondstreamtype=bogus", "root.video.h264bitratemode1=vbr",
                                   "root.video.h264bps1= 4000kbit", "root.video.jpegbps2=x"}),
                            &v);
    EXPECT_EQ(v.mainFps, 25);
    EXPECT_EQ(v.jpegFps, 15);
    // "25+15" has no third piece, and a missing number reads as 0.
    EXPECT_EQ(v.secondFps, 0);
    EXPECT_EQ(v.transport1, 1);
    EXPECT_EQ(v.transport2, 0);
    EXPECT_EQ(v.mirrorMode, 3);
    EXPECT_EQ(v.secondStreamType, 7);  // an unknown text leaves the field
    EXPECT_EQ(v.mainBitrateMode, 1);
    // Leading blanks are skipped and reading stops at the first non-digit, so " 4000kbit" is 4000,
    // while "x" holds no number and gives 0 below.
    EXPECT_EQ(v.mainBps, 4000);
    EXPECT_EQ(v.jpegBps, 0);
    // The same text has a different index per mode: "disable" is 2 with g_SubStreamMode 1 and 1
    // with mode 0. Parsing with the wrong mode would therefore store another stream type.
    CCgiCommand::ParseVideo(Lines({"root.video.secondstreamtype=disable"}), &v);
    EXPECT_EQ(v.secondStreamType, 2);
    g_SubStreamMode = 0;
    CCgiCommand::ParseVideo(Lines({"root.video.secondstreamtype=disable"}), &v);
    EXPECT_EQ(v.secondStreamType, 1);
    CCgiCommand::ParseVideo(Lines({"root.video.secondstreamtype=h264"}), &v);
    EXPECT_EQ(v.secondStreamType, 1);
    // Goes back to mode 1, which later cases work with; an empty line list is accepted and returns
    // 0.
    g_SubStreamMode = 1;
    EXPECT_EQ(CCgiCommand::ParseVideo({}, &v), 0);
}

TEST(CgiParsers, EnumsAndPieces) {
    MotionInfo m{};
    // Each character stands for one block; the letter 'a' marks an unused one and reads as -1.
    CCgiCommand::ParseMotion(Lines({"root.motion.blocks=aaaa"}), &m);
    EXPECT_EQ(std::vector<int>(m.block, m.block + 4), (std::vector<int>{-1, -1, -1, -1}));
    CCgiCommand::ParseMotion(Lines({"root.motion.blocks=0279"}), &m);
    EXPECT_EQ(std::vector<int>(m.block, m.block + 4), (std::vector<int>{0, 2, 7, 9}));
    // The record still holds 0, 2, 7, 9 here. A shorter text sets all four blocks, the missing
    // ones to 0, so nothing of the previous reply remains.
    CCgiCommand::ParseMotion(Lines({"root.motion.blocks=a5"}), &m);
    EXPECT_EQ(std::vector<int>(m.block, m.block + 4), (std::vector<int>{-1, 5, 0, 0}));

    // Only "50hz" is seen to give 0; an unknown text is read as 60hz.
    for (const char* f : {"60hz", "xyz"}) {
        CameraInfo c{};
        CCgiCommand::ParseCamera({QString("root.camera.flicker=") + f}, &c);
        EXPECT_EQ(c.flicker, 1);
    }
    CameraInfo c{};
    CCgiCommand::ParseCamera(Lines({"root.camera.flicker=50hz", "root.camera.doormode=in", "root.camera.cdsmode=day",
                                    "root.camera.exposuremode=auto", "root.camera.blc=On"}),
                             &c);
    EXPECT_EQ(c.flicker, 0);
    EXPECT_EQ(c.doorMode, 1);
    EXPECT_EQ(c.cdsMode, 1);
    EXPECT_EQ(c.exposureMode, 0);
    EXPECT_EQ(c.blc, 0);  // "on" exactly

    OsdInfo o{};
    CCgiCommand::ParseOsd(Lines({"root.osd.titlepos=left", "root.osd.datetimepos=right"}), &o);
    EXPECT_EQ(o.titlePos, 0);
    EXPECT_EQ(o.dateTimePos, 1);
    // The text field keeps at most 254 characters and cuts the rest without failing.
    CCgiCommand::ParseOsd({"root.osd.titletext=" + QString(300, 't')}, &o);
    EXPECT_EQ(o.titleText.Length(), 254);

    // The support value is read as a set of letters: P and Z switch on pan and zoom, and the
    // absent T leaves tilt at 0.
    PtzInfo p;
    p.zoomSpeed = 9;
    CCgiCommand::ParsePtz(Lines({"root.ptz.support=PZ"}), &p);
    EXPECT_EQ(p.pan, 1);
    EXPECT_EQ(p.tilt, 0);
    EXPECT_EQ(p.zoom, 1);
    EXPECT_EQ(p.zoomSpeed, 0);  // zeroed by the parser

    QStringList files;
    // Empty pieces and names without the avi extension are dropped; the extension is matched
    // without regard to case and the name keeps its spelling.
    CCgiCommand::ParseFileList(Lines({"root.file.evtlist=20140101-120000.AVI++20140101-130000.avi+note.txt"}), &files);
    EXPECT_EQ(files, Lines({"20140101-120000.AVI", "20140101-130000.avi"}));
    files.clear();
    // Names with a path separator and the bare ".." are dropped, and a second line of the same key
    // adds to the list.
    CCgiCommand::ParseFileList(Lines({"root.file.evtlist=../x.avi+a\\b.avi+..+ok.avi", "root.file.evtlist=two.avi"}), &files);
    EXPECT_EQ(files, Lines({"ok.avi", "two.avi"}));
    QStringList log;
    // Unlike the file list, a log keeps its empty entries; just the one leading '+' is removed.
    CCgiCommand::ParseSysLog(Lines({"root.log.syslog=+a++b"}), &log);
    EXPECT_EQ(log, Lines({"a", "", "b"}));

    CmdInfo cmd{};
    // The match is exact in case, so "Ready" does not count as ready.
    CCgiCommand::ParseCmd(Lines({"root.cmd.sdcard=Ready"}), &cmd);
    EXPECT_EQ(cmd.sdCard, 0);
    CCgiCommand::ParseCmd(Lines({"root.cmd.sdcard=ready"}), &cmd);
    EXPECT_EQ(cmd.sdCard, 1);

    PrivacyInfo pr{};
    // Three pieces leave the fourth number at 0, and the colour is cut to the 19 characters its
    // field holds.
    CCgiCommand::ParsePrivacy({"root.privacy.size=1+2+3", "root.privacy.color=" + QString(30, 'c')}, &pr);
    EXPECT_EQ(std::vector<int>(pr.size, pr.size + 4), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(pr.color.Length(), 19);
    // A four-piece value of 8 MiB: read by walking to each piece, not split into millions of strings.
    rusage before{}, after{};
    // ru_maxrss is a peak that never falls, so the difference taken below is how far parsing
    // pushed it up.
    getrusage(RUSAGE_SELF, &before);
    // The first value is nothing but separators, so all four pieces are empty and read as 0. In
    // the second, a run of a million sevens is held at INT_MAX instead of wrapping, and the fifth
    // piece is ignored.
    for (const QString& huge : {QString(8 << 20, '+'), "5+" + QString(1 << 20, '7') + "+6+-7+8"}) {
        PrivacyInfo big{};
        CCgiCommand::ParsePrivacy({"root.privacy.size=" + huge}, &big);
        if (huge.startsWith('+')) EXPECT_EQ(std::vector<int>(big.size, big.size + 4), (std::vector<int>{0, 0, 0, 0}));
        else EXPECT_EQ(std::vector<int>(big.size, big.size + 4), (std::vector<int>{5, INT_MAX, 6, -7}));
    }
    getrusage(RUSAGE_SELF, &after);
    // The thread sanitizer keeps shadow memory several times the size of what the program touches, so
    // the resident size says nothing there.
#if !defined(__SANITIZE_THREAD__)
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 120 * 1024) << "KiB";  // the value itself: 16 MiB
#endif

    NetworkInfo n{};
    CCgiCommand::ParseNetwork(Lines({"root.network.upnpname=ab=c"}), &n);
    EXPECT_EQ(n.upnpName.Str(), "ab=c");
}

// A list reply yields at most kMaxListEntries entries, whatever the camera sends: the first ones, in
// order; the pieces past the bound are dropped, also across lines of the same key.
TEST(CgiParsers, ListRepliesAreBounded) {
    const qsizetype bound = CCgiCommand::kMaxListEntries;
    // Numbers each entry, for example 20140101-000007, so that comparing lists shows which entries
    // were kept and in what order.
    auto pieces = [](qsizetype from, qsizetype n, const QString& suffix) {
        QStringList out;
        for (qsizetype i = from; i < from + n; ++i) out << QStringLiteral("20140101-%1").arg(i, 6, 10, QLatin1Char('0')) + suffix;
        return out;
    };
    struct Case {
        const char* what;
        int (*parse)(const QStringList&, QStringList*);
        QString key, suffix;
    } cases[] = {
        {"event log", &CCgiCommand::ParseSysLog, "root.log.syslog=+", ""},
        {"connection log", &CCgiCommand::ParseAccLog, "root.log.acclog=+", ""},
        {"file list", &CCgiCommand::ParseFileList, "root.file.evtlist=", ".avi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList all = pieces(0, bound + 5, c.suffix);
        QStringList out;
        // At the bound exactly: everything.
        c.parse({c.key + all.mid(0, bound).join('+')}, &out);
        EXPECT_EQ(out, all.mid(0, bound));
        // Past it, in one line and then across two: the first ones.
        out.clear();
        c.parse({c.key + all.join('+')}, &out);
        EXPECT_EQ(out, all.mid(0, bound));
        out.clear();
        // The first line brings 10 entries and the second bound - 5, so the limit is passed inside
        // the second line and must count what the first one added.
        c.parse({c.key + all.mid(0, 10).join('+'), c.key + all.mid(10).join('+')}, &out);
        EXPECT_EQ(out, all.mid(0, bound));
    }
}

TEST(CgiParsers, CapabilityGlobals) {
    // hsub packs several fields into one number. 8257 is 1 + (2 << 5) + (2 << 12): the low bits
    // give sub-stream mode 1, the 2 at bit 5 means 50 frames, and the 2 at bit 12 is the model.
    // Bit 8 selects the defaults variant.
    struct Case {
        int hsub;
        int subMode, fps, model, variant;
    } cases[] = {
        {0, 0, 25, 0, 0},
        {8257, 1, 50, 2, 0},
        {(3 << 5) | (10 << 12), 0, 60, 10, 0},
        {4 << 5, 0, 30, 0, 0},
        {(1 << 8) | 2, 2, 25, 0, 1},
    };
    for (const auto& c : cases) {
        DeviceInfo d{};
        CCgiCommand::ParseInfo({QString("root.info.hsub=%1").arg(c.hsub)}, &d);
        EXPECT_EQ(g_SubStreamMode, c.subMode) << c.hsub;
        EXPECT_EQ(g_MaxFrameRate, c.fps) << c.hsub;
        EXPECT_EQ(g_ModelType, c.model) << c.hsub;
        EXPECT_EQ(g_VideoDefaultsVariant, c.variant) << c.hsub;
    }
    DeviceInfo d{};
    CCgiCommand::ParseInfo(Lines({"root.info.productname=x"}), &d);  // no hsub: globals stay
    EXPECT_EQ(g_VideoDefaultsVariant, 1);
    // Leaves sub-stream mode 1 behind and clears the variant that the last row had set.
    ApplyHsubCapabilities(1 | (1 << 5));

    ScheduleInfo s{};
    CCgiCommand::ParseSchedule(Lines({"root.schedule.playmode=2"}), &s);
    EXPECT_EQ(s.playMode, 2);
    // The record keeps the number as read, while the globals hold a derived mode: 2 gives 0 and 3
    // gives 1 in g_PlayMode.
    EXPECT_EQ(g_PlayMode, 0u);
    EXPECT_EQ(g_CameraPlayMode, 0);
    CCgiCommand::ParseSchedule(Lines({"root.schedule.playmode=3"}), &s);
    EXPECT_EQ(g_PlayMode, 1u);

    // Ports: only a valid port number replaces the previous one.
    struct Port {
        const char* value;
        uint32_t http;
        uint16_t talk;
    } ports[] = {{"8080", 8080, 8080}, {"0", 8080, 8080}, {"70000", 8080, 8080}, {"-1", 8080, 8080},
                 {"x", 8080, 8080},    {"65535", 65535, 65535}, {"80", 80, 80}};
    // The rows share the globals and must run in this order: 8080 is stored first, and the four
    // bad values after it have to leave it standing.
    for (const auto& p : ports) {
        NetworkInfo n{};
        AudioInfo a;
        CCgiCommand::ParseNetwork({QString("root.network.httpport=") + p.value}, &n);
        CCgiCommand::ParseAudio({QString("root.audio.port=") + p.value}, &a);
        EXPECT_EQ(g_CameraHttpPort, p.http) << p.value;
        EXPECT_EQ(TalkAudioPort, p.talk) << p.value;
        EXPECT_EQ(n.httpPort, QString(p.value).toInt()) << p.value;  // the record keeps what was read
    }
    // The last row already leaves the HTTP port at 80; the talk port has to be set back by hand.
    TalkAudioPort = 5000;
}
