#include "pages/AdvanceDlg.h"

#include <cstring>

#include "cgi/CgiCommand.h"
#include "platform/Settings.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRCheckButton.h"
#include "ui/NRComboBox.h"
#include "ui/NREdit.h"
#include "ui/NRSliderCtrl.h"
#include "ui/NRStatic.h"
#include "ui/SkinResources.h"

using namespace platform;

// The two member pointers let Fill read and OnPair write any pair through the same code, so a
// pair's behaviour is decided by its table row alone.
struct CAdvanceDlg::Pair {
    int labelId, onId, offId, stringId;
    int32_t CameraInfo::*field;
    void (CCgiCommand::*setter)(int16_t);
};

namespace {

// A row's position is the pair index used for the labels and for both button arrays, so rows and
// kPairCount must change together. Row 0 has a special role: Fill enables or disables it by
// exposure mode.
const CAdvanceDlg::Pair* Pairs() {
    static const CAdvanceDlg::Pair kPairs[CAdvanceDlg::kPairCount] = {
        {CAdvanceDlg::kHlcLabelId, CAdvanceDlg::kHlcOnId, CAdvanceDlg::kHlcOffId, 2119, &CameraInfo::blc,
         &CCgiCommand::SetCameraBlc},
        {CAdvanceDlg::kLscLabelId, CAdvanceDlg::kLscOnId, CAdvanceDlg::kLscOffId, 2120, &CameraInfo::yRangeMode,
         &CCgiCommand::SetCameraYRangeMode},
        {CAdvanceDlg::kModeLabelId, CAdvanceDlg::kModeOnId, CAdvanceDlg::kModeOffId, 2040, &CameraInfo::colCorrection,
         &CCgiCommand::SetCameraColCorrection},
        {CAdvanceDlg::kRgbLabelId, CAdvanceDlg::kRgbOnId, CAdvanceDlg::kRgbOffId, 2122, &CameraInfo::rgbGamma,
         &CCgiCommand::SetCameraRgbGamma},
        {CAdvanceDlg::kYLabelId, CAdvanceDlg::kYOnId, CAdvanceDlg::kYOffId, 2123, &CameraInfo::yGamma,
         &CCgiCommand::SetCameraYGamma},
    };
    return kPairs;
}

// Captions by control id. The audio and alarm check boxes are created without text and get their
// captions from here, so a row left out would leave such a box blank.
constexpr DialogTextItem kLabelTexts[] = {
    {CAdvanceDlg::kAdvancedFrameId, 2118}, {CAdvanceDlg::kDoorLabelId, 2073}, {CAdvanceDlg::kHlcLabelId, 2119},
    {CAdvanceDlg::kLscLabelId, 2120},      {CAdvanceDlg::kColorFrameId, 2121}, {CAdvanceDlg::kModeLabelId, 2040},
    {CAdvanceDlg::kRgbLabelId, 2122},      {CAdvanceDlg::kYLabelId, 2123},     {CAdvanceDlg::kNoiseFrameId, 2124},
    {CAdvanceDlg::kEdgeLabelId, 2061},     {CAdvanceDlg::kColorLabelId, 2078}, {CAdvanceDlg::kAudioFrameId, 2305},
    {CAdvanceDlg::kAudioInputId, 2303},    {CAdvanceDlg::kAudioOutputId, 2304}, {CAdvanceDlg::kAlarmFrameId, 2316},
    {CAdvanceDlg::kAlarmInputId, 2317},    {CAdvanceDlg::kAlarmOutputId, 2318}, {CAdvanceDlg::kEtcFrameId, 2300},
    {CAdvanceDlg::kLanguageLabelId, 1900},
};

// The page's fixed layout (left, top, right, bottom); the alarm and Etc. rows are moved again by
// every fill.
constexpr LayoutRow kLayout[] = {
    {CAdvanceDlg::kAdvancedFrameId, 10, 48, 288, 162},
    {CAdvanceDlg::kDoorLabelId, 18, 68, 148, 92},
    {CAdvanceDlg::kDoorComboId, 154, 68, 276, 89},
    {CAdvanceDlg::kHlcLabelId, 18, 96, 148, 120},
    {CAdvanceDlg::kHlcOnId, 154, 100, 200, 124},
    {CAdvanceDlg::kHlcOffId, 224, 100, 270, 124},
    {CAdvanceDlg::kLscLabelId, 18, 126, 148, 150},
    {CAdvanceDlg::kLscOnId, 154, 130, 200, 154},
    {CAdvanceDlg::kLscOffId, 224, 130, 270, 154},
    {CAdvanceDlg::kColorFrameId, 10, 168, 288, 278},
    {CAdvanceDlg::kModeLabelId, 18, 186, 148, 210},
    {CAdvanceDlg::kModeOnId, 154, 190, 200, 214},
    {CAdvanceDlg::kModeOffId, 224, 190, 270, 214},
    {CAdvanceDlg::kRgbLabelId, 18, 216, 148, 240},
    {CAdvanceDlg::kRgbOnId, 154, 220, 200, 244},
    {CAdvanceDlg::kRgbOffId, 224, 220, 270, 244},
    {CAdvanceDlg::kYLabelId, 18, 246, 148, 270},
    {CAdvanceDlg::kYOnId, 154, 250, 200, 274},
    {CAdvanceDlg::kYOffId, 224, 250, 270, 274},
    {CAdvanceDlg::kNoiseFrameId, 10, 284, 288, 366},
    {CAdvanceDlg::kEdgeLabelId, 18, 304, 148, 328},
    {CAdvanceDlg::kEdgeSliderId, 154, 304, 248, 328},
    {CAdvanceDlg::kEdgeValueId, 248, 304, 280, 328},
    {CAdvanceDlg::kColorLabelId, 18, 334, 148, 358},
    {CAdvanceDlg::kColorSliderId, 154, 334, 248, 358},
    {CAdvanceDlg::kColorValueId, 248, 334, 280, 358},
    {CAdvanceDlg::kAudioFrameId, 10, 282, 288, 370},
    {CAdvanceDlg::kAudioInputId, 18, 306, 246, 326},
    {CAdvanceDlg::kAudioOutputId, 18, 338, 246, 358},
    {CAdvanceDlg::kAlarmFrameId, 10, 374, 288, 522},
    {CAdvanceDlg::kAlarmInputId, 18, 394, 220, 414},
    {CAdvanceDlg::kAlarmInputModeId, 226, 394, 280, 414},
    {CAdvanceDlg::kAlarmOutputId, 18, 426, 220, 446},
    {CAdvanceDlg::kAlarmOutputModeId, 226, 426, 280, 446},
    {CAdvanceDlg::kDurationButtonId, 18, 458, 220, 478},
    {CAdvanceDlg::kDurationEditId, 226, 458, 280, 478},
    {CAdvanceDlg::kTestStartId, 18, 490, 176, 510},
    {CAdvanceDlg::kTestStopId, 182, 490, 280, 510},
    {CAdvanceDlg::kEtcFrameId, 10, 526, 288, 584},
    {CAdvanceDlg::kLanguageLabelId, 18, 554, 148, 578},
    {CAdvanceDlg::kLanguageComboId, 154, 554, 276, 575},
};

// These repeat the top and bottom of the audio frame's row in the layout table. Fill starts the
// next section from them, so a change to that row has to be made here too.
constexpr int kAudioFrameTop = 282;
constexpr int kAudioFrameBottom = 370;

// The language id of a language choice, and the choice of a language id.
uint16_t LanguageIdOf(int index) { return index == 1 ? 1042 : index == 2 ? 1049 : 1033; }
// The two mappings must stay inverse: Russian is 1049, which gives choice 2, which gives 1049
// again. An id outside the three counts as English, choice 0.
int LanguageChoiceOf(uint16_t id) { return id == 1042 ? 1 : id == 1049 ? 2 : 0; }

}  // namespace

