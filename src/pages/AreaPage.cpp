/*
 * Builds the shared part of an area page and keeps it laid out and painted. OnInitDialog creates
 * the common controls around the derived page's CreateControls, then sets initialised_ and calls
 * Layout. Until that flag is set, resizeEvent only records the size, because Layout needs controls
 * that do not exist yet.
 */
#include "pages/AreaPage.h"

#include <QResizeEvent>

#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRStatic.h"
#include "ui/SkinResources.h"

using namespace platform;

CAreaPage::CAreaPage(IDispWndRequestHandler* requests, QWidget* parent, int titleId, int applyId)
    : Dialog(parent), requests_(requests), titleId_(titleId), applyId_(applyId) {
    setWindowFlags(Qt::Widget);
    hide();
}

CAreaPage::~CAreaPage() = default;

bool CAreaPage::OnInitDialog() {
    LoadSkinResources();
    title_ = std::make_unique<CNRStatic>(this);
    title_->format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    title_->SetTextID(titleId_);
    frame_ = std::make_unique<GroupBox>(this, kIdFrame);
    separator_ = std::make_unique<QFrame>(this);
    separator_->setFrameShape(QFrame::HLine);
    separator_->setFrameShadow(QFrame::Sunken);
    SetDlgCtrlID(separator_.get(), kIdSeparator);
    CreateControls();
    auto button = [this](int id, int textId, int icon) {
        QString text;
        LoadLangString(text, textId);
        auto b = std::make_unique<CNRBitmapButton2>(this, id, text);
        b->iconBase = icon;  // of the shared 21 x 21 button icons
        b->show();
        return b;
    };
    clear_ = button(kIdClear, 2034, 8);
    apply_ = button(applyId_, 2030, 0);
    // The frame goes to the bottom of the stacking order so that it cannot cover the controls that
    // lie inside it.
    frame_->lower();
    // This reaches only the direct children that exist now; a control added later must set its own
    // font.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setFont(g_SkinFont);
    setFont(g_SkinFont);
    initialised_ = 1;
    width_ = width();
    height_ = height();
    // Resizes that came before initialised_ was set placed nothing, so the current width is
    // applied here.
    if (width_ > 0) Layout(width_);
    return true;
}

void CAreaPage::resizeEvent(QResizeEvent* e) {
    Dialog::resizeEvent(e);
    width_ = e->size().width();
    height_ = e->size().height();
    if (initialised_ && width_ > 0) Layout(width_);
}

void CAreaPage::paintEvent(QPaintEvent*) { PaintSkinPage(this, initialised_ != 0, width_, height_); }

const QBrush* CAreaPage::OnCtlColor(CtlColorDC& dc, QWidget*, int kind) {
    return SkinPageCtlColor(dc, kind, initialised_ != 0);
}
