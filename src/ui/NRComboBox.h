#pragma once
// The skinned drop-down list: a face from the five-cell face strip, the skin's drop button, items drawn
// on item slices. A user's choice reaches the parent as CBN_SELCHANGE; a selection set by code never
// notifies.
#include <QComboBox>

#include "platform/ui/Gdi.h"

#include "platform/ui/Window.h"

class CNRComboBox : public platform::WindowT<QComboBox> {
public:
    explicit CNRComboBox(QWidget* parent = nullptr, int id = 0);

    bool ready = false;
    bool hover = false;
    bool pressed = false;
    bool selectionMade = false;

    // The set-up step: 15-px items, the shared face images, ready.
    void Setup();
    // Adds the text of string `id` as a new item (an empty item when the string is missing, so that
    // the indices stay those of the table). Returns 0.
    int AddStringID(int id);

    // The platform's combo operations.
    int AddString(const QString& text);
    int InsertString(int index, const QString& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return count(); }
    int GetCurSel() const { return currentIndex(); }
    // Selects `index` (-1 clears) without notifying; returns the index, or -1 for one out of range.
    int SetCurSel(int index);
    QString GetLBText(int index) const { return itemText(index); }
    int SetItemData(int index, intptr_t data);
    intptr_t GetItemData(int index) const;
    int FindStringExact(int start, const QString& text) const;

    // One list item on the item slices, with the highlight frame when selected.
    static void DrawListItem(QPainter& painter, const platform::Rect& r, const QString& text, bool selected);

    // The face's state (0 disabled, 1 normal, 2 hover, 3 pressed) and cell (4: focused after a choice).
    int FaceState() const;
    int FaceCell() const;

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void OnUserChoice(int index);
};