CAdvanceDlg::CAdvanceDlg(QWidget* parent) : CSkinPageDlg(parent) {
    CreateModeless();
}

CAdvanceDlg::~CAdvanceDlg() = default;

// The values are matched to the fields of CameraInfo by position, so inserting or reordering a
// field there shifts the meaning of the values after it.
CameraInfo CAdvanceDlg::DefaultCamera() {
    return CameraInfo{1, 5, 96, 1, 16, 128, 120, 1, 1, 1, 1, 1, 180, 180, 1, 140, 104, 169, 0, 1, 0, 3, 1};
}

// Builds the page in dependent steps: controls first, then captions and positions looked up by id,
// then stacking and hiding. The page ends up disabled until SetAdvanceInfo brings a command
// object.
bool CAdvanceDlg::OnInitDialog() {
    auto frame = [this](int id) { return std::make_unique<GroupBox>(this, id); };
    auto label = [this](int id) { return std::make_unique<StaticText>(this, id); };
    auto button = [this](int id, int stringId) {
        QString text;
        LoadLangString(text, stringId);
        auto b = std::make_unique<CNRBitmapButton2>(this, id, text);
        b->iconList = &g_IlButtonIcons;
        b->iconBase = 8;
        b->textAlign = 1;
        return b;
    };
    // A string id of 0 creates the box with empty text; its caption then comes from the label
    // table.
    auto check = [this](int id, uint32_t style, int stringId) {
        QString text;
        if (stringId) LoadLangString(text, stringId);
        return std::make_unique<CNRCheckButton>(this, id, style, text);
    };
    advancedFrame_ = frame(kAdvancedFrameId);
    colorFrame_ = frame(kColorFrameId);
    noiseFrame_ = frame(kNoiseFrameId);
    audioFrame_ = frame(kAudioFrameId);
    alarmFrame_ = frame(kAlarmFrameId);
    etcFrame_ = frame(kEtcFrameId);
    doorLabel_ = label(kDoorLabelId);
    // All pairs share the same two captions, 2076 for the first button and 2070 for the second;
    // the ids come from the pair table.
    for (int i = 0; i < kPairCount; ++i) {
        pairLabels_[i] = label(Pairs()[i].labelId);
        on_[i] = check(Pairs()[i].onId, BS_AUTORADIOBUTTON, 2076);
        off_[i] = check(Pairs()[i].offId, BS_AUTORADIOBUTTON, 2070);
    }
    edgeLabel_ = label(kEdgeLabelId);
    edgeValue_ = label(kEdgeValueId);
    colorLabel_ = label(kColorLabelId);
    colorValue_ = label(kColorValueId);
    languageLabel_ = label(kLanguageLabelId);
    audioInput_ = check(kAudioInputId, BS_AUTOCHECKBOX, 0);
    audioOutput_ = check(kAudioOutputId, BS_AUTOCHECKBOX, 0);
    alarmInput_ = check(kAlarmInputId, BS_AUTOCHECKBOX, 0);
    alarmOutput_ = check(kAlarmOutputId, BS_AUTOCHECKBOX, 0);
    // Has to follow the creation of the labels, frames and check boxes above, since it sets their
    // texts by control id.
    LocalizeDialogItems(this, kLabelTexts, static_cast<int>(std::size(kLabelTexts)));

    language_ = std::make_unique<CNRComboBox>(this, kLanguageComboId);
    // The order must agree with LanguageChoiceOf and LanguageIdOf: 0 English, 1 Korean, 2 Russian.
    // The position itself is also what OnLanguage sends to the camera.
    for (const char* name : {"English", "Korean", "Russian"}) language_->AddString(QString::fromLatin1(name));
    language_->SetCurSel(LanguageChoiceOf(g_LanguageId));

    title_ = MakeTitle(2118, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    door_ = std::make_unique<CNRComboBox>(this, kDoorComboId);
    // The position in this list is the door mode itself, 0 to 2; it is stored and sent without
    // conversion, so the order must not change.
    for (int id : {2070, 2074, 2075}) door_->AddStringID(id);
    door_->SetCurSel(0);
    // A starting state for the time before the first fill, which sets each pair from the camera
    // record.
    for (int i = 0; i < kPairCount; ++i) {
        on_[i]->SetCheck(true);
        off_[i]->SetCheck(false);
    }
    edgeSlider_ = std::make_unique<CNRSliderCtrl>(this, kEdgeSliderId);
    colorSlider_ = std::make_unique<CNRSliderCtrl>(this, kColorSliderId);
    for (CNRSliderCtrl* s : {edgeSlider_.get(), colorSlider_.get()}) {
        s->SetRange(0, 255);
        s->SetPos(0);
    }
    edgeValue_->setText(QStringLiteral("0"));
    colorValue_->setText(QStringLiteral("0"));

    default_ = button(kDefaultId, 2012);
    durationButton_ = button(kDurationButtonId, 2321);
    testStart_ = button(kTestStartId, 2322);
    testStop_ = button(kTestStopId, 2323);
    durationEdit_ = std::make_unique<CNREdit>(this, kDurationEditId);
    durationEdit_->setText(QStringLiteral("5"));
    inputMode_ = std::make_unique<CNRComboBox>(this, kAlarmInputModeId);
    outputMode_ = std::make_unique<CNRComboBox>(this, kAlarmOutputModeId);
    // Both lists hold the same two entries, and the position, 0 or 1, is the mode value that is
    // stored and sent.
    for (CNRComboBox* c : {inputMode_.get(), outputMode_.get()}) {
        c->AddStringID(2319);
        c->AddStringID(2320);
        c->SetCurSel(0);
    }

    // Runs after the last control of the table has been created. The title and the Default button
    // are not in the table, because their place depends on the page width; OnSize sets them.
    ApplyLayoutTable(this, kLayout, static_cast<int>(std::size(kLayout)));
    DisableChildThemes(this);
    SetSkinFonts();
    // Frames and controls are children of the same page, so the frames go to the bottom of the
    // stack, where they cannot cover the controls inside them.
    for (QWidget* f : {static_cast<QWidget*>(advancedFrame_.get()), static_cast<QWidget*>(colorFrame_.get()),
                       static_cast<QWidget*>(noiseFrame_.get()), static_cast<QWidget*>(audioFrame_.get()),
                       static_cast<QWidget*>(alarmFrame_.get()), static_cast<QWidget*>(etcFrame_.get())})
        f->lower();
    // Audio and alarm wait for a camera that reports them; the noise filter is never shown.
    for (QWidget* w : {static_cast<QWidget*>(audioFrame_.get()), static_cast<QWidget*>(audioInput_.get()),
                       static_cast<QWidget*>(audioOutput_.get()), static_cast<QWidget*>(alarmFrame_.get()),
                       static_cast<QWidget*>(alarmInput_.get()), static_cast<QWidget*>(alarmOutput_.get()),
                       static_cast<QWidget*>(inputMode_.get()), static_cast<QWidget*>(outputMode_.get()),
                       static_cast<QWidget*>(durationButton_.get()), static_cast<QWidget*>(durationEdit_.get()),
                       static_cast<QWidget*>(testStart_.get()), static_cast<QWidget*>(testStop_.get()),
                       static_cast<QWidget*>(noiseFrame_.get()), static_cast<QWidget*>(edgeLabel_.get()),
                       static_cast<QWidget*>(edgeSlider_.get()), static_cast<QWidget*>(edgeValue_.get()),
                       static_cast<QWidget*>(colorLabel_.get()), static_cast<QWidget*>(colorSlider_.get()),
                       static_cast<QWidget*>(colorValue_.get())})
        w->hide();
    // Fill and OnSize hold back while this is 0, so it is set after the last control exists; set
    // earlier, either could use a null pointer.
    initialised_ = 1;
    setEnabled(false);  // nothing can be changed before the camera's values are shown
    // Sizes that arrived earlier did not place the title and the Default button, so the current
    // size is applied once here.
    OnSize(width(), height());
    return true;
}

QWidget* CAdvanceDlg::Item(int id) const { return GetDlgItem(this, id); }
// This lookup and the two below give null when the control with that id is of another type, so a
// caller must pass an id of the right kind or test the result.
CNRCheckButton* CAdvanceDlg::Check(int id) const { return dynamic_cast<CNRCheckButton*>(Item(id)); }
CNRComboBox* CAdvanceDlg::Combo(int id) const { return dynamic_cast<CNRComboBox*>(Item(id)); }
CNRSliderCtrl* CAdvanceDlg::Slider(int id) const { return dynamic_cast<CNRSliderCtrl*>(Item(id)); }

// Copies the records but keeps the command object as a plain pointer, which must stay valid while
// the page uses it. With a null command the values are still shown, and the enabled state stays as
// it was.
void CAdvanceDlg::SetAdvanceInfo(const CameraInfo& camera, const AudioInfo& audio, const AlarmIoInfo& alarmIo,
                                 CCgiCommand* command) {
    camera_ = camera;
    audio_ = audio;
    alarmIo_ = alarmIo;
    command_ = command;
    if (command) setEnabled(true);
    Fill();
}

// Exactly one button of the pair ends up checked: 1 checks the first, and any other value, such as
// 0 or 2, checks the second.
void CAdvanceDlg::SetPair(int pair, int value) {
    on_[pair]->SetCheck(value == 1);
    off_[pair]->SetCheck(value != 1);
}

void CAdvanceDlg::Fill() {
    if (!initialised_) return;
    door_->SetCurSel(camera_.doorMode >= 0 && camera_.doorMode < door_->GetCount() ? camera_.doorMode : -1);
    const bool hlc = camera_.exposureMode == 0;
    for (QWidget* w : {static_cast<QWidget*>(pairLabels_[0].get()), static_cast<QWidget*>(on_[0].get()),
                       static_cast<QWidget*>(off_[0].get())})
        w->setEnabled(hlc);
    for (int i = 0; i < kPairCount; ++i) SetPair(i, camera_.*(Pairs()[i].field));
    edgeSlider_->SetPos(camera_.edgeSupress);
    colorSlider_->SetPos(camera_.colorSupress);
    edgeValue_->setText(QString::number(camera_.edgeSupress));
    colorValue_->setText(QString::number(camera_.colorSupress));

    const bool audio = audio_.support != 0;
    sectionTop_ = audio ? kAudioFrameBottom + 4 : kAudioFrameTop;
    for (QWidget* w : {static_cast<QWidget*>(audioFrame_.get()), static_cast<QWidget*>(audioInput_.get()),
                       static_cast<QWidget*>(audioOutput_.get())})
        w->setVisible(audio);
    if (audio) {
        audioInput_->SetCheck(audio_.inputEnable != 0);
        audioOutput_->SetCheck(audio_.outputEnable != 0);
    }

    const bool alarm = alarmIo_.support != 0;
    QWidget* const section[] = {alarmFrame_.get(),     alarmInput_.get(),   inputMode_.get(),
                                alarmOutput_.get(),    outputMode_.get(),   durationButton_.get(),
                                durationEdit_.get(),   testStart_.get(),    testStop_.get()};
    if (alarm) {
        LayOutAlarm();
        alarmInput_->SetCheck(alarmIo_.inputEnable != 0);
        alarmOutput_->SetCheck(alarmIo_.outputEnable != 0);
        inputMode_->SetCurSel(alarmIo_.inputMode >= 0 && alarmIo_.inputMode < 2 ? alarmIo_.inputMode : -1);
        outputMode_->SetCurSel(alarmIo_.outputMode >= 0 && alarmIo_.outputMode < 2 ? alarmIo_.outputMode : -1);
        durationEdit_->setText(QString::number(alarmIo_.outputDuration));
    }
    for (QWidget* w : section) {
        w->setEnabled(alarm);
        w->setVisible(alarm);
    }
    LayOutEtc();
    // The interface language may have changed since the page was made (a login takes the camera's).
    language_->SetCurSel(LanguageChoiceOf(g_LanguageId));
    for (QWidget* w : {static_cast<QWidget*>(etcFrame_.get()), static_cast<QWidget*>(languageLabel_.get()),
                       static_cast<QWidget*>(language_.get())})
        w->show();
}

// Places the alarm controls relative to the running top and then moves it past them: 148 for the
// frame plus a gap of 4. From 374 the next section starts at 526, from 282 at 434. Call it once
// per fill, after the top has been set.
void CAdvanceDlg::LayOutAlarm() {
    const int y = sectionTop_;
    alarmFrame_->setGeometry(10, y, 278, 148);
    alarmInput_->setGeometry(18, y + 20, 202, 20);
    inputMode_->setGeometry(226, y + 20, 54, 20);
    alarmOutput_->setGeometry(18, y + 50, 202, 20);
    outputMode_->setGeometry(226, y + 50, 54, 20);
    durationButton_->setGeometry(18, y + 80, 202, 20);
    durationEdit_->setGeometry(226, y + 80, 54, 20);
    testStart_->setGeometry(18, y + 110, 158, 20);
    testStop_->setGeometry(182, y + 110, 98, 20);
    sectionTop_ = y + 152;
}

// Last in the stack: it reads the running top and does not advance it, so it must come after the
// alarm section has been placed.
void CAdvanceDlg::LayOutEtc() {
    const int y = sectionTop_;
    etcFrame_->setGeometry(10, y, 278, 58);
    languageLabel_->setGeometry(18, y + 20, 130, 20);
    language_->setGeometry(154, y + 20, 122, 20);
}

// Stores the new value, clears the opposite button and sends the change. The setter is reached
// through the table, so the first pair's On button ends in SetCameraBlc(1) and its Off button in
// SetCameraBlc(0).
void CAdvanceDlg::OnPair(int pair, bool on) {
    const Pair& p = Pairs()[pair];
    camera_.*(p.field) = on ? 1 : 0;
    (on ? off_ : on_)[pair]->SetCheck(false);
    if (command_) (command_->*(p.setter))(on ? 1 : 0);
}

// Puts the built-in values into the records and the controls, and sends them if there is a command
// object. When all three records already match, it returns without sending anything.
void CAdvanceDlg::OnDefault() {
    const CameraInfo defaults = DefaultCamera();
    // Compares the whole record, including fields this page has no control for, so a difference in
    // one of those is enough to start the reset.
    const bool cameraSame = std::memcmp(&camera_, &defaults, sizeof defaults) == 0;
    const bool audioSame = audio_.enable == 0 && audio_.inputGain == 0 && audio_.outputGain == 0 &&
                           audio_.micVol == 0 && audio_.port == 0 && audio_.inputEnable == 1 &&
                           audio_.outputEnable == 1;
    const bool alarmSame = alarmIo_.inputEnable == 1 && alarmIo_.outputEnable == 1 && alarmIo_.inputMode == 1 &&
                           alarmIo_.outputMode == 1 && alarmIo_.outputDuration == 5;
    if (cameraSame && audioSame && alarmSame) return;
    camera_ = defaults;
    audio_.Reset();
    alarmIo_.inputEnable = alarmIo_.outputEnable = alarmIo_.inputMode = alarmIo_.outputMode = 1;
    alarmIo_.outputDuration = 5;
    // The camera values go out as one command and the two audio switches as another, while each
    // alarm value has its own. The numbers must equal those stored above, or the page would show
    // something other than what was sent.
    if (command_) {
        command_->SetCameraFunction(camera_);
        command_->SetAudioInOutEnable(1, 1);
        command_->SetAlarmInputEnable(1);
        command_->SetAlarmOutputEnable(1);
        command_->SetAlarmInputMode(1);
        command_->SetAlarmOutputMode(1);
        command_->SetAlarmOutputDuration(5);
    }
    Fill();
}

void CAdvanceDlg::OnLanguage() {
    const int n = language_->GetCurSel();
    if (n < 0) return;
    const uint16_t id = LanguageIdOf(n);
    SetCurrentLanguage(id);
    Settings::WriteInt(QStringLiteral("Options"), QStringLiteral("Language Identify"), id);
    if (command_) command_->SetInfoLanguage(n);
    MessageBoxById(2331, MB_ICONWARNING, this);
}

// Values below 1 are raised to 1, so an entry of 0 is sent as 1. The result is written back to the
// field, which then shows the number that is really used.
void CAdvanceDlg::OnDuration() {
    const int value = std::max(1, LeadingDecimal(durationEdit_->text()));
    durationEdit_->setText(QString::number(value));
    if (!command_) return;
    alarmIo_.outputDuration = value;  // what the camera now holds, for "Default" to compare with
    command_->SetAlarmOutputDuration(value);
}

// Serves both sliders. The number beside the slider follows every movement, while the record and
// the camera are updated once, at the end of the movement, so that a drag does not send a command
// for each step.
void CAdvanceDlg::OnSlider(Message& msg) {
    // For this message lParam carries the handle of the slider that moved; a scroll message from
    // any other control is ignored.
    WindowBase* from = FromHandle(static_cast<HWND>(msg.lParam));
    const bool edge = from == edgeSlider_.get();
    if (!edge && from != colorSlider_.get()) return;
    CNRSliderCtrl* s = edge ? edgeSlider_.get() : colorSlider_.get();
    (edge ? edgeValue_ : colorValue_)->setText(QString::number(s->GetPos()));
    if (LOWORD(msg.wParam) != TB_ENDTRACK) return;
    (edge ? camera_.edgeSupress : camera_.colorSupress) = s->GetPos();
    if (command_) {
        if (edge)
            command_->SetCameraEdgeSupress(static_cast<int16_t>(s->GetPos()));
        else
            command_->SetCameraColorSupress(static_cast<int16_t>(s->GetPos()));
    }
}

// Slider messages and commands end here with 0, even for ids that are not handled; everything else
// goes to the base class.
intptr_t CAdvanceDlg::OnMessage(Message& msg) {
    if (msg.message == WM_HSCROLL) {
        OnSlider(msg);
        return 0;
    }
    if (msg.message != WM_COMMAND) return CSkinPageDlg::OnMessage(msg);
    const int id = LOWORD(msg.wParam);
    const int code = HIWORD(msg.wParam);
    // The pair buttons are found through the table before the switch, so a new row needs no case
    // of its own. A click on the second pair's Off button, for example, becomes OnPair(1, false).
    for (int i = 0; i < kPairCount; ++i) {
        if (id == Pairs()[i].onId || id == Pairs()[i].offId) {
            if (code == BN_CLICKED) OnPair(i, id == Pairs()[i].onId);
            return 0;
        }
    }
    const bool selChange = code == CBN_SELCHANGE;
    switch (id) {
        case kDoorComboId:
            // Without a command object the stored mode stays as it was.
            if (selChange && command_) {
                const int sel = door_->GetCurSel();
                camera_.doorMode = sel;
                command_->SetCameraDoorMode(static_cast<int16_t>(sel));
            }
            break;
        case kAudioInputId:
        case kAudioOutputId:
            // One command carries both switches, so both boxes are read whichever of them was
            // clicked; sending one alone would leave the other value undefined.
            audio_.inputEnable = audioInput_->checkState ? 1 : 0;
            audio_.outputEnable = audioOutput_->checkState ? 1 : 0;
            if (command_) command_->SetAudioInOutEnable(audio_.inputEnable, audio_.outputEnable);
            break;
        case kAlarmInputId:
            alarmIo_.inputEnable = alarmInput_->checkState ? 1 : 0;
            if (command_) command_->SetAlarmInputEnable(alarmIo_.inputEnable);
            break;
        case kAlarmOutputId:
            alarmIo_.outputEnable = alarmOutput_->checkState ? 1 : 0;
            if (command_) command_->SetAlarmOutputEnable(alarmIo_.outputEnable);
            break;
        case kAlarmInputModeId:
        case kAlarmOutputModeId: {
            if (!selChange) break;
            const bool input = id == kAlarmInputModeId;
            const int sel = (input ? inputMode_ : outputMode_)->GetCurSel();
            // With no entry selected the position is negative, which is no mode, so neither the
            // record nor the camera is changed.
            if (sel < 0) break;
            (input ? alarmIo_.inputMode : alarmIo_.outputMode) = sel;
            if (command_) {
                if (input)
                    command_->SetAlarmInputMode(sel);
                else
                    command_->SetAlarmOutputMode(sel);
            }
            break;
        }
        // The duration is read when its button is pressed; typing in the field alone sends
        // nothing.
        case kDurationButtonId: OnDuration(); break;
        case kTestStartId:
            if (command_) command_->StartAlarmTest();
            break;
        case kTestStopId:
            if (command_) command_->StopAlarmTest();
            break;
        case kDefaultId: OnDefault(); break;
        case kLanguageComboId:
            if (selChange) OnLanguage();
            break;
        default: break;
    }
    return 0;
}

// Keeps the button 10 from the right edge and gives the title the rest. At a width of 298 the
// title runs from 10 to 148 and the button from 158 to 288, in line with the frames' right edge.
void CAdvanceDlg::OnSize(int cx, int cy) {
    CSkinPageDlg::OnSize(cx, cy);
    if (!initialised_ || cx <= 0) return;
    title_->setGeometry(10, 15, cx - 160, 21);
    default_->setGeometry(cx - 140, 15, 130, 21);
}
