// The advanced camera page against the simulator: filled from the camera, audio and alarm groups,
// the request every control sends, the Default batch, the section stacking and the language choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "cgi/CgiTestSupport.h"
#include "pages/AdvanceDlg.h"
#include "platform/Settings.h"
#include "platform/ui/Window.h"
#include "support/UiInput.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRComboBox.h"
#include "ui/NREdit.h"
#include "ui/NRSliderCtrl.h"

namespace {

using A = CAdvanceDlg;

class AdvancePageTest : public cgitest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        ASSERT_FALSE(SignIn().isEmpty());
        host.resize(400, 700);
        host.show();
        page = std::make_unique<CAdvanceDlg>(&host);
        page->setGeometry(0, 0, 300, 650);
        page->show();
        g_LanguageId = 1033;
    }
    void TearDown() override {
        page.reset();
        g_LanguageId = 1033;
        SimFixture::TearDown();
    }
    void SetStore(const char* json) { sim.Control("/_camsim/cgi/set", QByteArray(json)); }
    // Fills the page from the three groups as the camera reports them now.
    void Fill() {
        // Replies to earlier setters name their groups too: let them arrive first.
        ASSERT_TRUE(Settle());
        const size_t c = owner.Count(CGI_CAMERA), a = owner.Count(CGI_AUDIO), io = owner.Count(CGI_ALARMIO);
        cgi->GetCameraList();
        cgi->GetAudioList();
        cgi->GetAlarmIoList();
        ASSERT_TRUE(WaitKind(CGI_CAMERA, c + 1));
        ASSERT_TRUE(WaitKind(CGI_AUDIO, a + 1));
        ASSERT_TRUE(WaitKind(CGI_ALARMIO, io + 1));
        page->SetAdvanceInfo(*owner.Last<CameraInfo>(CGI_CAMERA), *owner.Last<AudioInfo>(CGI_AUDIO),
                             *owner.Last<AlarmIoInfo>(CGI_ALARMIO), cgi.get());
        sent0 = Setters().size();
    }
    // The setters the simulator has seen since the last fill, without the sign-in part.
    QStringList Setters() {
        QStringList out;
        const QString prefix = "/Basic.cgi?root.sign.otpcode=***&";
        for (const QString& l : CgiLog()) {
            const QString target = l.section(' ', 2, 2);
            if (target.startsWith(prefix) && !target.contains("root.action.list")) out << target.mid(prefix.size());
        }
        return out;
    }
    QStringList Sent() {
        EXPECT_TRUE(Settle());
        return Setters().mid(static_cast<int>(sent0));
    }
    void Click(QWidget* w) {
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
        QCoreApplication::sendPostedEvents();
    }
    void Choose(int comboId, int item) {
        CNRComboBox* c = page->Combo(comboId);
        c->setCurrentIndex(item);
        emit c->activated(item);
    }
    void Press(int buttonId) { emit static_cast<CNRBitmapButton2*>(page->Item(buttonId))->clicked(); }
    bool Checked(int id) { return page->Check(id)->checkState; }
    QRect Rect(int id) { return page->Item(id)->geometry(); }

    platform::Window host;
    std::unique_ptr<CAdvanceDlg> page;
    testsupport::MessageBoxRecorder boxes;
    qsizetype sent0 = 0;
};

