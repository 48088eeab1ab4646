#include "platform/ui/Controls.h"

#include <QPainter>

namespace platform {

StaticText::StaticText(QWidget* parent, int id, const QString& text) : WindowT<QLabel>(parent) {
    SetDlgCtrlID(this, id);
    setText(text);
    setAutoFillBackground(true);
}

void StaticText::paintEvent(QPaintEvent* e) {
    ApplyCtlColor(this, QueryCtlColor(this, CTLCOLOR_STATIC));
    QLabel::paintEvent(e);
}

GroupBox::GroupBox(QWidget* parent, int id, const QString& title) : WindowT<QGroupBox>(parent) {
    SetDlgCtrlID(this, id);
    setTitle(title);
}

void GroupBox::paintEvent(QPaintEvent* e) {
    ApplyCtlColor(this, QueryCtlColor(this, CTLCOLOR_STATIC));
    QGroupBox::paintEvent(e);
}

}  // namespace platform
