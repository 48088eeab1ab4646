#pragma once
// Starts the camera simulator (tests/camsim/camsim.py) on free loopback ports, waits until it
// answers, and ends it.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace testsupport {

// Sends `request` as it stands to 127.0.0.1:port and returns everything the peer answers before it
// closes (bounded by `timeoutMs`).
QByteArray RawExchange(uint16_t port, const QByteArray& request, int timeoutMs = 10000);

// A free TCP port on 127.0.0.1 (bound and released; the simulator takes it right after).
uint16_t FreePort();

// A TCP port on 127.0.0.1 that refuses every connection while the object lives: it is bound and never
// listens, so no other test's server can take it meanwhile (as it could a released FreePort()).
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    uint16_t Port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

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

    // Test scripting on the HTTP port (see camsim/http_part.py): adds one script, e.g.
    // {"prefix": "/Basic.cgi", "action": "delay", "ms": 2000}; ClearScripts drops them all.
    bool Script(const QByteArray& json);
    bool ClearScripts();
    // POSTs `body` to a control path under /_camsim/ and returns the answer's body (empty on failure).
    QByteArray Control(const QString& path, const QByteArray& body = {});

private:
    bool Launch();

    Options options_;
    std::unique_ptr<QProcess> process_;
    uint16_t rtspPort_ = 0;
    uint16_t httpPort_ = 0;
    QString logPath_;
    QString error_;
    QString tempDir_;
    bool exitedEarly_ = false;  // the last launch ended before it was ready (e.g. a port was taken)
};

}  // namespace testsupport
