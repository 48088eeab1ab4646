/*
 * Runs the real program on a virtual X display against a simulated camera, drives it with xdotool
 * and judges it from screenshots and the camera's request log. SetUp brings up the display and the
 * environment that every tool and the program are started with; StartProgram then needs both, and
 * LogIn needs the form StartProgram waits for. Input goes out through X(), and its effect is
 * awaited by polling with Until, on which Moves, Logged and the tests' own conditions rest. A log
 * position must be taken before the action whose requests are looked for. Shot keeps its latest
 * picture in last_, which tests and TearDown read again.
 */
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>

#include "support/XServer.h"

namespace e2e {

// The part of r, from 0 to 1, that has exactly the colour rgb: 30 matching pixels of 120 give
// 0.25. The top byte of each pixel is masked off, so rgb must be passed with a zero top byte or
// nothing matches. A null image gives 0 rather than a division by zero.
double Share(const QImage& image, const QRect& r, QRgb rgb) {
    const QImage x = image.copy(r).convertToFormat(QImage::Format_RGB32);
    if (x.isNull()) return 0;
    qint64 n = 0;
    for (int y = 0; y < x.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(x.constScanLine(y));
        for (int i = 0; i < x.width(); ++i) n += (row[i] & 0xFFFFFF) == rgb;
    }
    return double(n) / (double(x.width()) * x.height());
}

// Like Share, but for a range of colours, so shading and smoothed edges still count: (230, 140,
// 30) is counted, (255, 200, 0) is not because its green is above 180.
double OrangeShare(const QImage& image, const QRect& r) {
    const QImage x = image.copy(r).convertToFormat(QImage::Format_RGB32);
    if (x.isNull()) return 0;
    qint64 n = 0;
    for (int y = 0; y < x.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(x.constScanLine(y));
        for (int i = 0; i < x.width(); ++i)
            n += qRed(row[i]) >= 190 && qGreen(row[i]) >= 100 && qGreen(row[i]) <= 180 && qBlue(row[i]) <= 80;
    }
    return double(n) / (double(x.width()) * x.height());
}

// A count, not a share, so thresholds used with it depend on the size of the text or picture
// looked for. A null image has no rows and gives 0.
int WhitePixels(const QImage& image, const QRect& r) {
    const QImage x = image.copy(r).convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < x.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(x.constScanLine(y));
        for (int i = 0; i < x.width(); ++i)
            n += qRed(row[i]) >= 250 && qGreen(row[i]) >= 250 && qBlue(row[i]) >= 250;
    }
    return n;
}

