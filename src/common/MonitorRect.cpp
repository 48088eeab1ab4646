/*
 * Looks up the screen under a window's centre and reports its full geometry.
 */
#include "common/MonitorRect.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

int GetMonitorRect(QWidget* window, platform::Rect* out) {
    if (!window || !out) return 0;
    QScreen* screen = QGuiApplication::screenAt(window->mapToGlobal(window->rect().center()));
    // screenAt returns null when the centre lies off every screen.
    if (!screen) screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;
    *out = platform::Rect::FromQRect(screen->geometry());
    return 1;
}
