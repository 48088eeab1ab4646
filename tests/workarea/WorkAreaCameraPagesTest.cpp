// The five camera pages as a user meets them: the real pages in the real work area against the camera
// simulator. A page shows the camera's values after its fill; one change moves one key on the camera
// and nothing else, neither on the camera nor on the page (the camera's answer to the setter is not the
// group); the combined setters and "Default" work from the camera's values.
#include <QMouseEvent>
#include <functional>

#include "WorkAreaTestSupport.h"
#include "cgi/CapabilityGlobals.h"
#include "pages/AdvanceDlg.h"
#include "pages/CameraDlg.h"
#include "pages/LightDlg.h"
#include "pages/OsdDlg.h"
#include "pages/VideoDlg.h"
#include "support/UiInput.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRComboBox.h"
#include "ui/NREdit.h"
#include "ui/NRSliderCtrl.h"
#include "workarea/LogInDlg.h"

using namespace watest;

namespace {

using V = CVideoDlg;
using A = CAdvanceDlg;

QString Shows(const CNRComboBox* list) {
    const int n = list->GetCurSel();
    return (n < 0 ? QString("-") : list->GetLBText(n)) + (list->isEnabled() ? "" : " (off)");
}
QString Shows(const CNRSliderCtrl* slider, const QString& label) {
    return QString::number(slider->GetPos()) + " " + label + (slider->isEnabled() ? "" : " (off)");
}
QString Shows(const CNRCheckButton* on, const CNRCheckButton* off) {
    return QString(on->checkState ? "on" : off->checkState ? "off" : "none") + (on->isEnabled() ? "" : " (off)");
}

void Click(QWidget* w) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A step of a slider by the arrow key: the press moves it, the release ends the move.
void Step(CNRSliderCtrl* slider, int key) { testsupport::PressKey(slider, key); }

class CameraPagesTest : public WorkAreaTest {
public:
    using WorkAreaTest::PageOf;
    using WorkAreaTest::Setters;

    void SetUp() override {
        WorkAreaTest::SetUp();
        realPages = {PageSlot::Video, PageSlot::Osd, PageSlot::Light, PageSlot::CameraImage, PageSlot::Advance};
    }
    void SetStore(const QByteArray& json) { sim.Control("/_camsim/cgi/set", "{\"store\":" + json + "}"); }
    QJsonObject Store() {
        return QJsonDocument::fromJson(sim.Control("/_camsim/cgi/store")).object()["store"].toObject();
    }
    // The keys of the camera's store whose values differ between two snapshots, as "group.key".
    static QStringList Changed(const QJsonObject& before, const QJsonObject& after) {
        QStringList out;
        for (auto g = after.begin(); g != after.end(); ++g) {
            const QJsonObject a = g.value().toObject(), b = before[g.key()].toObject();
            for (auto k = a.begin(); k != a.end(); ++k)
                if (b[k.key()] != k.value()) out << g.key() + "." + k.key();
        }
        return out;
    }
    // Starts the work area and shows camera page `page`, filled from the camera.
    void Open(int page) {
        Create(kGroupAdministrator);
        work->Start();
        Settle(5);
        if (page != 0) {
            Mark();
            Command(WorkAreaDialog::kIdPageButton0 + page);
            Settle(page == 3 ? 2 : page == 4 ? 3 : 1);
        }
        Mark();
    }