namespace {

// Runs a tool to its end (bounded); its exit code, -1 when it did not end in time.
int RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env,
            QByteArray* out = nullptr, int ms = 30000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // Also false when the program could not be started, so that case returns -1 too. In both cases
    // out is left untouched.
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    if (out) *out = p.readAllStandardOutput();
    // After a crash the exit code means nothing, so it is reported as -1 and cannot pass for
    // success.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

void ProgramOnX::SetUp() {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is missing: scripts/setup installs it";
    ASSERT_TRUE(dir_.isValid());
    display_ = testsupport::StartXServer(&xvfb_, QStringLiteral("1024x768x24"));
    ASSERT_FALSE(display_.isEmpty()) << "Xvfb gave no display";

    // Built only now because it carries the display's name. The data, config and cache directories
    // lie under dir_, so a run neither reads nor changes the settings of the user who starts the
    // tests.
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DISPLAY", display_);
    env_.insert("QT_QPA_PLATFORM", "xcb");
    for (const char* xdg : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env_.insert(xdg, dir_.path() + "/" + xdg);
    env_.insert("ZELK_CONFIG_DIR", dir_.path() + "/config");
    // The OpenGL driver's once-per-process allocation is reported from a library unloaded at exit,
    // which no suppression can name; the program's own leaks are covered by the in-process tests.
    env_.insert("ASAN_OPTIONS", env_.value("ASAN_OPTIONS") + ":detect_leaks=0");
}

// Runs even when SetUp stopped at a failed assertion, hence the checks for a missing picture and a
// server that is not running. The program goes before the X server, since it is a client of that
// display.
void ProgramOnX::TearDown() {
    if (HasFailure() && !last_.isNull()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString path = QDir::tempPath() + QStringLiteral("/zelk-e2e-%1.png").arg(info->name());
        if (last_.save(path)) std::printf("the last screenshot: %s\n", path.toUtf8().constData());
    }
    StopProgram();
    if (xvfb_.state() != QProcess::NotRunning) {
        xvfb_.terminate();
        if (!xvfb_.waitForFinished(5000)) xvfb_.kill();
        xvfb_.waitForFinished(5000);
    }
}

// Asks the program to end, and kills it after 10 seconds. Tests may call this themselves between
// rounds; TearDown's later call then finds host_ empty and skips that part.
void ProgramOnX::StopProgram() {
    if (host_) {
        host_->terminate();
        if (!host_->waitForFinished(10000)) {
            host_->kill();
            host_->waitForFinished(5000);
        }
        host_.reset();
    }
    sim_.Stop();
}

// The camera starts first because its HTTP port goes into the program's parameters. A failed
// assertion only leaves this method, so a caller must check for it before going on.
void ProgramOnX::StartProgram(const QString& recordingsDir) {
    testsupport::CamSim::Options o;
    o.rtsp = true;
    o.http = true;
    o.extraArgs << "--cgi-password" << kPassword;
    if (!recordingsDir.isEmpty()) o.extraArgs << "--sd-dir" << recordingsDir;
    ASSERT_TRUE(sim_.Start(o)) << sim_.Error().toStdString();
    // As scripts/demo does: the camera reports the ports the simulator really listens on.
    ASSERT_EQ(sim_.Control("/_camsim/cgi/set",
                           QStringLiteral(R"({"store": {"network": {"rtspport": "%1", "httpport": "%2"}}})")
                               .arg(sim_.RtspPort())
                               .arg(sim_.HttpPort())
                               .toUtf8()),
              "ok");

    const QStringList registry{"--registry", dir_.path() + "/registry"};
    // Registration is a run of its own that must end before the real start, which reads the same
    // registry directory.
    ASSERT_EQ(RunTool(QStringLiteral(ZELK_HOST_PROGRAM), registry + QStringList{"--register"}, env_), 0);
    host_ = std::make_unique<QProcess>();
    host_->setProcessEnvironment(env_);
    // Error output goes straight to the test's own, so HostOutput holds standard output only.
    host_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host_->start(QStringLiteral(ZELK_HOST_PROGRAM),
                 registry + QStringList{"--param", "http_address=127.0.0.1", "--param",
                                        QStringLiteral("http_port=%1").arg(sim_.HttpPort())});
    ASSERT_TRUE(host_->waitForStarted(10000));
    ASSERT_TRUE(
        Until([&] { return Share(Shot(), at::kLogInForm.adjusted(5, 5, -5, -5), kLogInBack) > 0.4; }, 60000))
        << "no login form; program output: " << HostOutput().toStdString();
}

void ProgramOnX::LogIn() {
    const int from = LogSize();
    Click(at::kUserId);
    // The program's window takes the keyboard focus when it handles the click: from then on it is
    // the one that gets the keys.
    ASSERT_TRUE(Until([&] { return HasInputFocus(); })) << "the program never took the click into the form:\n"
                                                        << WindowTree().toStdString();
    Type("admin");
    Click(at::kPassword);
    Type(kPassword);
    Keys({"Return"});
    ASSERT_TRUE(Logged(from, "/Account.cgi?id=admin&", 30000)) << LogSince(from).join('\n').toStdString();
    ASSERT_TRUE(Until([&] { return WhitePixels(Shot(), at::kSingleView) > 200; }, 60000))
        << "no live picture";
    ASSERT_TRUE(Moves(at::kSingleView)) << "the live picture stands still";
}

void ProgramOnX::X(const QStringList& args) {
    ASSERT_EQ(RunTool(QStringLiteral("xdotool"), args, env_), 0) << args.join(' ').toStdString();
}

// All clicks go in one xdotool call, 60 ms apart, so that times = 2 is taken as a double click.
void ProgramOnX::Click(QPoint p, int times) {
    X({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "--repeat",
       QString::number(times), "--delay", "60", "1"});
}

void ProgramOnX::Type(const QString& text) {
    X({"type", "--delay", "30", text});
}

void ProgramOnX::Keys(const QStringList& keys) {
    X(QStringList{"key", "--delay", "30"} + keys);
}

// The name becomes an anchored regular expression, so longer titles don't count. xdotool fails
// when nothing matches, which gives 0. Trimming matters: "12\n34\n" would otherwise split into
// three pieces instead of two.
int ProgramOnX::Windows(const QString& name) {
    QByteArray ids;
    if (RunTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^" + name + "$"}, env_,
                &ids) != 0)
        return 0;
    return static_cast<int>(ids.trimmed().split('\n').size());
}

bool ProgramOnX::HasInputFocus() {
    QByteArray focused, mine;
    if (RunTool(QStringLiteral("xdotool"), {"getwindowfocus"}, env_, &focused) != 0) return false;
    if (RunTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^ZelkLivePlayer$"}, env_,
                &mine) != 0)
        return false;
    const QByteArray id = focused.trimmed();
    // Compares whole lines, so the id 41 does not match a window 4194.
    return !id.isEmpty() && mine.split('\n').contains(id);
}

