#pragma once
// A private X server for the tests that need a real one: Xvfb on a display number it picks itself.
#include <QByteArray>
#include <QProcess>
#include <QString>

#include "platform/Message.h"

namespace testsupport {

// Starts Xvfb (a screen of `screen`, 1280 x 1024 by default, no TCP) in `xvfb` and returns its display
// name (":N"); an empty text when it cannot run (the process is then not running) or does not report a
// display within 20 seconds.
inline QString StartXServer(QProcess* xvfb, const QString& screen = QStringLiteral("1280x1024x24")) {
    xvfb->start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
    if (!xvfb->waitForStarted(10000)) return {};
    QByteArray display;
    const bool reported = platform::PumpUntil(
        [&] {
            xvfb->waitForReadyRead(50);
            display += xvfb->readAllStandardOutput();
            return display.contains('\n');
        },
        20000);
    return reported ? QStringLiteral(":") + QString::fromLatin1(display.trimmed()) : QString();
}

}  // namespace testsupport
