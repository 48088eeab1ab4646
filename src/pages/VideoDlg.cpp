/*
 * Shows the camera's video settings and turns the user's changes into requests. video_ is the
 * working record: SetVideoInfo loads it, ShowVideoInfo copies it to the controls, and the change
 * handlers write the new value into it before calling the matching CCgiCommand function. The MJPEG
 * group and the second H.264 group share one area of the page, and ApplyGroupVisibility chooses
 * between them by secondStreamType. The capability globals decide which frame rates and stream
 * types are on offer, so lists are refilled before their selections are set.
 */
#include "pages/VideoDlg.h"

#include <cstring>

#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiCommand.h"
#include "common/WindowMessages.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRComboBox.h"
#include "ui/NRSliderCtrl.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {
using D = CVideoDlg;

// The kJpeg and kSub boxes have the same rectangle, as only one of the two groups is shown at a
// time. MJPEG has no GOP setting, so its group leaves the strip from 380 to 404 free, and the
// second stream's GOP row can stay visible there.
const LayoutRow kLayout[] = {
    {D::kMainBoxId, 10, 48, 288, 256},
    {D::kMainResLabelId, 18, 72, 130, 96},         {D::kMainResId, 144, 72, 278, 93},
    {D::kMainQualityLabelId, 18, 102, 130, 126},   {D::kMainQualityId, 144, 102, 256, 126},
    {D::kMainQualityValueId, 258, 102, 278, 126},  {D::kMainGopLabelId, 18, 132, 130, 156},
    {D::kMainGopId, 144, 132, 256, 156},           {D::kMainGopValueId, 258, 132, 278, 156},
    {D::kMainFpsLabelId, 18, 162, 130, 186},       {D::kMainFpsId, 144, 162, 278, 183},
    {D::kMainRateBoxId, 18, 192, 280, 246},        {D::kMainModeId, 24, 212, 140, 233},
    {D::kMainLevelId, 144, 212, 232, 236},         {D::kMainLevelValueId, 234, 212, 268, 236},
    {D::kTypeLabelId, 16, 268, 204, 284},          {D::kTypeId, 208, 266, 282, 287},
    {D::kJpegBoxId, 10, 292, 288, 520},            {D::kSubBoxId, 10, 292, 288, 520},
    {D::kJpegResLabelId, 18, 318, 130, 342},       {D::kJpegResId, 144, 318, 278, 339},
    {D::kSubResLabelId, 18, 318, 130, 342},        {D::kSubResId, 144, 318, 278, 339},
    {D::kJpegQualityLabelId, 18, 348, 130, 372},   {D::kJpegQualityId, 144, 348, 232, 372},
    {D::kJpegQualityValueId, 240, 348, 268, 372},  {D::kSubQualityLabelId, 18, 348, 130, 372},
    {D::kSubQualityId, 144, 348, 232, 372},        {D::kSubQualityValueId, 240, 348, 268, 372},
    {D::kSubGopLabelId, 18, 380, 130, 404},        {D::kSubGopId, 144, 380, 232, 404},
    {D::kSubGopValueId, 240, 380, 268, 404},
    {D::kJpegFpsLabelId, 18, 416, 130, 440},       {D::kJpegFpsId, 144, 416, 278, 437},
    {D::kSubFpsLabelId, 18, 416, 130, 440},        {D::kSubFpsId, 144, 416, 278, 437},
    {D::kJpegRateBoxId, 18, 448, 280, 502},        {D::kJpegModeId, 24, 468, 140, 489},
    {D::kJpegLevelId, 144, 468, 228, 492},         {D::kJpegLevelValueId, 232, 468, 268, 492},
    {D::kSubRateBoxId, 18, 448, 280, 502},         {D::kSubModeId, 24, 468, 140, 489},
    {D::kSubLevelId, 144, 468, 228, 492},          {D::kSubLevelValueId, 232, 468, 268, 492},
    {D::kRtpBoxId, 10, 526, 288, 614},
    {D::kRtpFirstLabelId, 18, 548, 130, 572},      {D::kRtpFirstId, 144, 548, 278, 569},
    {D::kRtpSecondLabelId, 18, 580, 130, 604},     {D::kRtpSecondId, 144, 580, 278, 601},
};