QString ProgramOnX::WindowTree() {
    QByteArray tree;
    RunTool(QStringLiteral("xwininfo"), {"-root", "-tree"}, env_, &tree);
    return QString::fromUtf8(tree);
}

QImage ProgramOnX::Shot() {
    QByteArray png;
    if (RunTool(QStringLiteral("import"), {"-display", display_, "-window", "root", "png:-"}, env_, &png) !=
        0)
        return {};
    // Replaced only when the tool succeeds. After a successful Until, last_ is therefore the very
    // picture that met the condition, which tests rely on to avoid taking a newer one.
    last_ = QImage::fromData(png, "PNG");
    return last_;
}

// Tries the condition at least once, even with ms = 0. The time is checked only between tries, so
// a slow condition can run past the limit.
bool ProgramOnX::Until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (done()) return true;
        if (t.elapsed() >= ms) return false;
        // The program needs the machine more than this loop does.
        QThread::msleep(50);
    }
}

// Each new shot is compared with the first one, not with the one before; one differing pixel
// inside r is enough.
bool ProgramOnX::Moves(const QRect& r, int ms) {
    const QImage first = Shot().copy(r);
    return Until([&] { return Shot().copy(r) != first; }, ms);
}

bool ProgramOnX::MovesBoth(const QRect& a, const QRect& b, int ms) {
    const QImage shot = Shot();
    const QImage firstA = shot.copy(a), firstB = shot.copy(b);
    // Each flag stays set once its area has changed, so the two pictures need not change in the
    // same shot.
    bool movedA = false, movedB = false;
    return Until(
        [&] {
            const QImage now = Shot();
            movedA = movedA || now.copy(a) != firstA;
            movedB = movedB || now.copy(b) != firstB;
            return movedA && movedB;
        },
        ms);
}

// With from equal to the present log size this is empty; lines added later then appear from index
// 0.
QStringList ProgramOnX::LogSince(int from) const {
    return sim_.LogLines().mid(from);
}

bool ProgramOnX::Logged(int from, const QString& text, int ms) {
    return Until(
        [&] {
            for (const QString& line : LogSince(from))
                if (line.contains(text)) return true;
            return false;
        },
        ms);
}

QJsonObject ProgramOnX::Store() {
    return QJsonDocument::fromJson(sim_.Control("/_camsim/cgi/store")).object()["store"].toObject();
}

// Lists what differs as "group.key=value": serverport going from "5000" to "5002" gives
// "network.serverport=5002". A group absent before counts as empty, so all its keys are listed.
// The second loop finds keys that have gone.
QStringList ProgramOnX::Changes(const QJsonObject& before, const QJsonObject& after) {
    QStringList out;
    for (auto g = after.begin(); g != after.end(); ++g) {
        const QJsonObject a = g.value().toObject(), b = before[g.key()].toObject();
        for (auto k = a.begin(); k != a.end(); ++k)
            if (b[k.key()] != k.value()) out << g.key() + "." + k.key() + "=" + k.value().toString();
        for (auto k = b.begin(); k != b.end(); ++k)
            if (!a.contains(k.key())) out << g.key() + "." + k.key() + "=<none>";
    }
    return out;
}

QString ProgramOnX::HostOutput() {
    if (host_) {
        // No event loop runs here, so this short wait is what lets QProcess take in new output.
        // Reading drains it, hence the text is gathered in hostOutput_, which can still be asked
        // for after the program has stopped.
        host_->waitForReadyRead(50);
        hostOutput_ += QString::fromUtf8(host_->readAllStandardOutput());
    }
    return hostOutput_;
}

}  // namespace e2e