    // What each page shows, control by control.
    QStringList VideoShows() {
        auto* p = PageOf<CVideoDlg>(PageSlot::Video);
        QStringList out;
        for (int id : {V::kMainResId, V::kMainFpsId, V::kMainModeId, V::kTypeId, V::kJpegResId, V::kJpegFpsId,
                       V::kJpegModeId, V::kRtpFirstId, V::kRtpSecondId})
            out << Shows(p->List(id));
        for (int id : {V::kMainQualityId, V::kMainGopId, V::kMainLevelId, V::kJpegQualityId, V::kJpegLevelId})
            out << Shows(p->Slider(id), p->ValueText(id));
        return out;
    }
    QStringList OsdShows() {
        auto* p = PageOf<COsdDlg>(PageSlot::Osd);
        return {p->TitleText()->text(), Shows(p->TitlePosition()), Shows(p->DateTimePosition())};
    }
    QStringList LightShows() {
        auto* p = PageOf<CLightDlg>(PageSlot::Light);
        QStringList out{Shows(p->WbAuto(), p->WbManual()), Shows(p->AeAuto(), p->AeManual()), Shows(p->IrMode())};
        for (int s = 0; s < CLightDlg::kSliderCount; ++s) {
            const auto slider = static_cast<CLightDlg::LightSlider>(s);
            out << Shows(p->Slider(slider), p->ValueText(slider));
        }
        return out;
    }
    QStringList CameraShows() {
        auto* p = PageOf<CCameraDlg>(PageSlot::CameraImage);
        QStringList out{Shows(p->Mirror()), Shows(p->Flicker())};
        for (CNRSliderCtrl* s : {p->Edge(), p->Contrast(), p->Brightness()}) out << Shows(s, p->ValueText(s));
        return out;
    }
    QStringList AdvanceShows() {
        auto* p = PageOf<CAdvanceDlg>(PageSlot::Advance);
        QStringList out{Shows(p->Combo(A::kDoorComboId))};
        const int pairs[][2] = {{A::kHlcOnId, A::kHlcOffId}, {A::kLscOnId, A::kLscOffId}, {A::kModeOnId, A::kModeOffId},
                                {A::kRgbOnId, A::kRgbOffId}, {A::kYOnId, A::kYOffId}};
        for (const auto& pair : pairs) out << Shows(p->Check(pair[0]), p->Check(pair[1]));
        for (int id : {A::kAudioInputId, A::kAudioOutputId, A::kAlarmInputId, A::kAlarmOutputId})
            out << (p->Check(id)->checkState ? "checked" : "clear");
        out << Shows(p->Combo(A::kAlarmInputModeId)) << Shows(p->Combo(A::kAlarmOutputModeId))
            << p->DurationEdit()->text();
        return out;
    }

