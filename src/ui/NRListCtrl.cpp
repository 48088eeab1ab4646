/*
 * A report list built on QTreeWidget that paints its own header and rows. Column formats live on
 * the header item and a row's data value on column 0 of its item, each under a private role;
 * FormatOf caches the formats for drawRow, and InsertColumn drops that cache. User clicks and
 * selection changes reach the parent through Notify, while deleting rows or selecting one from
 * code blocks the widget's signals so that no LVN_ITEMCHANGED goes out. The delegate supplies the
 * row height only, because drawRow does the drawing.
 */
#include "ui/NRListCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "ui/SkinResources.h"

using namespace platform;

namespace {

constexpr int kRowHeight = 23;
constexpr int kHeaderHeight = 24;
// Roles above Qt::UserRole, so these values do not collide with the text and other standard roles
// of the same item.
constexpr int kFormatRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;

// Fixes the height of a row and leaves the width to the base class. The list turns on uniform row
// heights, which relies on rows sharing one height.
class RowHeightDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        return QSize(QStyledItemDelegate::sizeHint(o, i).width(), kRowHeight);
    }
};

}  // namespace

CNRHeaderCtrl::CNRHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    EnsureHeaderImages();
    setSectionsClickable(true);
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QSize CNRHeaderCtrl::sizeHint() const { return QSize(QHeaderView::sizeHint().width(), kHeaderHeight); }

// Builds each visible section from a left piece, middle pieces every 7 px and a right piece.
// Sections are taken in visual order, so the left-aligned caption belongs to whichever column
// stands first on screen.
void CNRHeaderCtrl::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    DrawContext dc(p);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectFont(g_SkinFont);
    dc.SetTextColor(SkinColor::Text);
    const int n = count();
    const int h = viewport()->height();
    // Start of the filler if no section is visible; otherwise the right edge of the last one drawn
    // replaces it.
    int edge = 7;
    for (int i = 0; i < n; ++i) {
        int logical = logicalIndex(i);
        if (isSectionHidden(logical)) continue;
        int left = sectionViewportPosition(logical);
        int right = left + sectionSize(logical);
        g_IlHeader.Draw(p, 0, left, 0);
        // The last middle piece may run past the section: at a width of 100 it starts at 98. The
        // next section or the filler is drawn later and starts at the right edge, so it paints
        // over the excess.
        for (int k = 1; k <= (right - left) / 7; ++k) g_IlHeader.Draw(p, 1, left + 7 * k, 0);
        g_IlHeader.Draw(p, 2, right - 7, 0);
        QString text = model() ? model()->headerData(logical, orientation(), Qt::DisplayRole).toString() : QString();
        Rect r(left, 0, right, h);
        if (i == 0) {
            r.left += 5;
            dc.DrawText(text, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        } else {
            dc.DrawText(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        edge = right;
    }
    // The part right of the last column.
    const int clientRight = viewport()->width();
    if (n > 0) g_IlHeader.Draw(p, 0, edge, 0);
    // With the edge at 200 and a client width of 300 this draws 14 pieces, from 207 to 298. Once
    // the columns reach well past the client area the count drops to zero or below and nothing is
    // drawn.
    for (int j = 1; j <= (clientRight - edge - 7) / 7 + 1; ++j) g_IlHeader.Draw(p, 1, edge + 7 * j, 0);
}

CNRListCtrl::CNRListCtrl(QWidget* parent, int id) : WindowT<QTreeWidget>(parent), header_(new CNRHeaderCtrl(this)) {
    SetDlgCtrlID(this, id);
    setHeader(header_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setIndentation(0);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setItemDelegate(new RowHeightDelegate(this));
    // QTreeWidget starts with one column; removing it makes the first InsertColumn create column
    // 0.
    setColumnCount(0);
    header_->setFixedHeight(kHeaderHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ToQColor(evenRowColour));
    pal.setColor(QPalette::Text, ToQColor(SkinColor::Text));
    setPalette(pal);
    setFrameShape(QFrame::NoFrame);
    // Scroll bars in the skin's colours: a dark trough, a grey thumb that lights up under the mouse.
    const QString bars = QStringLiteral(
        "QScrollBar { background: %1; border: 1px solid %2; }"
        "QScrollBar:horizontal { height: 14px; } QScrollBar:vertical { width: 14px; }"
        "QScrollBar::handle { background: %3; border-radius: 3px; margin: 2px; min-width: 20px; min-height: 20px; }"
        "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %4; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(ToQColor(SkinColor::Back).name(), ToQColor(SkinColor::Dark).name(), ToQColor(SkinColor::DisabledText).name(),
             ToQColor(SkinColor::Highlight).name());
    horizontalScrollBar()->setStyleSheet(bars);
    verticalScrollBar()->setStyleSheet(bars);
    // Covers mouse and keyboard selection alike. The row is -1 when the selection has become
    // empty, and the point is 0, 0.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        Notify(LVN_ITEMCHANGED, GetSelectedItem(), QPoint());
    });
}

void CNRListCtrl::SetExtendedStyle(uint32_t style) {
    extendedStyle_ = style;
    viewport()->update();
}

// An index outside the present columns appends. The return value is the index really used, so
// callers should go by that rather than by what they passed.
int CNRListCtrl::InsertColumn(int column, const QString& heading, int format, int width) {
    int n = columnCount();
    if (column < 0 || column > n) column = n;
    QTreeWidgetItem* head = headerItem();
    // Shift the heading texts and formats right of the new column.
    setColumnCount(n + 1);
    // Runs from right to left so that a text is copied on before it is overwritten. With columns A
    // and B and an insert at 1, B moves to 2 first and then column 1 is free. The row data under
    // kDataRole stays on column 0.
    for (int c = n; c > column; --c) {
        head->setText(c, head->text(c - 1));
        head->setData(c, kFormatRole, head->data(c - 1, kFormatRole));
        for (int r = 0; r < topLevelItemCount(); ++r) topLevelItem(r)->setText(c, topLevelItem(r)->text(c - 1));
    }
    for (int r = 0; r < topLevelItemCount(); ++r) topLevelItem(r)->setText(column, QString());
    head->setText(column, heading);
    head->setData(column, kFormatRole, format);
    // A negative width keeps the header's default section size.
    if (width >= 0) header_->resizeSection(column, width);
    // The cache is indexed by column, and the insert has just shifted those indexes. FormatOf
    // reads the formats again on the next paint.
    formats_.clear();
    formatKnown_.clear();
    return column;
}

bool CNRListCtrl::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= columnCount()) return false;
    header_->resizeSection(column, width);
    return true;
}

