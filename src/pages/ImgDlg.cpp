/*
 * Turns slider moves, button clicks and zoom-rectangle messages into settings on the display
 * window. OnMessage receives them all; values_ holds the four adjustments and SendAdjust passes
 * them on together. EnablePreview starts a timer whose tick repeats the adjustments and the zoom
 * and draws a fresh frame in the thumbnail. The controls exist only once OnInitDialog has run,
 * which Layout checks through initialised_.
 */
#include "pages/ImgDlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "common/WindowMessages.h"
#include "media/DispWnd.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRSliderCtrl.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {
// Each is the first of four consecutive ids, one per row, so id minus base gives the row: 1219 is
// Decrease for row 2. The preview timer is also 1225, but it is matched only in WM_TIMER, not as a
// control id.
constexpr int kDefaultId = 1213, kDecreaseId = 1217, kIncreaseId = 1221, kSliderId = 1225;
}

CImgDlg::CImgDlg(DispWnd* display, WindowBase* owner)
    : Dialog(owner ? owner->Widget() : nullptr), owner_(owner), display_(display) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

CImgDlg::~CImgDlg() = default;

bool CImgDlg::OnInitDialog() {
    LoadSkinResources();
    QString text;
    LoadLangString(text, 2079);
    setWindowTitle(text);
    icons_.Create(LoadSkinBitmap(254), 21, 21, 0x000000, true);
    QString decrease, increase, def;
    LoadLangString(def, 2012);
    LoadLangString(decrease, 2013);
    LoadLangString(increase, 2014);
    for (int k = 0; k < 4; ++k) {
        QString name;
        LoadLangString(name, 2008 + k);
        auto make = [&](int id, int icon, const QString& tip) {
            auto b = std::make_unique<CNRBitmapButton>();
            b->Create(WS_CHILD | WS_VISIBLE, this, id);
            // The button only points at icons_, so the list must outlive it; icons_ is declared
            // before buttons_ and is therefore destroyed after them.
            b->imageList = &icons_;
            b->baseIndex = icon;
            b->setToolTip(tip + QLatin1Char(' ') + name);
            return b;
        };
        // Each row owns eight icons, four from 8 * k and four from 8 * k + 4, so row 2 starts at
        // 16 and 20. The Default buttons share index 32, the first after the four rows.
        buttons_[k] = make(kDecreaseId + k, 8 * k, decrease);
        buttons_[4 + k] = make(kIncreaseId + k, 8 * k + 4, increase);
        buttons_[8 + k] = make(kDefaultId + k, 32, def);
        auto s = std::make_unique<CNRSliderCtrl>(this, kSliderId + k);
        s->SetRange(-50, 50);
        s->SetTicFreq(5);
        for (int tic : {-50, 0, 50}) s->SetTic(tic);
        s->SetThumbLength(20);
        s->SetPos(0);
        s->setToolTip(name);
        sliders_[k] = std::move(s);
    }
    zoom_ = std::make_unique<CDZoomCtrl>(this);
    zoom_->Create(this, 167, 3);
    // Set only when every control exists, because Layout uses them without null checks.
    initialised_ = 1;
    Layout();
    return true;
}

void CImgDlg::Layout() {
    if (!initialised_) return;
    for (int k = 0; k < 4; ++k) {
        // Rows are 24 apart, so row 3 starts at 83. The slider begins one pixel higher and is two
        // taller than the buttons, which centres it on them.
        const int y = 11 + 24 * k;
        buttons_[k]->setGeometry(3, y, 21, 21);
        sliders_[k]->setGeometry(24, y - 1, 100, 23);
        buttons_[4 + k]->setGeometry(124, y, 21, 21);
        buttons_[8 + k]->setGeometry(146, y, 21, 21);
    }
    zoom_->setGeometry(167, 3, CDZoomCtrl::kWidth, CDZoomCtrl::kHeight);
}

void CImgDlg::resizeEvent(QResizeEvent*) {
    width_ = width();
    height_ = height();
    if (width_ > 0) Layout();
}

void CImgDlg::paintEvent(QPaintEvent*) { PaintSkinPage(this, initialised_ != 0, width(), height()); }

const QBrush* CImgDlg::OnCtlColor(CtlColorDC& dc, QWidget*, int kind) {
    return SkinPageCtlColor(dc, kind, initialised_ != 0);
}

