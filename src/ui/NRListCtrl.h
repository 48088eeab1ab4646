#pragma once
// The skinned report list: fixed 23-px rows in alternating dark colours, a selected and a marked row
// colour, and a painted 24-px header.
#include <QHeaderView>
#include <QTreeWidget>
#include <vector>

#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"

// Column formats.
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
// Extended list styles.
constexpr uint32_t LVS_EX_GRIDLINES = 0x00000001;
constexpr uint32_t LVS_EX_FULLROWSELECT = 0x00000020;

class CNRHeaderCtrl : public QHeaderView {
public:
    explicit CNRHeaderCtrl(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The record a list's row notifications (NM_CLICK, NM_DBLCLK, NM_RCLICK, LVN_ITEMCHANGED) carry.
struct NMITEMACTIVATE : platform::NMHDR {
    int iItem = -1;
    int iSubItem = 0;
    int x = 0, y = 0;  // client point of the click
};

class CNRListCtrl : public platform::WindowT<QTreeWidget> {
public:
    explicit CNRListCtrl(QWidget* parent = nullptr, int id = 0);

    platform::COLORREF evenRowColour = 0x32302B;
    platform::COLORREF oddRowColour = 0x5A5853;
    platform::COLORREF selectedRowColour = 0x1EB1FF;
    platform::COLORREF markedRowColour = 0x03C00D;
    int markedRow = -1;
    platform::COLORREF gridLineColour = 0x6C6A67;

    // LVS_EX_GRIDLINES draws lines between the cells; rows are always selected whole.
    void SetExtendedStyle(uint32_t style);
    uint32_t GetExtendedStyle() const { return extendedStyle_; }

    CNRHeaderCtrl* Header() const { return header_; }

    // The platform's list operations.
    int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = -1);
    int GetColumnCount() const { return columnCount(); }
    bool SetColumnWidth(int column, int width);
    int InsertItem(int row, const QString& text);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    bool SetItemData(int row, intptr_t data);
    intptr_t GetItemData(int row) const;
    bool DeleteItem(int row);
    bool DeleteAllItems();
    int GetItemCount() const { return topLevelItemCount(); }
    // The selected row, -1 none.
    int GetSelectedItem() const;
    // Selects `row` (-1 clears) without notifying.
    void SetSelectedItem(int row);
    bool EnsureVisible(int row);
    void RedrawItems() { viewport()->update(); }

    // The colour row `row` is painted in.
    platform::COLORREF RowColour(int row, bool selected) const;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    uint32_t FormatOf(int column) const;
    void Notify(int code, int row, const QPoint& at);
    CNRHeaderCtrl* header_;
    uint32_t extendedStyle_ = 0;
    // Column formats, read on first use and grown with the columns.
    mutable std::vector<int> formats_;
    mutable std::vector<bool> formatKnown_;
};