// An entry's position is the number kept in video_ and passed to CCgiCommand, so reordering or
// inserting entries changes the meaning of stored settings. The lists do not share numbers: 1 is
// "1280x720" here but "320x240" in kSubResolutions.
const char* const kResolutions[] = {"1920x1080", "1280x720", "800x600", "640x480", "320x240"};
const char* const kSubResolutions[] = {"640x480", "320x240"};
// The same index means another rate on another camera: 1 is "12 fps" in this list and "15 fps" in
// kFps30. The MJPEG lists number their entries separately again, so "5 fps" is 0 in kJpegFps25 and
// 2 in kJpegFps30.
const char* const kFps25[] = {"25 fps", "12 fps", "5 fps"};
const char* const kFps30[] = {"30 fps", "15 fps", "10 fps", "6 fps", "5 fps", "3 fps", "2 fps", "1 fps"};
const char* const kJpegFps25[] = {"5 fps"};
const char* const kJpegFps30[] = {"10 fps", "6 fps", "5 fps", "3 fps", "2 fps", "1 fps"};
const char* const kH264Levels[] = {"512K", "1M", "2M", "3M", "4M", "5M", "6M", "7M", "8M", "9M", "10M"};
const char* const kJpegLevels[] = {"1M", "2M", "3M", "4M", "5M", "6M", "7M", "8M", "9M", "10M",
                                   "12M", "14M", "16M", "18M", "20M"};
constexpr int kVbr = 1;
constexpr int kSubVbrLevel = 3;  // the level the second H.264 stream takes with "vbr"

// Clears the list first, so filling it again does not double the entries. Callers set the
// selection afterwards.
template <size_t N>
void FillList(CNRComboBox* list, const char* const (&entries)[N]) {
    list->ResetContent();
    for (const char* e : entries) list->AddString(QString::fromLatin1(e));
}

template <size_t N>
QString LevelText(const char* const (&table)[N], int level) {
    // A level outside the table gives an empty text instead of reading past its end.
    return level >= 0 && level < static_cast<int>(N) ? QString::fromLatin1(table[level]) : QString();
}

QString H264Level(int level) { return LevelText(kH264Levels, level); }
QString JpegLevel(int level) { return LevelText(kJpegLevels, level); }

// The second-stream type that means "disabled", and "H.264", for the camera's capability.
int DisableType() { return g_SubStreamMode ? 2 : 1; }
// The flag has to be tested with the number: without g_SubStreamMode the type list has no H264
// entry and type 0 means MJPEG.
bool H264Type(int type) { return g_SubStreamMode && type == 0; }

// The rows of the second H.264 group, all but the level slider.
const std::initializer_list<int> kSubRows = {
    D::kSubBoxId, D::kSubResLabelId, D::kSubResId, D::kSubQualityLabelId, D::kSubQualityId, D::kSubQualityValueId,
    D::kSubFpsLabelId, D::kSubFpsId, D::kSubRateBoxId, D::kSubModeId, D::kSubLevelValueId};
const std::initializer_list<int> kSubGopRow = {D::kSubGopLabelId, D::kSubGopId, D::kSubGopValueId};
// The level slider can be part of this list because the MJPEG group is only shown or hidden, never
// enabled or disabled as a whole, so the state set by the bitrate mode survives.
const std::initializer_list<int> kJpegRows = {
    D::kJpegBoxId, D::kJpegResLabelId, D::kJpegResId, D::kJpegQualityLabelId, D::kJpegQualityId,
    D::kJpegQualityValueId, D::kJpegFpsLabelId, D::kJpegFpsId, D::kJpegRateBoxId, D::kJpegModeId, D::kJpegLevelId,
    D::kJpegLevelValueId};
}  // namespace

// Called from this constructor, not from a base one, so virtual calls made during creation reach
// the overrides of this class. Overrides in a class derived from this one would not be reached
// yet.
CVideoDlg::CVideoDlg(QWidget* parent) : CCameraPageBase(parent) { CreateModeless(); }

