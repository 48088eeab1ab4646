#pragma once
// Shared pieces of the area-editor tests: a live display window of a given size, real mouse events on
// it, a picture presented on it, and the simulator's setter log.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QStringList>

#include "media/DispWnd.h"
#include "platform/ui/Window.h"
#include "support/CamSim.h"

namespace areatest {

// A display window of `width` x `height` inside a shown host.
struct Display {
    Display(int width, int height) {
        host.resize(width + 100, height + 100);
        host.show();
        wnd.Create(&host);
        wnd.setGeometry(0, 0, width, height);
        wnd.show();
        QCoreApplication::processEvents();
    }
    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at) {
        QMouseEvent e(type, at, wnd.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&wnd, &e);
    }
    // A left-button drag from `from` through the middle to `to`.
    void Drag(QPoint from, QPoint to) {
        Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
        Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, (from + to) / 2);
        Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to);
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
    }
    void RightClick(QPoint at) {
        Send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, at);
        Send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, at);
    }
    // Presents a plain grey picture of the client size and draws the active editor's overlay on it, as
    // the drawing thread does after each frame; returns what the window shows.
    QImage Frame() {
        QImage picture(wnd.size(), QImage::Format_RGB32);
        picture.fill(QColor(40, 40, 40));
        wnd.PresentImage(picture);
        wnd.DrawOverlay();
        return wnd.PresentedImage();
    }

    platform::Window host;
    DispWnd wnd;
};

inline QColor Rgb(platform::COLORREF c) { return platform::ToQColor(c); }

// The CGI requests the simulator logged from line `mark` on, as their targets without the sign-in part.
inline QStringList CgiTargets(const testsupport::CamSim& sim, int mark) {
    QStringList out;
    const QStringList lines = sim.LogLines();
    for (int i = mark; i < lines.size(); ++i) {
        if (!lines[i].startsWith("CGI ")) continue;
        out << lines[i].section(' ', 2, 2).replace("root.sign.otpcode=***&", "");
    }
    return out;
}

// Clicks a push button with the mouse (press and release on its centre).
inline void Click(QWidget* button) {
    const QPoint at = button->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &release);
}

}  // namespace areatest
