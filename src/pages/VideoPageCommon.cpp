/*
 * Builds the controls of a camera page, keeps each slider's value label in step with its position
 * and hands the user's actions to the derived page. A page creates its controls first and then
 * calls FinishInit, which disables the page and places the title and button; a later TakeFill with
 * a command object enables it. Notifications arrive in OnMessage, which finds the slider's row in
 * sliders_, rewrites the label and calls OnSliderEnd once the move is over. The two record
 * builders at the end use no page state.
 */
#include "pages/VideoPageCommon.h"

#include "cgi/SettingsRecords.h"
#include "common/WindowMessages.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRComboBox.h"
#include "ui/NRSliderCtrl.h"
#include "ui/NRStatic.h"
#include "ui/SkinResources.h"

using namespace platform;

QString DecimalText(int pos) { return QString::number(pos); }

CCameraPageBase::CCameraPageBase(QWidget* parent) : Dialog(parent) {
    // Plain Qt::Widget flags let the page sit inside its parent instead of opening as a window of
    // its own.
    setWindowFlags(Qt::Widget);
    LoadSkinResources();
}

void CCameraPageBase::CreateTitleAndDefault(int titleId, int defaultId) {
    title_ = new CNRStatic(this);
    title_->format = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
    title_->SetTextID(titleId);
    QString caption;
    LoadLangString(caption, 2012);
    default_ = new CNRBitmapButton2(this, defaultId, caption);
    default_->iconList = &g_IlButtonIcons;
    default_->iconBase = 8;
    default_->textAlign = 1;
    default_->show();
}

StaticText* CCameraPageBase::AddLabel(int id, int stringId) {
    QString text;
    LoadLangString(text, stringId);
    return AddText(id, text);
}

StaticText* CCameraPageBase::AddText(int id, const QString& text) {
    auto* label = new StaticText(this, id, text);
    label->setFont(g_SkinFont);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAutoFillBackground(false);  // on the page's own background
    return label;
}

GroupBox* CCameraPageBase::AddGroup(int id, int stringId) {
    QString text;
    LoadLangString(text, stringId);
    auto* box = new GroupBox(this, id, text);
    box->setFont(g_SkinFont);
    box->lower();  // behind the rows it frames
    return box;
}

CNRComboBox* CCameraPageBase::AddList(int id, int visibleRows) {
    auto* list = new CNRComboBox(this, id);
    list->setMaxVisibleItems(visibleRows);
    list->setFont(g_SkinFont);
    return list;
}

CNRSliderCtrl* CCameraPageBase::AddSlider(int id, int labelId, int minimum, int maximum, std::function<QString(int)> text) {
    auto* slider = new CNRSliderCtrl(this, id);
    slider->SetRange(minimum, maximum);
    slider->SetPos(minimum);
    // The first label text must be fetched here, before `text` is moved into the row below.
    auto* label = AddText(labelId, text ? text(minimum) : QString());
    label->setAlignment(Qt::AlignCenter);
    // OnMessage ignores a slider that has no row in this list, so a slider made another way would
    // never reach OnSliderEnd.
    sliders_.push_back({slider, label, std::move(text)});
    return slider;
}

// Returns a pointer into sliders_, which a later AddSlider may invalidate, so use it at once and
// don't store it. A null slider matches no row.
const CCameraPageBase::SliderRow* CCameraPageBase::RowOf(const CNRSliderCtrl* slider) const {
    for (const auto& row : sliders_)
        if (row.slider == slider) return &row;
    return nullptr;
}

StaticText* CCameraPageBase::SliderLabel(const CNRSliderCtrl* slider) const {
    const SliderRow* row = RowOf(slider);
    return row ? row->label : nullptr;
}

void CCameraPageBase::ShowSlider(CNRSliderCtrl* slider, int pos) {
    slider->SetPos(pos);
    const SliderRow* row = RowOf(slider);
    if (!row || !row->text) return;
    const QString text = row->text(pos);
    // Only a null string keeps the old label; an empty but non-null one clears it.
    if (!text.isNull()) row->label->setText(text);
}

void CCameraPageBase::FinishInit() {
    setFont(g_SkinFont);
    // Must be set before Place(), which returns at once while the flag is 0.
    initialised_ = 1;
    // Nothing can be changed before the camera's values are shown: the children follow the page's
    // enabled state and keep their own.
    setEnabled(false);
    Place();
}

// Without a command object the page stays as it was, so one never filled remains disabled. The
// pointer is only tested here, not kept.
bool CCameraPageBase::TakeFill(CCgiCommand* command) {
    if (!command) return false;
    setEnabled(true);
    return true;
}

void CCameraPageBase::Place() {
    const int cx = width(), cy = height();
    if (!initialised_ || cx <= 0) return;
    width_ = cx;
    height_ = cy;
    // At a width of 600 the title runs from 10 to 450 and the button from 460 to 590, which leaves
    // a gap and a right margin of 10 each.
    if (title_) title_->setGeometry(10, 15, cx - 160, 21);
    if (default_) default_->setGeometry(cx - 140, 15, 130, 21);
    PlaceExtra(cx);
}

void CCameraPageBase::resizeEvent(QResizeEvent* e) {
    Dialog::resizeEvent(e);
    Place();
}

void CCameraPageBase::paintEvent(QPaintEvent*) { PaintSkinPage(this, initialised_ != 0, width(), height()); }

const QBrush* CCameraPageBase::OnCtlColor(CtlColorDC& dc, QWidget*, int kind) {
    return SkinPageCtlColor(dc, kind, initialised_ != 0);
}

intptr_t CCameraPageBase::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_HSCROLL: {
            auto* slider = dynamic_cast<CNRSliderCtrl*>(FromHandle(static_cast<HWND>(msg.lParam)));
            // A scroll message from some other control gives a null slider from the cast, hence no
            // row, and ends here.
            const SliderRow* row = RowOf(slider);
            if (!row) return 0;
            const int pos = slider->GetPos();
            if (row->text) {
                const QString text = row->text(pos);
                if (!text.isNull()) row->label->setText(text);
            }
            // The label has already followed the drag; the page acts only now, so one drag causes
            // one action and not one for each step.
            if (LOWORD(msg.wParam) == TB_ENDTRACK) OnSliderEnd(slider, pos);
            return 0;
        }
        case WM_COMMAND:
            OnChildCommand(LOWORD(msg.wParam), HIWORD(msg.wParam));
            return 0;
        default: return Dialog::OnMessage(msg);
    }
}

// Variant 1 differs from the others only in mainResolution 1 and mainFps 4. Fields not assigned
// here keep what v{} gives them.
VideoInfo VideoDefaultRecord(int variant) {
    VideoInfo v{};
    v.transport1 = 1;
    v.transport2 = 1;
    v.mainGop = 30;
    v.mainQuality = 30;
    v.mainBps = 4;
    v.secondGop = 30;
    v.secondQuality = 30;
    v.secondBps = 1;
    v.jpegResolution = 3;
    v.jpegQuality = 30;
    v.dzSupport = 1;
    if (variant == 1) {
        v.mainResolution = 1;
        v.mainFps = 4;
    }
    return v;
}

CameraInfo CameraDefaultRecord() {
    // The values are matched by position, so a change to the order in CameraInfo must be repeated
    // here.
    return CameraInfo{1, 5, 96, 1, 16, 128, 120, 1, 1, 1, 1, 1, 180, 180, 1, 140, 104, 169, 0, 1, 0, 3, 1};
}