    VideoCapabilities capabilities_;
};

// Every page: after the fill it shows the camera's values; one change sends one setter that changes
// that key alone on the camera; when its answer is in, the page still shows all the rest; the next
// combined setter carries the camera's values of what the user did not touch.
TEST_F(CameraPagesTest, OneChangeMovesOneKeyAndThePageKeepsTheRest) {
    // A main stream already at 1920x1080: no correction is due on this camera.
    SetStore(R"({"video":{"streamtype":"t_h264_1920x1080+jpeg_640x480+h264_320x240"}})");
    struct Case {
        int page;
        PageSlot slot;
        std::function<QStringList(CameraPagesTest&)> shows;
        QStringList expected;
        std::function<void(CameraPagesTest&)> change;
        QString setter;       // what the change sends
        QStringList changed;  // the store's keys that change
        int shownIndex;       // the one entry of `expected` the change alters, and to what
        QString shownAfter;
        std::function<void(CameraPagesTest&)> combined;  // another change that sends a combined setter
        QString combinedSetter;
    } cases[] = {
        {0, PageSlot::Video, &CameraPagesTest::VideoShows,
         {"1920x1080 (off)", "10 fps", "vbr", "MJPEG", "640x480", "6 fps", "vbr", "TCP", "UDP", "7 7", "30 30",
          "4 4M (off)", "6 6", "5 6M (off)"},
         [](CameraPagesTest& t) { Step(t.PageOf<CVideoDlg>(PageSlot::Video)->Slider(V::kMainQualityId), Qt::Key_Right); },
         "root.video.h264quality1=8", {"video.h264quality1"}, 9, "8 8",
         [](CameraPagesTest& t) {
             testsupport::PressKey(t.PageOf<CVideoDlg>(PageSlot::Video)->List(V::kJpegFpsId), Qt::Key_Up);
         },
         "root.video.fps=2+0+3"},
        {1, PageSlot::Osd, &CameraPagesTest::OsdShows, {"Front door", "Top Right", "Bottom Left"},
         [](CameraPagesTest& t) {
             testsupport::PressKey(t.PageOf<COsdDlg>(PageSlot::Osd)->DateTimePosition(), Qt::Key_Down);
         },
         "root.osd.datetime=on", {"osd.datetimepos"}, 2, "Bottom Right", nullptr, ""},
        {2, PageSlot::Light, &CameraPagesTest::LightShows,
         {"off", "off", "Night", "100 100", "110 110", "120 120", "3 1/50", "2 2", "9 9", "9 9"},
         [](CameraPagesTest& t) { testsupport::PressKey(t.PageOf<CLightDlg>(PageSlot::Light)->IrMode(), Qt::Key_Up); },
         "root.camera.cdsmode=day", {"camera.cdsmode"}, 2, "Day", nullptr, ""},
        {3, PageSlot::CameraImage, &CameraPagesTest::CameraShows, {"Flip", "60hz", "12 12", "50 50", "55 55"},
         [](CameraPagesTest& t) {
             testsupport::PressKey(t.PageOf<CCameraDlg>(PageSlot::CameraImage)->Mirror(), Qt::Key_Down);
         },
         "root.video.mirrormode=both", {"video.mirrormode"}, 0, "Both", nullptr, ""},
        {4, PageSlot::Advance, &CameraPagesTest::AdvanceShows,
         {"Out", "on (off)", "on", "on", "off", "on", "clear", "checked", "checked", "clear", "NC", "NO", "10"},
         [](CameraPagesTest& t) { Click(t.PageOf<CAdvanceDlg>(PageSlot::Advance)->Check(A::kLscOffId)); },
         "root.camera.yrangemode=off", {"camera.yrangemode"}, 2, "off", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Open(c.page);
        EXPECT_EQ(c.shows(*this), c.expected);
        EXPECT_TRUE(Setters().isEmpty());  // what the page set itself sent nothing
        const QJsonObject before = Store();
        c.change(*this);
        const QStringList sent = Setters();  // the answers are in, and were handled
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent[0], c.setter);
        EXPECT_EQ(Changed(before, Store()), c.changed);
        QStringList after = c.expected;
        after[c.shownIndex] = c.shownAfter;
        EXPECT_EQ(c.shows(*this), after);
        if (c.slot == PageSlot::Light || c.slot == PageSlot::CameraImage) {
            int sliders = 0;
            for (QWidget* w : work->Page(c.slot)->findChildren<QWidget*>()) {
                if (auto* slider = dynamic_cast<CNRSliderCtrl*>(w)) {
                    ++sliders;
                    EXPECT_EQ(slider->GetThumbLength(), 20);
                }
            }
            EXPECT_EQ(sliders, c.slot == PageSlot::Light ? 7 : 3);
        }
        if (c.combined) {
            c.combined(*this);
            EXPECT_EQ(Setters(), QStringList{c.combinedSetter});
        }
        work.reset();
    }
}

// "Default" decides on what the camera holds: a camera at the defaults but for one value that the user
// then sets to its default value sends nothing more; the same camera otherwise gets the one request.
TEST_F(CameraPagesTest, DefaultDecidesOnTheCamerasValues) {
    SetStore(R"({"camera":{"flicker":"60hz","shutterspd":"5","senseup":"96","colorgain":"1","edgegain":"16",
        "contrast":"128","brightness":"120","doormode":"in","colcorrection":"on","rgbgamma":"on","ygamma":"on",
        "blc":"on","colorsupress":"180","edgesupress":"180","awb":"on","wbr":"140","wbg":"104","wbb":"169",
        "exposuremode":"auto","yrangemode":"on","cdsmode":"auto","cdsval":"3","irmode":"1"},
        "video":{"mirrormode":"normal","seltcpudp":"1+1","secondstreamtype":"h264","streamtype":"t_h264_1920x1080+jpeg_640x480+h264_640x480",
        "fps":"0+0+0","h264gop1":"30","h264quality1":"30","h264bitratemode1":"cbr","h264bps1":"4","h264gop2":"30",
        "h264quality2":"30","h264bitratemode2":"cbr","h264bps2":"1","jpegquality2":"30","jpegbitratemode2":"cbr",
        "jpegbps2":"0"},
        "osd":{"title":"off","titlepos":"left","titletext":"IPCAM","datetime":"on","datetimepos":"left"},
        "audio":{"enable":"off","inputgain":"0","outputgain":"0","micvol":"0","port":"0","inputenable":"on",
        "outputenable":"on"},
        "alarmio":{"inputenable":"on","outputenable":"on","inputmode":"1","outputmode":"1","outputduration":"5"}})");
    struct Case {
        int page;
        QByteArray offDefault;  // one value away from the default
        std::function<void(CameraPagesTest&)> toDefault;  // the user puts it back
        QString setter;
        std::function<QWidget*(CameraPagesTest&)> defaultButton;
    } cases[] = {
        {0, R"({"video":{"seltcpudp":"1+0"}})",
         [](CameraPagesTest& t) {
             testsupport::PressKey(t.PageOf<CVideoDlg>(PageSlot::Video)->List(V::kRtpSecondId), Qt::Key_Down);
         },
         "root.video.seltcpudp=1+1",
         [](CameraPagesTest& t) -> QWidget* { return t.PageOf<CVideoDlg>(PageSlot::Video)->DefaultButton(); }},
        {1, R"({"osd":{"datetime":"on"}})",
         [](CameraPagesTest& t) {
             testsupport::PressKey(t.PageOf<COsdDlg>(PageSlot::Osd)->DateTimePosition(), Qt::Key_Up);
         },
         "root.osd.datetime=off",
         [](CameraPagesTest& t) -> QWidget* { return t.PageOf<COsdDlg>(PageSlot::Osd)->DefaultButton(); }},
        {2, R"({"camera":{"awb":"off"}})",
         [](CameraPagesTest& t) { Click(t.PageOf<CLightDlg>(PageSlot::Light)->WbAuto()); }, "root.camera.awb=on",
         [](CameraPagesTest& t) -> QWidget* { return t.PageOf<CLightDlg>(PageSlot::Light)->DefaultButton(); }},
        {3, R"({"camera":{"edgegain":"17"}})",
         [](CameraPagesTest& t) {
             Step(t.PageOf<CCameraDlg>(PageSlot::CameraImage)->Edge(), Qt::Key_Left);
         },
         "root.camera.edgegain=16",
         [](CameraPagesTest& t) -> QWidget* {
             return t.PageOf<CCameraDlg>(PageSlot::CameraImage)->DefaultButton();
         }},
        {4, R"({"camera":{"rgbgamma":"off"}})",
         [](CameraPagesTest& t) { Click(t.PageOf<CAdvanceDlg>(PageSlot::Advance)->Check(A::kRgbOnId)); },
         "root.camera.rgbgamma=on",
         [](CameraPagesTest& t) -> QWidget* { return t.PageOf<CAdvanceDlg>(PageSlot::Advance)->Item(A::kDefaultId); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        SetStore(c.offDefault);
        Open(c.page);
        c.toDefault(*this);
        EXPECT_EQ(Setters(), QStringList{c.setter});
        auto* button = dynamic_cast<QAbstractButton*>(c.defaultButton(*this));
        ASSERT_TRUE(button);
        button->click();
        EXPECT_TRUE(Setters().isEmpty());  // the camera already holds the defaults
        // Away from the default again: "Default" sends its one request.
        SetStore(c.offDefault);
        work.reset();
        Open(c.page);
        dynamic_cast<QAbstractButton*>(c.defaultButton(*this))->click();
        EXPECT_GE(Setters().size(), 1);  // and the camera is at the defaults again
        work.reset();
    }
}

}  // namespace

