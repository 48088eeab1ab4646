#pragma once
// The login form's picture button: four whole bitmaps (normal, hover, pressed and a spare).
#include <QAbstractButton>
#include <QImage>

#include "platform/ui/Window.h"

class CSkinButton : public platform::WindowT<QAbstractButton> {
public:
    explicit CSkinButton(QWidget* parent = nullptr, int id = 0);

    // Loads the bitmaps 133 (normal), 134 (hover), 132 (pressed), 135; 0 at the first that fails. Then
    // the button takes the normal bitmap's size at its present position.
    int LoadSkin();

    enum Picture { kNormal, kHover, kPressed, kSpare };
    Picture Current() const { return current_; }
    bool hover = false;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QImage pictures_[4];
    Picture current_ = kNormal;
};
