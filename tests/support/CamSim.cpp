/*
 * Runs the camera simulator as a Python child process and talks to it over plain loopback sockets.
 * Start picks free ports and hands over to Launch, which builds the command line and waits for
 * READY on the child's standard output; Stop ends the child but keeps ports and options for
 * Restart. Scripts and queries pass through Control, which wraps them in a small HTTP request for
 * RawExchange. The log lives in a temporary folder that lasts as long as the object.
 */
#include "support/CamSim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <csignal>
#include <sys/time.h>
#include <unistd.h>

#include <QDir>
#include <QProcessEnvironment>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace testsupport {

// Binding to port 0 lets the system choose, and getsockname reads the choice back. Returns 0 on
// failure, which Launch treats as a port not wanted.
uint16_t FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        socklen_t len = sizeof addr;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

// The socket is bound but listen is never called, so the system itself turns connections away. The
// port stays 0 if binding fails.
RefusingPort::RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
}

QByteArray RawExchange(uint16_t port, const QByteArray& request, int timeoutMs) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    // The time is split into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs. The
    // limits hold for each single send or recv, not for the exchange as a whole.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    QByteArray out;
    // MSG_NOSIGNAL turns a send to a closed connection into an error; otherwise SIGPIPE would end
    // the test program. A send that takes only part of the request counts as failed, and the
    // result is empty.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, request.constData(), request.size(), MSG_NOSIGNAL) == request.size()) {
        char buf[65536];
        for (;;) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // Zero means the peer closed, a negative value an error or timeout. Either way the
            // caller gets what has arrived so far.
            if (n <= 0) break;
            out.append(buf, n);
        }
    }
    ::close(fd);
    return out;
}

CamSim::CamSim() {
    QTemporaryDir dir;
    // The local object goes away at the end of the constructor, but the folder must stay; the
    // destructor removes it.
    dir.setAutoRemove(false);
    tempDir_ = dir.path();
    logPath_ = tempDir_ + "/camsim.log";
}

CamSim::~CamSim() {
    Stop();
    // An empty path would make QDir mean the current folder, which must not be deleted.
    if (!tempDir_.isEmpty()) QDir(tempDir_).removeRecursively();
}

bool CamSim::Start(const Options& options) {
    Stop();
    options_ = options;
    // A port found free can be taken by another test's simulator before this one listens on it: the
    // simulator then ends at once, and gets fresh ports.
    for (int attempt = 0;; ++attempt) {
        rtspPort_ = options.rtsp ? FreePort() : 0;
        httpPort_ = options.http ? FreePort() : 0;
        if (Launch()) return true;
        // At most three launches, and another one only if the simulator ended by itself. One that
        // keeps running but stays silent for 30 seconds is not tried again.
        if (!exitedEarly_ || attempt == 2) return false;
    }
}

bool CamSim::Restart() {
    Stop();
    return Launch();
}

bool CamSim::Launch() {
    process_ = std::make_unique<QProcess>();
    // A test that dies must not leave its simulator running: the simulator ends with its parent.
    QStringList args{QStringLiteral(ZELK_CAMSIM), "--host", "127.0.0.1", "--log", logPath_, "--die-with-parent"};
    if (rtspPort_) args << "--rtsp-port" << QString::number(rtspPort_);
    if (httpPort_) args << "--http-port" << QString::number(httpPort_);
    args << options_.extraArgs;
    // Error output goes straight to the test's own, while standard output stays readable for the
    // READY check.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The tests point XDG_CACHE_HOME at a fresh folder; GStreamer would then rebuild its plugin registry
    // at every start. Share one registry file between all simulator runs instead.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The user id in the name gives each user a registry file of their own in the shared temporary
    // folder.
    env.insert("GST_REGISTRY_1_0", QDir::tempPath() + QStringLiteral("/zelk-camsim-gst-registry-%1.bin").arg(getuid()));
    process_->setProcessEnvironment(env);
    process_->start("/usr/bin/python3", args);
    if (!process_->waitForStarted(10000)) {
        error_ = "camsim did not start: " + process_->errorString();
        process_.reset();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    exitedEarly_ = false;
    while (timer.elapsed() < 30000) {
        // Short waits of 200 ms let the loop notice an early exit soon. Output is collected
        // because READY may arrive split over two reads.
        if (process_->waitForReadyRead(200)) out += process_->readAllStandardOutput();
        if (out.contains("READY")) return true;
        if (process_->state() == QProcess::NotRunning) {
            exitedEarly_ = true;
            break;
        }
    }
    error_ = "camsim did not get ready; output: " + QString::fromUtf8(out);
    Stop();
    return false;
}

// Asks the process to end and kills it only if it is still there after five seconds. Does nothing
// when no process exists, so it can be called repeatedly.
void CamSim::Stop() {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
}

bool CamSim::Running() const { return process_ && process_->state() == QProcess::Running; }

QString CamSim::RtspUrl(const QString& mount) const {
    return QStringLiteral("rtsp://127.0.0.1:%1%2").arg(rtspPort_).arg(mount);
}

// An empty result can mean a failed exchange, a status other than 200 or an answer without a body.
// The 4 skips the blank line that ends the head.
QByteArray CamSim::Control(const QString& path, const QByteArray& body) {
    QByteArray req = "POST " + path.toUtf8() + " HTTP/1.0\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\n\r\n" + body;
    QByteArray answer = RawExchange(httpPort_, req);
    qsizetype at = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/1.0 200") || at < 0) return {};
    return answer.mid(at + 4);
}

bool CamSim::Script(const QByteArray& json) { return Control("/_camsim/script", json) == "ok"; }
bool CamSim::ClearScripts() { return Control("/_camsim/clear") == "ok"; }

// Reads the file afresh on each call; before the log exists the list is empty.
QStringList CamSim::LogLines() const {
    QFile f(logPath_);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace testsupport
