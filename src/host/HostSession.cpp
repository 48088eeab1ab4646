/*
 * Turns command-line arguments into HostOptions and carries out the chosen mode: print help or
 * version, register or unregister a library, or host the control in a window. When hosting,
 * RunHost loads the script text, and HostSession::Open shows the window, creates the control in it
 * and runs the script, in that order. A HostDriver joins in when a login or a screenshot is asked
 * for. The event loop then runs until the window closes, and teardown goes from driver to script
 * to control to window. The session's closed_ flag links the window, the script's close callback
 * and the decision whether to enter the loop at all.
 */
#include "host/HostSession.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#include "host/HostDriver.h"
#include "host/PageScript.h"

using namespace platform;

// The top-level window that reports its closing to the session. It keeps a plain pointer to the
// session, which owns it through window_ and so outlives it.
class HostSession::HostWindow final : public QWidget {
  public:
    explicit HostWindow(HostSession* owner) : owner_(owner) {
        setWindowTitle(QStringLiteral("ZelkLivePlayer"));
    }

  protected:
    void closeEvent(QCloseEvent* e) override {
        owner_->closed_ = true;
        QWidget::closeEvent(e);
    }

  private:
    HostSession* owner_;
};

namespace {

// The program's options; every one keeps the meaning it had since the first release.
struct HostCommandLine {
    // Must stay the first member: the initializers of help and version below call into it, and
    // members are initialized in declaration order.
    QCommandLineParser parser;
    QCommandLineOption help = parser.addHelpOption();
    QCommandLineOption version = parser.addVersionOption();
    QCommandLineOption registerLib{QStringLiteral("register"),
                                   QStringLiteral("Register the control library (default: the one next to the program).")};
    QCommandLineOption unregisterLib{QStringLiteral("unregister"), QStringLiteral("Unregister the control library.")};
    QCommandLineOption registry{QStringLiteral("registry"), QStringLiteral("The registration folder."),
                                QStringLiteral("DIR")};
    QCommandLineOption classId{{QStringLiteral("progid"), QStringLiteral("clsid")},
                               QStringLiteral("The control to host, by ProgID or {CLSID}."), QStringLiteral("ID")};
    QCommandLineOption size{QStringLiteral("size"), QStringLiteral("The window's client size (default 1280x800, within the screen)."),
                            QStringLiteral("WxH")};
    QCommandLineOption param{QStringLiteral("param"),
                             QStringLiteral("A property for the control, as an object tag's param (repeatable)."),
                             QStringLiteral("NAME=VALUE")};
    QCommandLineOption script{QStringLiteral("script"), QStringLiteral("The page script (default: the login page)."),
                              QStringLiteral("FILE")};
    QCommandLineOption login{QStringLiteral("login"),
                             QStringLiteral("Type USER and the password in ZELK_HOST_PASSWORD into the control's login "
                                            "form."),
                             QStringLiteral("USER")};
    QCommandLineOption screenshot{QStringLiteral("screenshot"),
                                  QStringLiteral("Save the window once the live picture moves, print where and end."),
                                  QStringLiteral("FILE.png")};
    QCommandLineOption timeout{QStringLiteral("timeout"),
                               QStringLiteral("How long --login and --screenshot may take (1 to 3600, default 90)."),
                               QStringLiteral("SECONDS")};

    HostCommandLine() {
        parser.setApplicationDescription(
            QStringLiteral("Registers the ZelkLivePlayer control library, or hosts the control in a window and runs "
                           "a page script against it."));
        parser.addOptions({registerLib, unregisterLib, registry, classId, size, param, script, login, screenshot,
                           timeout});
        parser.addPositionalArgument(QStringLiteral("LIBRARY"),
                                     QStringLiteral("With --register or --unregister: the control library."),
                                     QStringLiteral("[LIBRARY]"));
    }
};

}  // namespace

QString HostUsage() {
    HostCommandLine line;
    return line.parser.helpText();
}