// Gives null when the id is missing or belongs to another kind of control. Callers such as
// InitControls use the result unchecked, so AddList must have run for the id before.
CNRComboBox* CVideoDlg::List(int id) const { return dynamic_cast<CNRComboBox*>(GetDlgItem(this, id)); }
CNRSliderCtrl* CVideoDlg::Slider(int id) const {
    return dynamic_cast<CNRSliderCtrl*>(GetDlgItem(this, id));
}
QString CVideoDlg::ValueText(int sliderId) const {
    const StaticText* label = SliderLabel(Slider(sliderId));
    return label ? label->text() : QString();
}

bool CVideoDlg::OnInitDialog() {
    CreateTitleAndDefault(2091, kDefaultId);
    AddGroup(kMainBoxId, 2092);
    AddGroup(kJpegBoxId, 2100);
    AddGroup(kSubBoxId, 2100);
    AddGroup(kRtpBoxId, 2101);
    AddGroup(kMainRateBoxId, 2097);
    AddGroup(kJpegRateBoxId, 2097);
    AddGroup(kSubRateBoxId, 2097);
    for (int id : {kMainResLabelId, kJpegResLabelId, kSubResLabelId}) AddLabel(id, 2093);
    for (int id : {kMainQualityLabelId, kJpegQualityLabelId, kSubQualityLabelId}) AddLabel(id, 2094);
    for (int id : {kMainGopLabelId, kSubGopLabelId}) AddLabel(id, 2095);
    for (int id : {kMainFpsLabelId, kJpegFpsLabelId, kSubFpsLabelId}) AddLabel(id, 2096);
    AddLabel(kTypeLabelId, 2312);
    AddLabel(kRtpFirstLabelId, 2102);
    AddLabel(kRtpSecondLabelId, 2103);
    for (int id : {kMainResId, kJpegResId, kSubResId, kMainFpsId, kJpegFpsId, kSubFpsId, kMainModeId, kJpegModeId,
                   kSubModeId, kTypeId, kRtpFirstId, kRtpSecondId})
        AddList(id);
    AddSlider(kMainQualityId, kMainQualityValueId, 2, 35, DecimalText);
    AddSlider(kSubQualityId, kSubQualityValueId, 2, 35, DecimalText);
    AddSlider(kJpegQualityId, kJpegQualityValueId, 1, 35, DecimalText);
    AddSlider(kMainGopId, kMainGopValueId, 5, 60, DecimalText);
    AddSlider(kSubGopId, kSubGopValueId, 5, 60, DecimalText);
    // The slider ranges have to match the level tables: 0 to 10 for the 11 entries of kH264Levels
    // and 0 to 14 for the 15 of kJpegLevels. Level 3 reads "3M" in the first table and "4M" in the
    // second.
    AddSlider(kMainLevelId, kMainLevelValueId, 0, 10, H264Level);
    AddSlider(kSubLevelId, kSubLevelValueId, 0, 10, H264Level);
    AddSlider(kJpegLevelId, kJpegLevelValueId, 0, 14, JpegLevel);
    // Looks up the lists by id and uses them without a check, so it has to come after all the
    // AddList calls.
    InitControls();
    DumpChildLayout(this);
    ApplyLayoutTable(this, kLayout, static_cast<int>(std::size(kLayout)));
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setFont(g_SkinFont);
    FinishInit();
    return true;
}

void CVideoDlg::InitControls() {
    for (int id : {kMainResId, kJpegResId}) {
        FillList(List(id), kResolutions);
        List(id)->SetCurSel(0);
    }
    FillList(List(kSubResId), kSubResolutions);
    List(kSubResId)->SetCurSel(0);
    for (int id : {kMainModeId, kJpegModeId, kSubModeId}) {
        List(id)->ResetContent();
        // The order of the two entries fixes the mode numbers: "cbr" is 0 and "vbr" is 1, the
        // value of kVbr.
        List(id)->AddString(QStringLiteral("cbr"));
        List(id)->AddString(QStringLiteral("vbr"));
        List(id)->SetCurSel(kVbr);
    }
    for (int id : {kRtpFirstId, kRtpSecondId}) {
        List(id)->ResetContent();
        List(id)->AddString(QStringLiteral("UDP"));
        List(id)->AddString(QStringLiteral("TCP"));
        List(id)->SetCurSel(0);
    }
    FillTypeList(0);
    FillTypeList(video_.secondStreamType);
    ApplyGroupVisibility();
    FillFpsLists();
}

