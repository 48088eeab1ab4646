/*
 * Runs a column of page buttons and reports each change of page to the parent window. A click
 * reaches OnMessage, which latches the button through Mark and then records and posts the change
 * through SelectPage; neither does the other's part, so a caller that wants both must call both.
 * Create has to run before Layout, which each resize calls to place, enable and show the buttons.
 */
#include "workarea/SetupMenuDlg.h"

#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>

#include "common/WindowMessages.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/SkinResources.h"

using namespace platform;

CSetupMenuDlg::CSetupMenuDlg() = default;
CSetupMenuDlg::~CSetupMenuDlg() = default;

bool CSetupMenuDlg::Create(QWidget* parent) {
    if (!parent) return false;
    setParent(parent);
    setFont(g_SkinFont);
    for (int k = 0; k < kEntryCount; ++k) {
        QString caption;
        LoadLangString(caption, 2125 + k);
        auto b = std::make_unique<CNRBitmapButton2>(this, kFirstId + k, caption);
        b->iconList = &g_IlMenuIcons;
        b->iconBase = 4 * k;
        b->sliceList = &g_IlMenuSlices;
        // Centred: the menu's 33-px icons reach past the 31-px indent of a left-aligned caption.
        b->textAlign = 0;
        b->setFont(g_SkinFont);
        b->hide();
        b->setEnabled(false);
        buttons_[k] = std::move(b);
    }
    buttons_[0]->latched = true;
    initialised_ = 1;
    return true;
}

CNRBitmapButton2* CSetupMenuDlg::Button(int index) const {
    return index >= 0 && index < kEntryCount ? buttons_[index].get() : nullptr;
}

void CSetupMenuDlg::Mark(int index) {
    for (int k = 0; k < kEntryCount; ++k) {
        if (!buttons_[k]) continue;
        buttons_[k]->latched = k == index;
        buttons_[k]->update();
    }
}

// The message is posted, so the parent handles it after the caller has returned. Selecting the
// current page again posts nothing and keeps `previous_`.
void CSetupMenuDlg::SelectPage(int index) {
    if (index == current_) return;
    previous_ = current_;
    current_ = index;
    if (QWidget* p = parentWidget())
        if (WindowBase* w = WindowOf(p))
            PostMessage(w->Handle(), WM_SETUP_MENU_SELECT, 0, 0,
                        MakePayload<std::pair<int, int>>(previous_, current_));
}

// Posts nothing and leaves `previous_` and the restriction as they are, so the caller has to reset
// its own page index.
void CSetupMenuDlg::Reset() {
    current_ = 0;
    Mark(0);
}

// Entry 5 is the Update page. Nothing in this class lifts the restriction again, not even Reset.
void CSetupMenuDlg::SetRestricted() {
    restricted_ = 1;
    if (current_ != 5) {
        Mark(5);
        SelectPage(5);
    }
    Layout(width_);
}

void CSetupMenuDlg::SetLocked(bool locked) {
    locked_ = locked ? 1 : 0;
    for (auto& b : buttons_)
        if (b) b->setEnabled(!locked);
}

// Hidden entries take no row: when restricted, entries 1, 3 and 5 stand at y 10, 60 and 110. The
// enabled state is taken from the lock here, so a resize cannot unlock the menu.
void CSetupMenuDlg::Layout(int w) {
    if (!initialised_ || w <= 0) return;
    int y = 10;
    for (int k = 0; k < kEntryCount; ++k) {
        CNRBitmapButton2* b = buttons_[k].get();
        if (!b) continue;
        const bool shown = !restricted_ || k == 1 || k == 3 || k == 5;
        if (!shown) {
            b->hide();
            continue;
        }
        b->setEnabled(!locked_);
        b->setGeometry(10, y, w - 20, 45);
        b->show();
        y += 50;
    }
}

void CSetupMenuDlg::resizeEvent(QResizeEvent* e) {
    width_ = e->size().width();
    height_ = e->size().height();
    Layout(width_);
}

void CSetupMenuDlg::paintEvent(QPaintEvent*) {
    if (!initialised_ || width() <= 0) return;
    QPainter p(this);
    p.fillRect(rect(), ToQColor(SkinColor::Back));
}

void CSetupMenuDlg::keyPressEvent(QKeyEvent* e) {
    // Enter and Esc neither close the menu nor reach the work area.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    Window::keyPressEvent(e);
}

intptr_t CSetupMenuDlg::OnMessage(Message& msg) {
    if (msg.message == WM_COMMAND && HIWORD(msg.wParam) == BN_CLICKED) {
        const int index = LOWORD(msg.wParam) - kFirstId;
        if (index < 0 || index >= kEntryCount || index == current_) return 0;
        Mark(index);
        SelectPage(index);
    }
    return 0;
}
