#pragma once
// Plain controls of the dialogs (labels and group boxes) that take their colours from the control-colour
// request (CTLCOLOR_STATIC) each time they paint, so that a page's colour handler styles them. A label's
// text is plain text, never markup.
#include <QGroupBox>
#include <QLabel>

#include "platform/ui/Window.h"

namespace platform {

class StaticText : public WindowT<QLabel> {
public:
    explicit StaticText(QWidget* parent = nullptr, int id = 0, const QString& text = {});

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool PaintWrappedByInk(const QRect& box);
};

class GroupBox : public WindowT<QGroupBox> {
public:
    explicit GroupBox(QWidget* parent = nullptr, int id = 0, const QString& title = {});

protected:
    void paintEvent(QPaintEvent* e) override;
};

}  // namespace platform
