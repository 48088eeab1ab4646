// zelk-host: registers the control library, or hosts the control and runs a page script against it.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

#include "host/HostSession.h"

int main(int argc, char** argv) {
    auto print = [](const QString& line) {
        QByteArray text = line.toUtf8();
        if (!text.endsWith('\n')) text += '\n';
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        std::fflush(stdout);
    };
    // Help, version, registration and unregistration need no display: the options are read before any
    // window system is reached. Anything else (or options of Qt's own, which only the widget application
    // takes) goes through the widget application.
    QStringList early;
    for (int i = 1; i < argc; ++i) early.append(QString::fromLocal8Bit(argv[i]));
    HostOptions options;
    QString error;
    std::unique_ptr<QCoreApplication> app;
    if (ParseHostOptions(early, &options, &error) && options.mode != HostOptions::Mode::Host) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
        options = HostOptions{};
        error.clear();
        if (!ParseHostOptions(QCoreApplication::arguments().mid(1), &options, &error)) {
            std::fprintf(stderr, "zelk-host: %s\nTry 'zelk-host --help' for more information.\n",
                         error.toUtf8().constData());
            return 2;
        }
    }
    QCoreApplication::setApplicationName(QStringLiteral("zelk-host"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELK_VERSION));
    return RunHost(options, print);
}
