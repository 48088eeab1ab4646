#pragma once
// Skinned check boxes and radio buttons. The state changes on the press; the release posts one
// WM_COMMAND (wParam = control id, lParam = this button's handle) to the parent, wherever the mouse is.
#include <QAbstractButton>

#include "platform/ui/ImageList.h"
#include "platform/ui/Window.h"

// Button types (the low four style bits).
constexpr uint32_t BS_PUSHBUTTON = 0;
constexpr uint32_t BS_CHECKBOX = 2;
constexpr uint32_t BS_AUTOCHECKBOX = 3;
constexpr uint32_t BS_RADIOBUTTON = 4;
constexpr uint32_t BS_AUTORADIOBUTTON = 9;
constexpr uint32_t BS_TYPEMASK = 0x0F;

class CNRCheckButton : public platform::WindowT<QAbstractButton> {
public:
    // `style`'s button type decides radio or check box.
    CNRCheckButton(QWidget* parent, int id, uint32_t style, const QString& text = {});

    int controlId = -1;
    QWidget* parentWindow = nullptr;
    const platform::ImageList* glyphList;  // default g_IlCheckGlyphs
    bool hover = false;
    bool clickPending = false;
    bool radio = false;
    bool checkState = false;
    platform::COLORREF backColour;

    void SetCheck(bool state);
    void SetTextID(int stringId);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
};