void CImgDlg::SendAdjust() {
    if (display_) display_->SetColorAdjust(values_[0], values_[1], values_[2], values_[3]);
}

// Does no clamping of its own: callers pass a row from 0 to 3 and a value within -50..50.
void CImgDlg::SetValue(int row, int value) {
    values_[row] = value;
    sliders_[row]->SetPos(value);
    SendAdjust();
}

// Converts the edges to a position and size: left 10, top 20, right 60, bottom 50 is sent as 10,
// 20, 50, 30. Without a display or a rectangle it returns -1 and the last zoom stays as it was.
intptr_t CImgDlg::OnZoomRectChanged(const Rect* r) {
    if (!display_ || !r) return -1;
    zoomX_ = r->left;
    zoomY_ = r->top;
    zoomW_ = r->right - r->left;
    zoomH_ = r->bottom - r->top;
    display_->SetZoomRect(zoomX_, zoomY_, zoomW_, zoomH_);
    return 0;
}

// Switching on draws a frame at once; the settings follow with the first tick. Switching off puts
// the display back to neutral but leaves values_ and the sliders alone, so the next switch-on
// applies the same adjustments again.
void CImgDlg::EnablePreview(int on) {
    if (!display_ || !zoom_) return;
    if (on) {
        RefreshPreview();
        SetTimer(kPreviewTimer, kPreviewPeriodMs);
    } else {
        display_->SetColorAdjust(0, 0, 0, 0);
        display_->SetZoomRect(0, 0, CDZoomCtrl::kWidth, CDZoomCtrl::kHeight);
        zoom_->Reset();
        KillTimer(kPreviewTimer);
    }
}

bool CImgDlg::RefreshPreview() {
    if (!display_ || !zoom_) return false;
    int w = 0, h = 0;
    const uint8_t* rgb = display_->GetRgbFrame(&w, &h);
    if (!rgb) return false;
    return zoom_->DrawFrame(rgb, w, h);
}

// Does not hide the panel itself. It posts the owner a click of command 1004 and leaves the
// closing to it; with no owner nothing happens.
void CImgDlg::OnCancel() {
    if (owner_) PostMessage(owner_->Handle(), WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), static_cast<intptr_t>(Handle()));
}

void CImgDlg::keyPressEvent(QKeyEvent* e) {
    // The arrow keys belong to the zoom control while it has the focus.
    if (zoom_ && zoom_->hasFocus() &&
        (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        zoom_->OnKeyDown(e->key(), 1);
        return;
    }
    Dialog::keyPressEvent(e);
}

intptr_t CImgDlg::OnMessage(Message& msg) {
    switch (msg.message) {
        case WM_ZOOM_RECT_CHANGED: return OnZoomRectChanged(msg.PayloadAs<Rect>());
        case WM_TIMER:
            if (msg.wParam == kPreviewTimer) {
                SendAdjust();
                // zoom_ needs no check here, since EnablePreview starts the timer only when it
                // exists.
                const Rect z = zoom_->ZoomRect();
                if (display_) display_->SetZoomRect(z.left, z.top, z.Width(), z.Height());
                RefreshPreview();
            }
            return 0;
        case WM_HSCROLL: {
            WindowBase* from = FromHandle(static_cast<HWND>(msg.lParam));
            for (int k = 0; k < 4; ++k)
                if (from == sliders_[k].get()) {
                    values_[k] = sliders_[k]->GetPos();
                    SendAdjust();
                }
            return 0;
        }
        case WM_COMMAND: {
            const int id = LOWORD(msg.wParam);
            if (id >= kDecreaseId && id < kDecreaseId + 4) {
                const int k = id - kDecreaseId;
                // The step is 5 and stops at the limit: -48 goes to -50, not -53, and at -50
                // nothing is sent.
                if (values_[k] > -50) SetValue(k, std::max(values_[k] - 5, -50));
            } else if (id >= kIncreaseId && id < kIncreaseId + 4) {
                const int k = id - kIncreaseId;
                if (values_[k] < 50) SetValue(k, std::min(values_[k] + 5, 50));
            } else if (id >= kDefaultId && id < kDefaultId + 4) {
                SetValue(id - kDefaultId, 0);
            }
            return 0;
        }
        default: return 0;
    }
}
