#pragma once
// zelk-host, the program that stands in for the browser: it registers and unregisters the control
// library, or hosts the control in a top-level window and runs a page script against it.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "host/ControlSite.h"

class PageScript;
class QWidget;

struct HostOptions {
    enum class Mode { Host, Register, Unregister, Help, Version };
    Mode mode = Mode::Host;
    QString library;  // --register/--unregister: the library (default: next to the program)
    QString classId = QStringLiteral("ZELKLIVEPLAYER.ZelkLivePlayerCtrl.1");  // --progid or --clsid
    int width = 1280;  // --size; by default the size the layouts fit, within the screen's free area
    int height = 800;
    bool sizeGiven = false;
    bool hasParams = false;  // any --param: loaded like an object tag's params, else a reset
    ControlSite::Params params;
    QString scriptFile;       // --script; empty: the default page
    QString registryDir;      // --registry: the registration folder
    QString logInUser;        // --login USER: types USER and $ZELK_HOST_PASSWORD into the login form
    QString screenshot;       // --screenshot FILE: saves the window at the first live picture and ends
    int timeoutSeconds = 90;  // --timeout: how long --login and --screenshot may take
};

// Parses the program's arguments (without the program name); on false, `error` says what is wrong.
bool ParseHostOptions(const QStringList& args, HostOptions* options, QString* error);
QString HostUsage();
// The window's client size: the one --size gave, else the default bounded by the screen's available
// area (`available`; an empty one bounds nothing).
QSize HostClientSize(const HostOptions& options, const QRect& available);
QString DefaultPageScript();

using HostOutput = std::function<void(const QString& line)>;

// One hosted page: the window, the control in it and the script.
class HostSession {
  public:
    explicit HostSession(HostOutput output);
    ~HostSession();

    bool Open(const HostOptions& options, const QString& script, const QString& scriptName, QString* error);
    // True once the window was closed (by the user or by the script).
    bool Closed() const { return closed_; }
    void CloseWindow();
    // Script stop, then the control's shutdown in the browser's order; the window goes last.
    void Shutdown();
    ControlSite& Site() { return *site_; }
    PageScript* Script() { return script_.get(); }
    QWidget* Window() const;

  private:
    class HostWindow;
    HostOutput output_;
    std::unique_ptr<ControlSite> site_;
    std::unique_ptr<PageScript> script_;
    std::unique_ptr<HostWindow> window_;
    bool closed_ = false;
};

// Registers or unregisters `library`; 0 on success.
int RegisterLibrary(const QString& library, bool unregister, const HostOutput& output);
// Runs the program in a running QApplication; the exit status.
int RunHost(const HostOptions& options, const HostOutput& output);
// The value of the environment variable `name` (UTF-8), which is then wiped and removed from the
// process's environment: a secret handed over this way is read once.
QString TakeEnvironmentSecret(const char* name);