namespace {

// A setter's answer and a list reply of the same group back to back, in either order: the page ends
// with the camera's latest state, which is the command object's record. A list requested before the
// setter describes the camera as it was before it; the setter's answer that follows puts the set key
// back on the page, and the next combined setter carries it. A setter's answer never stands in for a
// list that has not arrived yet: the list requested after the setter brings the value itself.
TEST_F(CameraPagesTest, TheCamerasLatestStateWinsWhicheverComesFirst) {
    SetStore(R"({"video":{"streamtype":"t_h264_1920x1080+jpeg_640x480+h264_320x240"}})");
    auto reload = [&] { platform::SendMessageNow(work->Handle(), WM_PAGE_RELOAD); };
    for (bool setterFirst : {true, false}) {
        SCOPED_TRACE(setterFirst);
        SetStore(R"({"video":{"h264quality1":"7","h264gop1":"30"}})");
        Open(0);
        auto* page = PageOf<CVideoDlg>(PageSlot::Video);
        SetStore(R"({"video":{"h264gop1":"40"}})");  // changed on the camera meanwhile
        if (!setterFirst) reload();
        Step(page->Slider(V::kMainQualityId), Qt::Key_Right);  // 7 -> 8
        if (setterFirst) reload();
        const QStringList sent = Setters();
        EXPECT_EQ(sent, QStringList{"root.video.h264quality1=8"});
        EXPECT_EQ(page->ValueText(V::kMainQualityId), "8");
        EXPECT_EQ(page->Copy().mainQuality, 8);
        EXPECT_EQ(page->ValueText(V::kMainGopId), "40");
        EXPECT_EQ(page->Copy().mainGop, 40);
        EXPECT_EQ(work->Command()->Video().mainQuality, 8);  // the camera's latest
        EXPECT_EQ(work->Video().mainQuality, 8);             // and the work area's copy of it
        EXPECT_FALSE(Shown(WorkAreaDialog::kIdDigitalZoom));  // the work area's own copy: no digital zoom
        work.reset();
    }

    // A combined setter after a list that was requested before the change: the JPEG rate the user
    // chose comes back once its answer is in, and the main rate's setter carries it.
    SetStore(R"({"video":{"fps":"2+1+3"}})");
    Open(0);
    auto* page = PageOf<CVideoDlg>(PageSlot::Video);
    reload();
    testsupport::PressKey(page->List(V::kJpegFpsId), Qt::Key_Up);
    EXPECT_EQ(Setters(), QStringList{"root.video.fps=2+0+3"});
    EXPECT_EQ(page->List(V::kJpegFpsId)->GetCurSel(), 0);
    EXPECT_EQ(page->Copy().jpegFps, 0);
    testsupport::PressKey(page->List(V::kMainFpsId), Qt::Key_Up);
    EXPECT_EQ(Setters(), QStringList{"root.video.fps=1+0+3"});
    EXPECT_EQ(Store()["video"].toObject()["fps"].toString(), "1+0+3");
}

}  // namespace