// Any maximum rate other than 25 gets the 30 fps lists. Each call puts the selections back to the
// first entry, so the stored rates must be selected after it, as ShowVideoInfo does. The second
// H.264 list is filled only for cameras that have that stream.
void CVideoDlg::FillFpsLists() {
    const bool rate25 = g_MaxFrameRate == 25;
    if (rate25) {
        FillList(List(kMainFpsId), kFps25);
        FillList(List(kJpegFpsId), kJpegFps25);
    } else {
        FillList(List(kMainFpsId), kFps30);
        FillList(List(kJpegFpsId), kJpegFps30);
    }
    List(kMainFpsId)->SetCurSel(0);
    List(kJpegFpsId)->SetCurSel(0);
    if (g_SubStreamMode) {
        if (rate25)
            FillList(List(kSubFpsId), kFps25);
        else
            FillList(List(kSubFpsId), kFps30);
        List(kSubFpsId)->SetCurSel(0);
    }
}

// The capability shifts the numbering: with g_SubStreamMode the types are 0 H264, 1 MJPEG and 2
// Disable, without it 0 MJPEG and 1 Disable. DisableType and H264Type rely on this order.
void CVideoDlg::FillTypeList(int selection) {
    CNRComboBox* list = List(kTypeId);
    list->ResetContent();
    if (g_SubStreamMode) list->AddString(QStringLiteral("H264"));
    list->AddString(QStringLiteral("MJPEG"));
    list->AddString(QStringLiteral("Disable"));
    list->SetCurSel(selection);
}

// Returns 0 and changes nothing in the page's own record when TakeFill turns the fill down,
// otherwise 1.
int CVideoDlg::SetVideoInfo(VideoInfo video, CCgiCommand* command) {
    if (!TakeFill(command)) return 0;
    command_ = command;
    // Marks a record that is byte for byte the one received last time. LockMainResolution then
    // holds back its correction, which would otherwise go out on every fill from a camera that
    // keeps reporting another main resolution.
    repeatFill_ = filled_ && std::memcmp(&video, &lastFill_, sizeof video) == 0;
    filled_ = true;
    // Kept as received. LockMainResolution may change video_.mainResolution below, and a
    // comparison with the changed record would make an identical fill look new.
    lastFill_ = video;
    video_ = video;
    ShowVideoInfo();
    // Reset at once, so that a later refresh caused by the user can send the correction again.
    repeatFill_ = false;
    return 1;
}

// Fills one stream's controls from its settings. A gopId of 0 means the stream has no GOP slider,
// as with MJPEG. The level slider can be moved only in "cbr" mode, but it shows the stored level
// in both modes.
void CVideoDlg::ShowStream(int resId, int res, int qualityId, int quality, int gopId, int gop, int fpsId, int fps,
                           int modeId, int mode, int levelId, int level) {
    List(resId)->SetCurSel(res);
    ShowSlider(Slider(qualityId), quality);
    if (gopId) ShowSlider(Slider(gopId), gop);
    List(fpsId)->SetCurSel(fps);
    List(modeId)->SetCurSel(mode);
    Slider(levelId)->setEnabled(mode != kVbr);
    ShowSlider(Slider(levelId), level);
}

void CVideoDlg::ShowVideoInfo() {
    const VideoInfo& v = video_;
    // Has to run before the ShowStream calls, since it resets the frame rate selections that they
    // then set.
    FillFpsLists();
    ShowStream(kMainResId, v.mainResolution, kMainQualityId, v.mainQuality, kMainGopId, v.mainGop, kMainFpsId,
               v.mainFps, kMainModeId, v.mainBitrateMode, kMainLevelId, v.mainBps);
    if (g_SubStreamMode)
        ShowStream(kSubResId, v.secondResolution, kSubQualityId, v.secondQuality, kSubGopId, v.secondGop, kSubFpsId,
                   v.secondFps, kSubModeId, v.secondBitrateMode, kSubLevelId, v.secondBps);
    ShowStream(kJpegResId, v.jpegResolution, kJpegQualityId, v.jpegQuality, 0, 0, kJpegFpsId, v.jpegFps,
               kJpegModeId, v.jpegBitrateMode, kJpegLevelId, v.jpegBps);
    List(kTypeId)->SetCurSel(v.secondStreamType);
    FillTypeList(v.secondStreamType);
    // Has to follow ShowStream, which enables the second stream's level slider by bitrate mode
    // alone. In the other order a disabled stream in "cbr" mode would end up with a usable level
    // slider.
    ApplyGroupVisibility();
    LockMainResolution();
    List(kRtpFirstId)->SetCurSel(v.transport1);
    List(kRtpSecondId)->SetCurSel(v.transport2);
}