// An index outside the list appends, and the row really used is returned.
int CNRListCtrl::InsertItem(int row, const QString& text) {
    int n = topLevelItemCount();
    if (row < 0 || row > n) row = n;
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    // The tree takes ownership of the item here; DeleteItem takes it back before deleting it.
    insertTopLevelItem(row, item);
    return row;
}

bool CNRListCtrl::SetItemText(int row, int column, const QString& text) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || column < 0 || column >= columnCount()) return false;
    item->setText(column, text);
    return true;
}

QString CNRListCtrl::GetItemText(int row, int column) const {
    QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

bool CNRListCtrl::SetItemData(int row, intptr_t data) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) return false;
    // Stored as a 64-bit integer so that a pointer-sized value survives the trip through QVariant.
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

// Returns 0 both for a row that does not exist and for one whose data was not set.
intptr_t CNRListCtrl::GetItemData(int row) const {
    QTreeWidgetItem* item = topLevelItem(row);
    return item ? static_cast<intptr_t>(item->data(0, kDataRole).toLongLong()) : 0;
}

bool CNRListCtrl::DeleteItem(int row) {
    // Silences itemSelectionChanged, so removing the selected row sends no LVN_ITEMCHANGED. The
    // item model is a separate object and still keeps the view up to date.
    QSignalBlocker block(this);
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) return false;
    delete takeTopLevelItem(row);
    return true;
}

bool CNRListCtrl::DeleteAllItems() {
    QSignalBlocker block(this);
    clear();
    return true;
}

int CNRListCtrl::GetSelectedItem() const {
    const QList<QTreeWidgetItem*> sel = selectedItems();
    return sel.isEmpty() ? -1 : indexOfTopLevelItem(sel.front());
}

// Clears first, so -1 or any row that does not exist leaves nothing selected. The blocker keeps
// the change from being reported as a user's selection.
void CNRListCtrl::SetSelectedItem(int row) {
    QSignalBlocker block(this);
    clearSelection();
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        item->setSelected(true);
        // Arrow keys start from the current item, so it has to follow the selection.
        setCurrentItem(item);
    }
    viewport()->update();
}

bool CNRListCtrl::EnsureVisible(int row) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) return false;
    scrollToItem(item);
    return true;
}

// Selection wins over the mark, and the mark over the alternating colours. Row 0 counts as even.
COLORREF CNRListCtrl::RowColour(int row, bool selected) const {
    if (selected) return selectedRowColour;
    if (row == markedRow) return markedRowColour;
    return (row % 2 == 0) ? evenRowColour : oddRowColour;
}

