#pragma once
// Starts the camera simulator (tests/camsim/camsim.py) on free loopback ports, waits until it
// answers, and ends it.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace testsupport {

// A free TCP port on 127.0.0.1 (bound and released; the simulator takes it right after).
uint16_t FreePort();

class CamSim {
public:
    struct Options {
        bool rtsp = true;
        bool http = false;
        QStringList extraArgs;
    };
    CamSim();
    ~CamSim();

    // Starts with fresh ports; false (and the reason in Error()) when it does not come up in time.
    bool Start(const Options& options);
    bool Start() { return Start(Options{}); }
    // Starts again on the same ports (after Stop).
    bool Restart();
    void Stop();
    bool Running() const;

    uint16_t RtspPort() const { return rtspPort_; }
    uint16_t HttpPort() const { return httpPort_; }
    QString RtspUrl(const QString& mount) const;  // "rtsp://127.0.0.1:<port><mount>"
    QString LogPath() const { return logPath_; }
    QStringList LogLines() const;
    QString Error() const { return error_; }

private:
    bool Launch();

    Options options_;
    std::unique_ptr<QProcess> process_;
    uint16_t rtspPort_ = 0;
    uint16_t httpPort_ = 0;
    QString logPath_;
    QString error_;
    QString tempDir_;
};

}  // namespace testsupport
