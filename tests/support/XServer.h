#pragma once
// A private X server for the tests that need a real one: Xvfb on a display number it picks itself.
#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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

// How a child test program ended: in time or not, its exit code and its output (stdout and stderr).
struct ChildRun {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Runs this test program again with only the tests of `filter`, on the X server `display` that `xvfb`
// runs, the variables of `extra` added to its environment; waits `timeoutMs` for it to end (then kills
// it), and stops the X server. The X libraries' once-per-process allocations are no leaks of ours: the
// child leaves the sanitizer's leak check off.
inline ChildRun RunTestsOnXServer(QProcess* xvfb, const QString& display, const QString& filter,
                                  const QProcessEnvironment& extra, int timeoutMs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(extra);
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    ChildRun run;
    run.finished = child.waitForFinished(timeoutMs);
    if (!run.finished) child.kill(), child.waitForFinished(5000);
    run.exitCode = child.exitCode();
    run.output = QString::fromUtf8(child.readAll());
    xvfb->terminate();
    xvfb->waitForFinished(5000);
    return run;
}

}  // namespace testsupport