// Turns a column's LVCFMT_ value into the DT_ flag for drawRow, reading the header item once per
// column and then using the cache. The cache members are mutable because drawRow is const.
uint32_t CNRListCtrl::FormatOf(int column) const {
    if (column < 0) return DT_LEFT;
    if (static_cast<size_t>(column) >= formats_.size()) {
        formats_.resize(static_cast<size_t>(column) + 1, LVCFMT_LEFT);
        formatKnown_.resize(static_cast<size_t>(column) + 1, false);
    }
    if (!formatKnown_[static_cast<size_t>(column)]) {
        formats_[static_cast<size_t>(column)] = headerItem()->data(column, kFormatRole).toInt();
        formatKnown_[static_cast<size_t>(column)] = true;
    }
    // Keeps the two low bits, which are enough for the three LVCFMT_ values; a column without a
    // stored format reads as 0 and is drawn left-aligned.
    switch (formats_[static_cast<size_t>(column)] & 3) {
        case LVCFMT_RIGHT: return DT_RIGHT;
        case LVCFMT_CENTER: return DT_CENTER;
        default: return DT_LEFT;
    }
}

// Replaces the base class drawing completely, so branches, focus marks and delegate painting do
// not appear. Colours come from RowColour and alignment from FormatOf.
void CNRListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    DrawContext dc(*painter);
    // The painter is shared with the rows drawn after this one, so this must stay paired with the
    // RestoreDC at the end.
    dc.SaveDC();
    dc.SelectFont(g_SkinFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(isEnabled() ? SkinColor::Text : SkinColor::Dark);
    const int row = index.row();
    const bool selected = selectionModel() && selectionModel()->isRowSelected(row, index.parent());
    const COLORREF colour = RowColour(row, selected);
    // Section positions ignore horizontal scrolling; subtracting the header's offset turns them
    // into viewport positions.
    const int p = header_->offset();
    const Rect rowRect = Rect::FromQRect(option.rect);
    QTreeWidgetItem* item = topLevelItem(row);
    for (int i = 0; i < header_->count(); ++i) {
        if (header_->isSectionHidden(i)) continue;
        int left = header_->sectionPosition(i);
        int right = left + header_->sectionSize(i);
        // Starts one pixel late to leave room for the grid line. A section at 100, 80 wide,
        // scrolled by 30, gives a cell from 71 to 150 and leaves pixel 70 free.
        Rect cell(left - p + 1, rowRect.top, right - p, rowRect.bottom);
        dc.FillRect(cell, colour);
        Rect text = cell;
        if (i == 0) text.left += 5;
        // Row texts are data: an '&' is shown, never taken for a mnemonic.
        dc.DrawText(item ? item->text(i) : QString(), text, FormatOf(i) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (extendedStyle_ & LVS_EX_GRIDLINES) {
        // A line at every column's left edge (the pixel the cells leave free) and along the row's foot.
        painter->save();
        painter->setPen(ToQColor(gridLineColour));
        for (int i = 0; i < header_->count(); ++i) {
            if (header_->isSectionHidden(i)) continue;
            const int x = header_->sectionPosition(i) + header_->sectionSize(i) - p;
            painter->drawLine(x, rowRect.top, x, rowRect.bottom - 1);
        }
        painter->drawLine(rowRect.left, rowRect.bottom - 1, rowRect.right - 1, rowRect.bottom - 1);
        painter->restore();
    }
    dc.RestoreDC();
}

void CNRListCtrl::paintEvent(QPaintEvent* e) {
    {
        // Colours the area that no row covers. The inner block ends this painter before the base
        // class opens its own on the same viewport, since Qt allows one active painter per device.
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), ToQColor(evenRowColour));
    }
    QTreeWidget::paintEvent(e);
}

void CNRListCtrl::Notify(int code, int row, const QPoint& at) {
    NMITEMACTIVATE nm;
    nm.code = code;
    nm.iItem = row;
    nm.x = at.x();
    nm.y = at.y();
    SendNotifyToParent(this, nm);
}

void CNRListCtrl::mousePressEvent(QMouseEvent* e) {
    // The base class goes first, so the selection is already up to date, and LVN_ITEMCHANGED sent,
    // when the parent gets NM_CLICK. The item is looked up afterwards because the parent may have
    // changed the rows meanwhile.
    QTreeWidget::mousePressEvent(e);
    QTreeWidgetItem* item = itemAt(e->position().toPoint());
    int row = item ? indexOfTopLevelItem(item) : -1;
    if (e->button() == Qt::LeftButton) Notify(NM_CLICK, row, e->position().toPoint());
    if (e->button() == Qt::RightButton) Notify(NM_RCLICK, row, e->position().toPoint());
}

void CNRListCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
    QTreeWidget::mouseDoubleClickEvent(e);
    QTreeWidgetItem* item = itemAt(e->position().toPoint());
    // Row -1 tells the parent that the double click hit no row. Qt delivers this event in place of
    // the second press, so one NM_CLICK comes before it.
    Notify(NM_DBLCLK, item ? indexOfTopLevelItem(item) : -1, e->position().toPoint());
}