void CVideoDlg::EnableIds(std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        if (QWidget* w = GetDlgItem(this, id)) w->setEnabled(on);
}

void CVideoDlg::ShowIds(std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        if (QWidget* w = GetDlgItem(this, id)) w->setVisible(on);
}

// Three states come out of the type: H.264 shows the second-stream rows enabled, disabled shows
// the same rows greyed, and MJPEG shows its own rows instead. With g_SubStreamMode, type 1 is
// MJPEG and 2 is disabled; without it, type 1 is already the disabled state.
void CVideoDlg::ApplyGroupVisibility() {
    const int type = video_.secondStreamType;
    const bool h264 = H264Type(type), disabled = type == DisableType();
    ShowIds(kSubRows, h264 || disabled);
    // The GOP row stays visible in every state: only its enabled state follows the type.
    ShowIds({kSubLevelId}, h264 || disabled);
    ShowIds(kJpegRows, !h264 && !disabled);
    if (h264) {
        EnableIds(kSubRows, true);  // the level slider keeps what the bitrate mode gave it
    } else if (disabled) {
        EnableIds(kSubRows, false);
        EnableIds({kSubLevelId}, false);
    }
    EnableIds(kSubGopRow, h264);
}

void CVideoDlg::LockMainResolution() {
    CNRComboBox* list = List(kMainResId);
    if (g_SubStreamMode) {
        // A camera with an H.264 second stream keeps its main stream at 1920x1080.
        if (list->GetCurSel() != 0) {
            list->SetCurSel(0);
            video_.mainResolution = 0;
            // On a repeated fill the list and video_ are still corrected, only the request is left
            // out. The request carries all three resolutions, so the other two are passed on as
            // they stand.
            if (command_ && !repeatFill_)
                command_->SetVideoStreamType(video_.mainResolution, video_.jpegResolution, video_.secondResolution);
        }
        EnableIds({kMainResLabelId, kMainResId}, false);
    } else {
        EnableIds({kMainResLabelId, kMainResId}, true);
    }
}

void CVideoDlg::PostTypeChanged(int type) {
    // Posted rather than delivered directly, so the parent reacts after the current handler has
    // finished with the controls and video_.
    if (WindowBase* parent = ParentWindow(this)) PostMessage(parent->Handle(), WM_SECOND_STREAM_CHANGED, type, 0);
}

void CVideoDlg::OnSecondStreamTypeChanged() {
    const int old = video_.secondStreamType;
    const int type = List(kTypeId)->GetCurSel();
    if (type < 0) return;
    // Stored before the calls below, because ApplyGroupVisibility reads the type from video_ and
    // not from the list.
    video_.secondStreamType = type;
    FillTypeList(type);
    ApplyGroupVisibility();
    LockMainResolution();
    if (command_) command_->SetVideoSecondStreamType(type);
    // The request above goes out on every selection, but the parent hears only of a real change.
    if (type != old) PostTypeChanged(type);
    // A full refresh is needed when the type leaves "Disable": ApplyGroupVisibility does not
    // enable the level slider for H.264, and ShowStream gives it back the state its bitrate mode
    // calls for.
    ShowVideoInfo();
}

void CVideoDlg::OnDefault() {
    if (!command_) return;
    VideoInfo current = video_, plain = VideoDefaultRecord(0);
    // dzSupport is made equal first, so a difference in that field alone does not count as a
    // changed setting.
    current.dzSupport = plain.dzSupport;
    if (std::memcmp(&current, &plain, sizeof current) == 0) return;
    // Tests the type in use until now, so it has to come before video_ is overwritten.
    if (video_.secondStreamType != 0) PostTypeChanged(0);
    video_ = VideoDefaultRecord(g_VideoDefaultsVariant);
    command_->SetVideoInfo(video_);
    ShowVideoInfo();
}