TEST_F(AdvancePageTest, FilledFromTheCamerasRecords) {
    Fill();
    EXPECT_EQ(page->Combo(A::kDoorComboId)->GetCurSel(), 2);  // "out"
    // HLC greyed out while the exposure is manual.
    for (int id : {A::kHlcLabelId, A::kHlcOnId, A::kHlcOffId}) EXPECT_FALSE(page->Item(id)->isEnabled()) << id;
    const std::pair<int, bool> pairs[] = {{A::kHlcOnId, true}, {A::kLscOnId, true}, {A::kModeOnId, true},
                                          {A::kRgbOnId, false}, {A::kYOnId, true}};
    for (auto [on, value] : pairs) {
        EXPECT_EQ(Checked(on), value) << on;
        EXPECT_EQ(Checked(on + 1), !value) << on;
    }
    EXPECT_EQ(page->Slider(A::kEdgeSliderId)->GetPos(), 4);
    EXPECT_EQ(page->Item(A::kColorValueId)->property("text").toString(), "3");
    for (int id : {A::kNoiseFrameId, A::kEdgeSliderId, A::kColorSliderId}) EXPECT_FALSE(page->Item(id)->isVisible());
    // Audio shown with its switches; the alarm section below it, then Etc.
    EXPECT_TRUE(page->Item(A::kAudioFrameId)->isVisible());
    EXPECT_FALSE(Checked(A::kAudioInputId));
    EXPECT_TRUE(Checked(A::kAudioOutputId));
    EXPECT_TRUE(page->Item(A::kAlarmFrameId)->isVisible());
    EXPECT_EQ(Rect(A::kAlarmFrameId), QRect(10, 374, 278, 148));
    EXPECT_EQ(Rect(A::kAlarmOutputModeId), QRect(226, 424, 54, 20));
    EXPECT_EQ(Rect(A::kTestStopId), QRect(182, 484, 98, 20));
    EXPECT_TRUE(Checked(A::kAlarmInputId));
    EXPECT_FALSE(Checked(A::kAlarmOutputId));
    EXPECT_EQ(page->Combo(A::kAlarmInputModeId)->GetCurSel(), 1);
    EXPECT_EQ(page->Combo(A::kAlarmOutputModeId)->GetCurSel(), 0);
    EXPECT_EQ(page->DurationEdit()->text(), "10");
    EXPECT_EQ(Rect(A::kEtcFrameId), QRect(10, 526, 278, 58));
    EXPECT_EQ(Rect(A::kLanguageComboId), QRect(154, 546, 122, 20));
    EXPECT_EQ(Rect(A::kDefaultId), QRect(160, 15, 130, 21));
    // A fill with automatic exposure enables HLC again; values outside the lists.
    SetStore(R"({"store": {"camera": {"exposuremode": "auto", "blc": "2"}, "alarmio": {"inputmode": "5"}}})");
    Fill();
    for (int id : {A::kHlcLabelId, A::kHlcOnId, A::kHlcOffId}) EXPECT_TRUE(page->Item(id)->isEnabled()) << id;
    EXPECT_FALSE(Checked(A::kHlcOnId));
    EXPECT_TRUE(Checked(A::kHlcOffId));
    EXPECT_EQ(page->Combo(A::kAlarmInputModeId)->GetCurSel(), -1);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(AdvancePageTest, EachControlSendsItsSetterAtOnce) {
    Fill();
    Click(page->Item(A::kRgbOnId));
    Click(page->Item(A::kLscOffId));
    Click(page->Item(A::kLscOffId));  // already Off: nothing
    Choose(A::kDoorComboId, 1);
    Click(page->Item(A::kAudioInputId));
    Click(page->Item(A::kAlarmOutputId));
    Choose(A::kAlarmInputModeId, 0);
    Choose(A::kAlarmOutputModeId, 1);
    page->DurationEdit()->setText("30");
    Press(A::kDurationButtonId);
    Press(A::kTestStartId);
    Press(A::kTestStopId);
    // The hidden slider: the value follows the thumb, the end of the drag sends.
    CNRSliderCtrl* edge = page->Slider(A::kEdgeSliderId);
    for (int code : {TB_THUMBTRACK, TB_ENDTRACK}) {
        edge->SetPos(77);
        platform::Message m;
        m.message = platform::WM_HSCROLL;
        m.wParam = platform::MAKEWPARAM(code, 77);
        m.lParam = static_cast<intptr_t>(edge->Handle());
        page->Deliver(m);
        EXPECT_EQ(page->Item(A::kEdgeValueId)->property("text").toString(), "77");
    }
    EXPECT_EQ(Sent(), QStringList({"root.camera.rgbgamma=on", "root.camera.yrangemode=off", "root.camera.doormode=in",
                                   "root.audio.inputenable=on&root.audio.outputenable=on",
                                   "root.alarmio.outputenable=on", "root.alarmio.inputmode=0",
                                   "root.alarmio.outputmode=1", "root.alarmio.outputduration=30",
                                   "root.alarmio.teststart=1", "root.alarmio.teststop=1",
                                   "root.camera.edgesupress=77"}));
    EXPECT_TRUE(Checked(A::kRgbOnId));
    EXPECT_FALSE(Checked(A::kRgbOffId));
    EXPECT_FALSE(Checked(A::kLscOnId));
    EXPECT_EQ(page->Camera().rgbGamma, 1);
    EXPECT_EQ(page->Camera().yRangeMode, 0);
    EXPECT_EQ(page->Camera().edgeSupress, 77);
    EXPECT_EQ(page->Audio().inputEnable, 1);
    EXPECT_EQ(page->AlarmIo().inputMode, 0);
    EXPECT_EQ(page->AlarmIo().outputDuration, 30);  // the record follows what was sent
    const QJsonObject store = Store()["store"].toObject();
    EXPECT_EQ(store["camera"].toObject()["doormode"].toString(), "in");
    EXPECT_EQ(store["alarmio"].toObject()["outputduration"].toString(), "30");
}

TEST_F(AdvancePageTest, DurationBelowOneIsSentAsOne) {
    Fill();
    for (const char* typed : {"0", "-3", "abc", ""}) {
        page->DurationEdit()->setText(typed);
        Press(A::kDurationButtonId);
        EXPECT_EQ(page->DurationEdit()->text(), "1") << typed;
    }
    EXPECT_EQ(Sent(), QStringList(4, "root.alarmio.outputduration=1"));
}

TEST_F(AdvancePageTest, DefaultSendsTheBatchOnceAndOnlyWhenSomethingDiffers) {
    Fill();
    Press(A::kDefaultId);
    EXPECT_EQ(Sent(), QStringList({"root.camera.doormode=in&root.camera.blc=on&root.camera.yrangemode=on"
                                   "&root.camera.colcorrection=on&root.camera.rgbgamma=on&root.camera.ygamma=on",
                                   "root.audio.inputenable=on&root.audio.outputenable=on",
                                   "root.alarmio.inputenable=on", "root.alarmio.outputenable=on",
                                   "root.alarmio.inputmode=1", "root.alarmio.outputmode=1",
                                   "root.alarmio.outputduration=5"}));
    // The page shows the defaults at once.
    EXPECT_EQ(page->Combo(A::kDoorComboId)->GetCurSel(), 1);
    EXPECT_TRUE(Checked(A::kRgbOnId));
    EXPECT_EQ(page->DurationEdit()->text(), "5");
    EXPECT_EQ(page->Slider(A::kEdgeSliderId)->GetPos(), 180);
    // Everything at its default now: a second press sends nothing.
    Press(A::kDefaultId);
    EXPECT_EQ(Sent().size(), 7);
}

TEST_F(AdvancePageTest, SectionsMoveUpWithoutAudioOrAlarm) {
    SetStore(R"({"store": {"audio": {"support": "off"}}})");
    Fill();
    EXPECT_FALSE(page->Item(A::kAudioFrameId)->isVisible());
    EXPECT_FALSE(page->Item(A::kAudioInputId)->isVisible());
    EXPECT_EQ(Rect(A::kAlarmFrameId), QRect(10, 282, 278, 148));
    EXPECT_EQ(Rect(A::kEtcFrameId).top(), 434);
    SetStore(R"({"store": {"alarmio": {"support": "off"}}})");
    Fill();
    EXPECT_FALSE(page->Item(A::kAlarmFrameId)->isVisible());
    EXPECT_FALSE(page->Item(A::kTestStartId)->isEnabled());
    EXPECT_EQ(Rect(A::kEtcFrameId).top(), 282);
    EXPECT_TRUE(page->Item(A::kEtcFrameId)->isVisible());
    // Default reports audio support: the audio section comes back until the next fill.
    Press(A::kDefaultId);
    EXPECT_TRUE(page->Item(A::kAudioFrameId)->isVisible());
    EXPECT_EQ(Rect(A::kEtcFrameId).top(), 374);
    Fill();
    EXPECT_FALSE(page->Item(A::kAudioFrameId)->isVisible());
}

TEST_F(AdvancePageTest, LanguageChoiceIsStoredSentAndAnnounced) {
    Fill();
    EXPECT_EQ(page->Combo(A::kLanguageComboId)->GetCurSel(), 0);
    Choose(A::kLanguageComboId, 2);
    EXPECT_EQ(g_LanguageId, 1049);
    EXPECT_EQ(platform::Settings::ReadInt("Options", "Language Identify", 0), 1049);
    QString russian;
    ASSERT_TRUE(LookUpLangString(1049, 2331, russian));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], russian);
    // The same choice again does it all again.
    Choose(A::kLanguageComboId, 2);
    EXPECT_EQ(boxes.texts.size(), 2);
    Choose(A::kLanguageComboId, 0);
    EXPECT_EQ(g_LanguageId, 1033);
    EXPECT_EQ(platform::Settings::ReadInt("Options", "Language Identify", 0), 1033);
    EXPECT_EQ(boxes.texts.last(), "Language Changes take effect after restarting the program");
    EXPECT_EQ(Sent(), QStringList({"root.info.language=2", "root.info.language=2", "root.info.language=0"}));
    // A login that takes the camera's language changes it under the page: the next fill shows it.
    g_LanguageId = 1042;
    Fill();
    EXPECT_EQ(page->Combo(A::kLanguageComboId)->GetCurSel(), 1);
    EXPECT_EQ(boxes.texts.size(), 3u);
}

TEST(AdvancePage, WithoutACommandObjectOnlyThePageChanges) {
    testsupport::MessageBoxRecorder boxes;
    g_LanguageId = 1042;
    CAdvanceDlg page;
    EXPECT_EQ(page.Combo(A::kLanguageComboId)->GetCurSel(), 1);
    page.Combo(A::kLanguageComboId)->setCurrentIndex(0);
    emit page.Combo(A::kLanguageComboId)->activated(0);
    EXPECT_EQ(g_LanguageId, 1033);
    EXPECT_EQ(boxes.texts.size(), 1);
    // The door combo needs a command object even to change the record.
    page.Combo(A::kDoorComboId)->setCurrentIndex(2);
    emit page.Combo(A::kDoorComboId)->activated(2);
    EXPECT_EQ(page.Camera().doorMode, 0);
    emit static_cast<CNRBitmapButton2*>(page.Item(A::kDefaultId))->clicked();
    EXPECT_EQ(page.Camera().doorMode, 1);
    EXPECT_EQ(page.AlarmIo().outputDuration, 5);
}

}  // namespace
