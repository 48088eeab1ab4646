/*
 * Shows one whole picture at a time, chosen by the mouse handlers, and tells the parent of a click
 * with BN_CLICKED. The handlers only pick the picture and then hand the event to QAbstractButton,
 * whose clicked signal drives the notification. LoadSkin has to supply the pictures first, as
 * painting draws nothing while the current one is null.
 */
#include "ui/SkinButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/SkinResources.h"

CSkinButton::CSkinButton(QWidget* parent, int id) : WindowT<QAbstractButton>(parent) {
    platform::SetDlgCtrlID(this, id);
    // Without tracking, moves with no button held would not arrive and the hover picture would not
    // appear.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { platform::NotifyParent(this, platform::BN_CLICKED); });
}

int CSkinButton::LoadSkin() {
    const int ids[4] = {133, 134, 132, 135};
    for (int i = 0; i < 4; ++i) {
        pictures_[i] = LoadSkinBitmap(ids[i]);
        if (pictures_[i].isNull()) return 0;
    }
    current_ = kNormal;
    setGeometry(x(), y(), pictures_[kNormal].width(), pictures_[kNormal].height());
    update();
    return 1;
}

void CSkinButton::paintEvent(QPaintEvent*) {
    const QImage& img = pictures_[current_];
    if (img.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, img);
}

void CSkinButton::mouseMoveEvent(QMouseEvent* e) {
    current_ = (e->buttons() & Qt::LeftButton) ? kPressed : kHover;
    hover = true;
    update();
    QAbstractButton::mouseMoveEvent(e);
}

void CSkinButton::leaveEvent(QEvent* e) {
    hover = false;
    current_ = kNormal;
    update();
    QAbstractButton::leaveEvent(e);
}

void CSkinButton::mousePressEvent(QMouseEvent* e) {
    current_ = kPressed;
    QAbstractButton::mousePressEvent(e);
}