void CVideoDlg::OnSliderEnd(CNRSliderCtrl* slider, int v) {
    if (!command_) return;
    switch (GetDlgCtrlID(slider)) {
        case kMainQualityId: video_.mainQuality = v, command_->SetVideoH264Quality(v, 0); break;
        case kSubQualityId: video_.secondQuality = v, command_->SetVideoH264Quality(v, 1); break;
        case kMainGopId: video_.mainGop = v, command_->SetVideoH264Gop(v, 0); break;
        case kSubGopId: video_.secondGop = v, command_->SetVideoH264Gop(v, 1); break;
        case kMainLevelId: video_.mainBps = v, command_->SetVideoH264Bps(v, 0); break;
        case kSubLevelId: video_.secondBps = v, command_->SetVideoH264Bps(v, 1); break;
        case kJpegQualityId: video_.jpegQuality = v, command_->SetVideoJpegQuality(v); break;
        case kJpegLevelId: video_.jpegBps = v, command_->SetVideoJpegBps(v); break;
        default: break;
    }
}

void CVideoDlg::OnChildCommand(int id, int code) {
    if (id == kDefaultId) {
        if (code == BN_CLICKED) OnDefault();
        return;
    }
    if (code != CBN_SELCHANGE) return;
    if (id == kTypeId) {
        OnSecondStreamTypeChanged();
        return;
    }
    // Comes after the type list on purpose of order: a type change still updates the page without
    // a command, while the other settings are ignored.
    if (!command_) return;
    CNRComboBox* list = List(id);
    const int n = list ? list->GetCurSel() : -1;
    if (n < 0) return;
    VideoInfo& v = video_;
    switch (id) {
        case kMainResId:
        case kJpegResId:
        case kSubResId:
            (id == kMainResId ? v.mainResolution : id == kJpegResId ? v.jpegResolution : v.secondResolution) = n;
            // One request carries all three resolutions, so the two that did not change are taken
            // from video_. The frame rates below work the same way.
            command_->SetVideoStreamType(v.mainResolution, v.jpegResolution, v.secondResolution);
            break;
        case kMainFpsId:
        case kJpegFpsId:
        case kSubFpsId:
            (id == kMainFpsId ? v.mainFps : id == kJpegFpsId ? v.jpegFps : v.secondFps) = n;
            command_->SetVideoFps(v.mainFps, v.jpegFps, v.secondFps);
            break;
        case kMainModeId:
            v.mainBitrateMode = n;
            Slider(kMainLevelId)->setEnabled(n != kVbr);
            command_->SetVideoH264BitrateMode(n, 0);
            break;
        case kJpegModeId:
            v.jpegBitrateMode = n;
            Slider(kJpegLevelId)->setEnabled(n != kVbr);
            command_->SetVideoJpegBitrateMode(n);
            break;
        case kSubModeId:
            // Choosing "vbr" replaces the second stream's level: a stored 7 becomes 3, and that
            // level is sent before the mode. Going back to "cbr" frees the slider but leaves it at
            // 3. The main and MJPEG streams keep their level in both modes.
            if (n == kVbr) {
                v.secondBps = kSubVbrLevel;
                v.secondBitrateMode = n;
                Slider(kSubLevelId)->setEnabled(false);
                ShowSlider(Slider(kSubLevelId), kSubVbrLevel);
                command_->SetVideoH264Bps(kSubVbrLevel, 1);
            } else {
                v.secondBitrateMode = n;
                Slider(kSubLevelId)->setEnabled(true);
            }
            command_->SetVideoH264BitrateMode(n, 1);
            break;
        case kRtpFirstId:
        case kRtpSecondId:
            (id == kRtpFirstId ? v.transport1 : v.transport2) = n;
            // Both transports go out together, numbered by list position: 0 is UDP and 1 is TCP.
            command_->SetVideoTcpUdp(static_cast<int16_t>(v.transport1), static_cast<int16_t>(v.transport2));
            break;
        default: break;
    }
}