// Expects a freshly constructed HostOptions: mode is written only when it differs from Host, and
// params are appended. On false, fields set before the error keep their new values, so main()
// resets the struct before parsing a second time.
bool ParseHostOptions(const QStringList& args, HostOptions* o, QString* error) {
    HostCommandLine line;
    QCommandLineParser& p = line.parser;
    // parse() skips the first list entry as the program name, hence the one put in front. Unlike
    // process(), it returns errors instead of ending the program.
    if (!p.parse(QStringList{QStringLiteral("zelk-host")} + args)) {
        *error = p.errorText();
        return false;
    }
    // Help, then version, return before the values are checked, so "--help --size abc" still shows
    // the help. An unknown option has already failed in parse().
    if (p.isSet(line.help) || p.isSet(QStringLiteral("help-all"))) {
        o->mode = HostOptions::Mode::Help;
        return true;
    }
    if (p.isSet(line.version)) {
        o->mode = HostOptions::Mode::Version;
        return true;
    }
    // The last occurrence of a repeated option wins: "--progid A --clsid B" gives B, as both names
    // belong to one option. constLast() needs a non-empty list, so callers check isSet() first.
    auto last = [&](const QCommandLineOption& option) { return p.values(option).constLast(); };
    if (p.isSet(line.registerLib) && p.isSet(line.unregisterLib)) {
        *error = QStringLiteral("--register and --unregister exclude each other.");
        return false;
    }
    if (p.isSet(line.registerLib) || p.isSet(line.unregisterLib)) {
        o->mode = p.isSet(line.registerLib) ? HostOptions::Mode::Register : HostOptions::Mode::Unregister;
    }
    const QStringList positional = p.positionalArguments();
    // Hosting takes no positional argument; registering and unregistering take at most one, the
    // library.
    if (positional.size() > (o->mode == HostOptions::Mode::Host ? 0 : 1)) {
        *error = QStringLiteral("Unexpected argument '%1'.").arg(positional.constLast());
        return false;
    }
    if (!positional.isEmpty()) o->library = positional.constFirst();
    if (p.isSet(line.registry)) o->registryDir = last(line.registry);
    if (p.isSet(line.classId)) o->classId = last(line.classId);
    if (p.isSet(line.script)) o->scriptFile = last(line.script);
    if (p.isSet(line.size)) {
        const QString v = last(line.size);
        // "1280x800" splits into "1280" and "800". "1280" or "1x2x3" does not give two parts, so
        // okW and okH stay false and the value is refused. The separator is a lower-case x only.
        QStringList wh = v.split(QLatin1Char('x'));
        bool okW = false, okH = false;
        int w = wh.size() == 2 ? wh[0].toInt(&okW) : 0;
        int h = wh.size() == 2 ? wh[1].toInt(&okH) : 0;
        if (!okW || !okH || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
            *error = QStringLiteral("--size wants WIDTHxHEIGHT, not '%1'.").arg(v);
            return false;
        }
        o->width = w;
        o->height = h;
        o->sizeGiven = true;
    }
    for (const QString& v : p.values(line.param)) {
        // Splits at the first '=': "a=b=c" gives name "a" and value "b=c", and "a=" gives an empty
        // value. An index of -1 (no '=') or 0 (no name) is refused.
        int eq = v.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            *error = QStringLiteral("--param wants NAME=VALUE, not '%1'.").arg(v);
            return false;
        }
        o->params.emplace_back(v.left(eq), v.mid(eq + 1));
        o->hasParams = true;
    }
    if (p.isSet(line.login)) o->logInUser = last(line.login);
    if (p.isSet(line.screenshot)) o->screenshot = last(line.screenshot);
    if (p.isSet(line.timeout)) {
        const QString v = last(line.timeout);
        bool ok = false;
        o->timeoutSeconds = v.toInt(&ok);
        if (!ok || o->timeoutSeconds <= 0 || o->timeoutSeconds > 3600) {
            *error = QStringLiteral("--timeout wants seconds (1 to 3600), not '%1'.").arg(v);
            return false;
        }
    }
    return true;
}

QSize HostClientSize(const HostOptions& options, const QRect& available) {
    QSize size(options.width, options.height);
    // With 1366x728 available, the default 1280x800 becomes 1280x728. A size given by --size is
    // kept even when it exceeds the screen.
    if (!options.sizeGiven && !available.isEmpty()) size = size.boundedTo(available.size());
    return size;
}

