/*
 * Shows the picture settings in sliders and lists and sends each change through the CCgiCommand
 * given to SetCameraInfo. That call stores the video and camera records, and the handlers then
 * update the stored field before sending the same value. Until a command has been set, the
 * handlers return without doing anything. g_ModelType changes how the flicker list behaves: one
 * model takes the frequency from its frame rate, another has its own default.
 */
#include "pages/CameraDlg.h"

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
using D = CCameraDlg;
// Each row is a control id, then left, top, right and bottom: the edge label ends at x 146 and its
// slider starts at 152. The title and the Default button have no row here.
const LayoutRow kLayout[] = {
    {D::kImageBoxId, 10, 48, 288, 172},        {D::kEdgeLabelId, 18, 72, 146, 96},
    {D::kEdgeId, 152, 72, 242, 96},            {D::kEdgeValueId, 246, 72, 278, 96},
    {D::kContrastLabelId, 18, 100, 146, 124},  {D::kContrastId, 152, 102, 242, 126},
    {D::kContrastValueId, 246, 104, 278, 128}, {D::kBrightnessLabelId, 18, 130, 146, 154},
    {D::kBrightnessId, 152, 134, 242, 158},    {D::kBrightnessValueId, 246, 134, 278, 158},
    {D::kFunctionBoxId, 10, 174, 288, 264},    {D::kMirrorLabelId, 18, 200, 130, 224},
    {D::kMirrorId, 144, 200, 278, 221},        {D::kFlickerLabelId, 18, 230, 130, 254},
    {D::kFlickerId, 144, 230, 278, 251},
};
constexpr int kModelFixedFlicker = 10, kModelFlickerOff = 2;

