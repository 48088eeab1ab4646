// zelk-host: registers the control library, or hosts the control and runs a page script against it.
#include <QApplication>
#include <cstdio>

#include "host/HostSession.h"

int main(int argc, char** argv) {
    // Built before the options are read, since QCoreApplication::arguments() needs the application
    // object.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelk-host"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELK_VERSION));
    HostOptions options;
    QString error;
    QStringList args = QCoreApplication::arguments().mid(1);
    auto print = [](const QString& line) {
        QByteArray text = line.toUtf8();
        // Adds a newline only where the line has none, so text with or without one prints the
        // same.
        if (!text.endsWith('\n')) text += '\n';
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        // Flushed on each call, so a reader on a pipe sees the line without waiting for the buffer
        // to fill.
        std::fflush(stdout);
    };
    if (!ParseHostOptions(args, &options, &error)) {
        std::fprintf(stderr, "zelk-host: %s\nTry 'zelk-host --help' for more information.\n",
                     error.toUtf8().constData());
        return 2;
    }
    return RunHost(options, print);
}