namespace {

// The video page corrects a main resolution other than 1920x1080 on a camera with an H.264 second
// stream: once for a record the camera lists, not again when the same record is handed over for
// another group, and never for a setter's answer (a camera that answers with its old value would
// otherwise make it loop).
TEST_F(CameraPagesTest, TheMainResolutionCorrectionGoesOutOncePerListedRecord) {
    SetStore(R"({"video":{"streamtype":"t_h264_1280x720+jpeg_640x480+h264_320x240"}})");
    Create(kGroupAdministrator);
    work->Start();
    Settle(5);
    const QString correction = "root.video.streamtype=t_h264_1920x1080+jpeg_640x480+h264_320x240";
    QStringList sent = Setters();
    EXPECT_EQ(sent.count(correction), 1);
    auto* page = PageOf<CVideoDlg>(PageSlot::Video);
    EXPECT_EQ(page->List(V::kMainResId)->GetCurSel(), 0);

    VideoInfo old = work->Command()->Video();  // the camera's answer: its old main resolution
    old.mainResolution = 1;
    auto deliver = [&](const VideoInfo& v, intptr_t answer) {
        platform::Message m;
        m.message = WM_CGI_REPLY;
        m.wParam = CGI_VIDEO;
        m.lParam = answer;
        m.payload = platform::MakePayload<VideoInfo>(v);
        work->Deliver(m);
    };
    deliver(old, kCgiSetterAnswer);
    EXPECT_TRUE(Setters().isEmpty());
    // Another list of the camera that still says 1280x720: corrected once more.
    Mark();
    Command(WorkAreaDialog::kIdPageButton0 + 1);
    Settle(1);
    Mark();
    SetStore(R"({"video":{"streamtype":"t_h264_1280x720+jpeg_640x480+h264_320x240","h264gop1":"31"}})");
    Command(WorkAreaDialog::kIdPageButton0);
    sent = Setters();
    EXPECT_EQ(sent, QStringList{correction});
}

}  // namespace
