/*
 * A Qt combo box with its own face, list items and popup placement, offered through the platform's
 * combo calls. Mouse events keep hover and pressed, a user's choice sets selectionMade, and
 * FaceState and FaceCell turn these into the images to paint. Calls that add, remove or select
 * items block Qt's signals while they work; only Qt's activated signal leads to OnUserChoice and
 * the parent's notice. Setup must run before anything is painted.
 */
#include "ui/NRComboBox.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

#include "ui/LangString.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {

constexpr int kDropWidth = 19;
constexpr int kItemHeight = 15;

// List items on the item slices: left end, middles every 10 px, right end; a highlight frame on the
// item under the mouse or the keyboard.
class ComboItemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The text sets the width, but the height is fixed so that rows fit the item slices.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        return QSize(s.width(), kItemHeight);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!index.isValid()) return;
        CNRComboBox::DrawListItem(*p, Rect::FromQRect(option.rect), index.data(Qt::DisplayRole).toString(),
                                  option.state & QStyle::State_Selected);
    }
};

}  // namespace

void CNRComboBox::DrawListItem(QPainter& p, const Rect& r, const QString& text, bool selected) {
    DrawContext dc(p);
    // The painter belongs to the list view and serves further items, so font, colours and mode are
    // put back at the end.
    dc.SaveDC();
    g_IlComboItem.Draw(p, 0, r.left, r.top);
    // For a width of 101 this gives 9 middles, at 10 to 90; the right end at 91 is drawn last and
    // covers the overlap. At 20 px or less no middle is drawn.
    const int n = (r.Width() - 20 + 9) / 10;  // ceil((width - 20) / 10)
    for (int k = 1; k <= n; ++k) g_IlComboItem.Draw(p, 1, r.left + 10 * k, r.top);
    g_IlComboItem.Draw(p, 2, r.right - 10, r.top);
    if (selected) dc.FrameRect(r, SkinColor::Highlight);
    Rect tr = r.Deflated(2, 1);
    dc.SelectFont(g_SkinFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(SkinColor::Text);
    dc.DrawText(text, tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);  // item texts are data, not mnemonics
    dc.RestoreDC();
}

CNRComboBox::CNRComboBox(QWidget* parent, int id) : WindowT<QComboBox>(parent) {
    SetDlgCtrlID(this, id);
    setMouseTracking(true);
    setItemDelegate(new ComboItemDelegate(this));
    if (view()) {
        view()->setStyleSheet(QString());
        QPalette pal = view()->palette();
        pal.setColor(QPalette::Base, ToQColor(SkinColor::Back));
        view()->setPalette(pal);
    }
    // Qt emits activated for a user's choice, even of the item already selected, and not for
    // setCurrentIndex.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) { OnUserChoice(index); });
    Setup();
}

void CNRComboBox::Setup() {
    // The face images must exist before ready is set, because paintEvent draws from them as soon
    // as it is true.
    EnsureComboImages();
    ready = true;
}

int CNRComboBox::AddStringID(int id) {
    QString text;
    LoadLangString(text, id);
    AddString(text);
    return 0;
}

int CNRComboBox::AddString(const QString& text) {
    // Qt selects the first item added to an empty list by itself; the blocker keeps that change
    // from listeners.
    QSignalBlocker block(this);
    addItem(text);
    return count() - 1;
}

int CNRComboBox::InsertString(int index, const QString& text) {
    QSignalBlocker block(this);
    // An index outside the list appends: with 3 items, both -1 and 7 become 3, which is also the
    // value returned.
    if (index < 0 || index > count()) index = count();
    insertItem(index, text);
    return index;
}

// Returns the number of items left, or -1 for a bad index, which removes nothing.
int CNRComboBox::DeleteString(int index) {
    if (index < 0 || index >= count()) return -1;
    QSignalBlocker block(this);
    removeItem(index);
    return count();
}

void CNRComboBox::ResetContent() {
    QSignalBlocker block(this);
    clear();
}

int CNRComboBox::SetCurSel(int index) {
    QSignalBlocker block(this);
    // A bad index clears the selection rather than keeping the old one; -1 passes this test and
    // clears it below.
    if (index < -1 || index >= count()) {
        setCurrentIndex(-1);
        return -1;
    }
    setCurrentIndex(index);
    update();
    return index;
}

int CNRComboBox::SetItemData(int index, intptr_t data) {
    if (index < 0 || index >= count()) return -1;
    setItemData(index, QVariant::fromValue<qlonglong>(data));
    return 0;
}

// An item without data reads as 0. A stored -1 cannot be told from a bad index.
intptr_t CNRComboBox::GetItemData(int index) const {
    if (index < 0 || index >= count()) return -1;
    return static_cast<intptr_t>(itemData(index).toLongLong());
}

int CNRComboBox::FindStringExact(int start, const QString& text) const {
    int n = count();
    for (int k = 1; k <= n; ++k) {
        // The search begins after `start`, wraps and ends on `start` itself: with 5 items and
        // start 3 the order is 4, 0, 1, 2, 3. A negative start searches from 0. An empty list
        // never enters the loop, so there is no division by zero.
        int i = (start + k) % n;
        if (start < 0) i = k - 1;
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

int CNRComboBox::FaceState() const {
    if (!isEnabled()) return kStateDisabled;
    // A press shows only while the mouse is over the control.
    if (hover) return pressed ? kStatePressed : kStateHover;
    return kStateNormal;
}

int CNRComboBox::FaceCell() const {
    int s = FaceState();
    // The fifth cell lasts while the control has focus, until the next press clears selectionMade.
    return (s != kStateDisabled && hasFocus() && selectionMade) ? 4 : s;
}

void CNRComboBox::paintEvent(QPaintEvent*) {
    if (!ready) return;
    QPainter p(this);
    DrawContext dc(p);
    const int h = height();
    const int w = width() - kDropWidth;
    const int s = FaceState();
    const int c = FaceCell();
    COLORREF text = s == kStateDisabled ? SkinColor::DisabledText : SkinColor::Text;
    if (c == 4) text = SkinColor::Dark;
    // Each face cell is 30 px wide and 23 high. Cell 4 starts at 120: its 2-px ends come from 120
    // and 148 and keep their width, while the 26 px between them stretch.
    const int x0 = 30 * c;
    dc.StretchBlt(Rect(0, 0, 2, h), g_ComboFaceBitmap, Rect(x0, 0, x0 + 2, 23));
    dc.StretchBlt(Rect(2, 0, w - 2, h), g_ComboFaceBitmap, Rect(x0 + 2, 0, x0 + 28, 23));
    dc.StretchBlt(Rect(w - 2, 0, w, h), g_ComboFaceBitmap, Rect(x0 + 28, 0, x0 + 30, 23));
    if (currentIndex() >= 0) {
        dc.SetBkMode(TRANSPARENT);
        dc.SelectFont(g_SkinFont);
        dc.SetTextColor(text);
        dc.DrawText(currentText(), Rect(3, 3, w - 1, h - 3), DT_VCENTER | DT_NOPREFIX);
    }
    // The button takes the state, not the face cell, so it is never asked for cell 4.
    g_IlDropButton.Draw(p, s, w, 0);
}

void CNRComboBox::mousePressEvent(QMouseEvent* e) {
    // The flags are set before the base call because Qt opens the list from there, and hidePopup
    // clears pressed.
    pressed = true;
    selectionMade = false;
    update();
    QComboBox::mousePressEvent(e);
}

void CNRComboBox::mouseReleaseEvent(QMouseEvent* e) {
    pressed = false;
    update();
    QComboBox::mouseReleaseEvent(e);
}

void CNRComboBox::showPopup() {
    QComboBox::showPopup();
    // A drop-down list opens below the face (above it when the screen has no room), as wide as the face.
    QWidget* popup = view() ? view()->window() : nullptr;
    // If the view has no window of its own, moving its window would move the whole dialog.
    if (!popup || popup == window()) return;
    QPoint below = mapToGlobal(QPoint(0, height()));
    const QScreen* s = screen();
    if (s && below.y() + popup->height() > s->availableGeometry().bottom())
        below = mapToGlobal(QPoint(0, -popup->height()));
    popup->setGeometry(below.x(), below.y(), std::max(popup->width(), width()), popup->height());
}

void CNRComboBox::hidePopup() {
    // The release that ends a press may go to the open list instead of the face.
    pressed = false;
    QComboBox::hidePopup();
    update();
}

void CNRComboBox::mouseMoveEvent(QMouseEvent* e) {
    if (!hover) {
        hover = true;
        update();
    }
    QComboBox::mouseMoveEvent(e);
}

void CNRComboBox::leaveEvent(QEvent* e) {
    hover = false;
    update();
    QComboBox::leaveEvent(e);
}

void CNRComboBox::OnUserChoice(int index) {
    (void)index;
    // The flag is set before the parent is told, so a handler that asks for FaceCell sees the
    // choice.
    selectionMade = true;
    update();
    NotifyParent(this, CBN_SELCHANGE);
}