// The video values the picture page restores: all but the second-stream type and the zoom support.
bool SameVideoSettings(VideoInfo a, VideoInfo b) {
    // Both parameters are copies, so these fields can be blanked before the byte comparison
    // without touching the caller's records.
    a.secondStreamType = b.secondStreamType = 0;
    a.dzSupport = b.dzSupport = 0;
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

CCameraDlg::CCameraDlg(QWidget* parent) : CCameraPageBase(parent) { CreateModeless(); }

CameraInfo CCameraDlg::DefaultCamera() {
    CameraInfo c = CameraDefaultRecord();
    if (g_ModelType == kModelFlickerOff) c.flicker = 0;
    return c;
}

bool CCameraDlg::OnInitDialog() {
    AddGroup(kImageBoxId, 2117);
    AddGroup(kFunctionBoxId, 2064);
    AddLabel(kEdgeLabelId, 2061);
    AddLabel(kContrastLabelId, 2009);
    AddLabel(kBrightnessLabelId, 2008);
    AddLabel(kMirrorLabelId, 2065);
    AddLabel(kFlickerLabelId, 2066);
    CreateTitleAndDefault(2116, kDefaultId);

    edge_ = AddSlider(kEdgeId, kEdgeValueId, 0, 80, DecimalText);
    contrast_ = AddSlider(kContrastId, kContrastValueId, 0, 255, DecimalText);
    brightness_ = AddSlider(kBrightnessId, kBrightnessValueId, 0, 255, DecimalText);
    for (CNRSliderCtrl* s : {edge_, contrast_, brightness_}) s->SetThumbLength(20);
    mirror_ = AddList(kMirrorId);
    // The order matters: the list index is itself the mirrorMode value, both when shown and when
    // sent, so 0 to 3 must keep these positions.
    for (int id : {2067, 2065, 2068, 2069}) mirror_->AddStringID(id);
    mirror_->SetCurSel(0);
    flicker_ = AddList(kFlickerId);
    // The index is the flicker value here too: 0 is "50hz" and 1 is "60hz".
    flicker_->AddString(QStringLiteral("50hz"));
    flicker_->AddString(QStringLiteral("60hz"));
    // No record has arrived yet, so camera_ is still all zero and the list starts at "50hz" unless
    // the model fixes the frequency.
    ApplyFlickerRule();

    ApplyLayoutTable(this, kLayout, static_cast<int>(std::size(kLayout)));
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setFont(g_SkinFont);
    FinishInit();
    return true;
}

// Reads the text beside the slider, or gives an empty string when the slider has no label.
QString CCameraDlg::ValueText(const CNRSliderCtrl* slider) const {
    const StaticText* label = SliderLabel(slider);
    return label ? label->text() : QString();
}

void CCameraDlg::ApplyFlickerRule() {
    // On this model the user cannot choose: a maximum frame rate of 25 selects index 0, "50hz",
    // and any other rate selects "60hz". The list is disabled, and the value in camera_ is not
    // consulted.
    if (g_ModelType == kModelFixedFlicker) {
        flicker_->setEnabled(false);
        flicker_->SetCurSel(g_MaxFrameRate == 25 ? 0 : 1);
    } else {
        flicker_->setEnabled(true);
        // Any non-zero flicker value counts as "60hz" here.
        flicker_->SetCurSel(camera_.flicker ? 1 : 0);
    }
}

int CCameraDlg::SetCameraInfo(VideoInfo video, CameraInfo camera, CCgiCommand* command) {
    TakeFill(command);
    // The command and both records are stored before ShowCameraInfo, which fills the controls from
    // the records.
    command_ = command;
    video_ = video;
    camera_ = camera;
    ShowCameraInfo();
    return 1;
}

void CCameraDlg::ShowCameraInfo() {
    ShowSlider(edge_, camera_.edgeGain);
    ShowSlider(contrast_, camera_.contrast);
    ShowSlider(brightness_, camera_.brightness);
    mirror_->SetCurSel(video_.mirrorMode);
    if (g_ModelType == kModelFixedFlicker)
        ApplyFlickerRule();
    else
        flicker_->SetCurSel(camera_.flicker);
}

void CCameraDlg::OnSliderEnd(CNRSliderCtrl* slider, int pos) {
    if (!command_) return;
    // The slider ranges end at 80 and 255, so the position fits the 16-bit argument.
    const auto v = static_cast<int16_t>(pos);
    if (slider == edge_) {
        camera_.edgeGain = pos;
        command_->SetCameraEdgeGain(v);
    } else if (slider == contrast_) {
        camera_.contrast = pos;
        command_->SetCameraContrast(v);
    } else if (slider == brightness_) {
        camera_.brightness = pos;
        command_->SetCameraBrightness(v);
    }
}

void CCameraDlg::OnChildCommand(int id, int code) {
    if (!command_) return;
    if (id == kDefaultId && code == BN_CLICKED) {
        OnDefault();
    } else if (id == kMirrorId && code == CBN_SELCHANGE) {
        const int n = mirror_->GetCurSel();
        // A negative index means that nothing is selected, and it must not reach the record or the
        // camera.
        if (n < 0) return;
        video_.mirrorMode = n;
        command_->SetVideoMirrorMode(static_cast<int16_t>(n));
    } else if (id == kFlickerId && code == CBN_SELCHANGE) {
        const int n = flicker_->GetCurSel();
        if (n < 0) return;
        camera_.flicker = n;
        command_->SetCameraFlicker(static_cast<int16_t>(n));
    }
}

void CCameraDlg::OnDefault() {
    if (!command_) return;
    const CameraInfo camera = DefaultCamera();
    const VideoInfo video = VideoDefaultRecord(0);
    // When the stored values already equal the defaults, nothing is sent. A difference in only the
    // second-stream type or the zoom support does not count as a change.
    if (std::memcmp(&camera_, &camera, sizeof camera) == 0 && SameVideoSettings(video_, video)) return;
    camera_ = camera;
    video_ = video;
    command_->SetCameraImage(camera_, video_);
    ShowCameraInfo();
    // The list shows what was sent: on a model-2 camera that is "50hz", whatever its frame-rate class.
    if (g_ModelType == kModelFlickerOff) {
        flicker_->setEnabled(true);
        flicker_->SetCurSel(camera_.flicker);
    } else {
        ApplyFlickerRule();
    }
}
