#pragma once
// The skinned edit box: dark colours, an optional character filter (space to '}' and backspace, never
// '&'; it governs typed, pasted and dropped text alike, while editing and navigation keys always reach
// the edit), and WM_EDIT_FOCUSED to the parent on focus.
#include <QLineEdit>

#include "platform/ui/Window.h"

class CNREdit : public platform::WindowT<QLineEdit> {
public:
    explicit CNREdit(QWidget* parent = nullptr, int id = 0);

    bool ready = true;
    bool filter = false;

    // True for a character the filter lets through.
    static bool Passes(QChar c);
    // `text` without the characters the filter refuses.
    static QString Filtered(const QString& text);

    void SetLimitText(int chars) { setMaxLength(chars > 0 ? chars : 32767); }
    const QBrush* CtlColorReflect(platform::CtlColorDC& dc, int kind) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};