QString DefaultPageScript() {
    // Registers the resource explicitly, which Qt requires when resources are linked in from a
    // static library. It has to come before the file is opened.
    Q_INIT_RESOURCE(host);
    QFile f(QStringLiteral(":/host/DefaultPage.js"));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

HostSession::HostSession(HostOutput output)
    : output_(std::move(output)), site_(std::make_unique<ControlSite>()) {}

HostSession::~HostSession() {
    Shutdown();
}

QWidget* HostSession::Window() const {
    return window_.get();
}

// On false the window may already exist and be shown; Shutdown(), at the latest from the
// destructor, clears up that state too.
bool HostSession::Open(const HostOptions& options, const QString& script, const QString& scriptName,
                       QString* error) {
    window_ = std::make_unique<HostWindow>(this);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = HostClientSize(options, screen ? screen->availableGeometry() : QRect());
    window_->resize(size);
    window_->show();
    // A null params pointer tells the site that no --param was given, which differs from passing
    // an empty list.
    if (!site_->Create(options.classId, window_.get(), QRect(QPoint(0, 0), size),
                       options.hasParams ? &options.params : nullptr, error))
        return false;
    script_ = std::make_unique<PageScript>(site_.get(), output_, [this] { CloseWindow(); });
    // The result is not used: a script that throws has reported its error through output_, and the
    // page stays open.
    script_->Run(script, scriptName);
    return true;
}

void HostSession::CloseWindow() {
    // close() delivers closeEvent() synchronously, which sets closed_ as well. The assignment
    // below also covers a call made while there is no window; repeated calls do nothing more.
    if (window_ && !closed_) window_->close();
    closed_ = true;
}

// Runs twice in a normal session, from RunHost and again from the destructor. The second pass
// finds script_ and window_ empty, but site_ is never reset, so ControlSite::Shutdown() is called
// again.
void HostSession::Shutdown() {
    if (script_) script_->Stop();
    site_->Shutdown();
    script_.reset();
    window_.reset();
}

int RegisterLibrary(const QString& library, bool unregister, const HostOutput& output) {
    QString error;
    std::unique_ptr<ComServer> server = ComServer::Load(library, &error);
    if (!server) {
        output(error);
        return 1;
    }
    HRESULT hr = unregister ? server->UnregisterServer() : server->RegisterServer();
    if (Failed(hr)) {
        // The three-argument arg() substitutes in one pass, so a "%3" inside the library path is
        // printed as it stands; chained calls would replace it.
        output(QStringLiteral("%1 of %2 failed (%3)")
                   .arg(unregister ? QStringLiteral("unregistration") : QStringLiteral("registration"),
                        library, HResultText(hr)));
        return 1;
    }
    output(QStringLiteral("%1 %2").arg(
        unregister ? QStringLiteral("unregistered") : QStringLiteral("registered"), library));
    return 0;
}

QString TakeEnvironmentSecret(const char* name) {
    char* value = std::getenv(name);
    if (!value) return QString();
    // fromUtf8() makes a copy, which must happen before the wipe because getenv() points into the
    // environment's own storage.
    const QString secret = QString::fromUtf8(value);
    // The text itself is wiped, not only unlinked from the environment: the process's first
    // environment stays readable (as /proc/<pid>/environ) for as long as the process runs.
    std::memset(value, 0, std::strlen(value));
    ::unsetenv(name);
    return secret;
}

int RunHost(const HostOptions& options, const HostOutput& output) {
    // Set ahead of the switch so that it is in place before a library is loaded or the control is
    // created.
    if (!options.registryDir.isEmpty()) qputenv("ZELK_REGISTRY_DIR", options.registryDir.toUtf8());
    switch (options.mode) {
        case HostOptions::Mode::Help:
            output(HostUsage());
            return 0;
        case HostOptions::Mode::Version:
            output(QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(),
                                               QCoreApplication::applicationVersion()));
            return 0;
        case HostOptions::Mode::Register:
        case HostOptions::Mode::Unregister: {
            QString library = options.library.isEmpty() ? QCoreApplication::applicationDirPath() +
                                                              QStringLiteral("/libzelkliveplayer.so")
                                                        : options.library;
            return RegisterLibrary(library, options.mode == HostOptions::Mode::Unregister, output);
        }
        case HostOptions::Mode::Host:
            break;
    }
    QString script;
    QString scriptName = QStringLiteral("DefaultPage.js");
    if (options.scriptFile.isEmpty()) {
        script = DefaultPageScript();
    } else {
        QFile f(options.scriptFile);
        if (!f.open(QIODevice::ReadOnly)) {
            output(QStringLiteral("cannot read %1").arg(options.scriptFile));
            return 1;
        }
        script = QString::fromUtf8(f.readAll());
        scriptName = options.scriptFile;
    }
    HostSession session(output);
    QString error;
    if (!session.Open(options, script, scriptName, &error)) {
        output(error);
        return 1;
    }
    int status = 0;
    std::unique_ptr<HostDriver> driver;
    if (!options.logInUser.isEmpty() || !options.screenshot.isEmpty()) {
        HostDriver::Options d;
        d.user = options.logInUser;
        d.password = TakeEnvironmentSecret("ZELK_HOST_PASSWORD");
        d.screenshot = options.screenshot;
        // The parser's limit of 3600 seconds keeps this at 3,600,000 at most, well within an int.
        d.timeoutMs = options.timeoutSeconds * 1000;
        // The callback captures session, status, options and output by reference, so the driver
        // must not outlive them. With --login alone the window stays open after the report; with
        // --screenshot it is closed, which ends the event loop.
        driver = std::make_unique<HostDriver>(session.Window(), d, [&](bool ok, const QString& message) {
            output(message);
            if (!ok) status = 1;
            if (!options.screenshot.isEmpty()) session.CloseWindow();
        });
    }
    // The script may have closed the window while Open() was still running. Entering the loop then
    // would leave no window whose closing could end it.
    if (!session.Closed()) {
        QApplication::setQuitOnLastWindowClosed(true);
        QApplication::exec();
    }
    // The driver holds the window pointer, so it goes before Shutdown() destroys the window.
    driver.reset();
    session.Shutdown();
    return status;
}
