#include "host/HostDriver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/ui/Window.h"

namespace {

// The login form's fields (control ids of its template).
constexpr int kUserIdField = 1005;
constexpr int kPasswordField = 1006;

QLineEdit* FindField(QWidget* root, int id) {
    for (QLineEdit* e : root->findChildren<QLineEdit*>())
        if (platform::GetDlgCtrlID(e) == id && e->isVisible() && e->isEnabled()) return e;
    return nullptr;
}

void Key(QWidget* w, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

void TypeInto(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    Key(field, Qt::Key_Delete, QString());
    for (QChar c : text) Key(field, 0, QString(c));
}

// What `w` shows on the screen. On a real display the screen itself is read, so that pictures drawn
// by OpenGL are in it; without one (offscreen) the widgets render themselves.
QImage Capture(QWidget* w) {
    QWidget* top = w->window();
    if (QGuiApplication::platformName() != QLatin1String("offscreen") && top->screen()) {
        const QPoint at = w->mapTo(top, QPoint(0, 0));
        QPixmap shot = top->screen()->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height());
        if (!shot.isNull()) return shot.toImage();
    }
    return w->grab().toImage();
}

// A window that shows a masked field is the login form (the work area's hidden accounts page holds
// masked fields too).
bool IsLogInForm(QWidget* w) {
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (e->echoMode() == QLineEdit::Password && e->isVisibleTo(w)) return true;
    return false;
}

}  // namespace

HostDriver::HostDriver(QWidget* window, Options options, std::function<void(bool, const QString&)> done)
    : window_(window), options_(std::move(options)), done_(std::move(done)) {
    timer_.setInterval(options_.pollMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start();
}

HostDriver::~HostDriver() = default;

bool HostDriver::Moving(const QImage& a, const QImage& b, double share) {
    if (a.isNull() || b.isNull() || a.size() != b.size()) return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) differing += p[col] != q[col];
    }
    return differing >= static_cast<qint64>(share * x.width() * x.height()) && differing > 0;
}

bool HostDriver::HasPicture(const QImage& image) {
    if (image.isNull()) return false;
    const QImage x = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = x.pixel(0, 0);
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (p[col] != first) return true;
    }
    return false;
}

bool HostDriver::TryLogIn() {
    QLineEdit* user = FindField(window_, kUserIdField);
    QLineEdit* password = FindField(window_, kPasswordField);
    if (!user || !password) return false;
    TypeInto(user, options_.user);
    TypeInto(password, options_.password);
    Key(password, Qt::Key_Return, QStringLiteral("\r"));
    return true;
}

// The control's opened view: a visible child of the control's window that is not the login form.
QWidget* HostDriver::LiveView() const {
    for (QWidget* control : window_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        for (QWidget* child : control->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !child->isWindow() && child->width() * 2 >= control->width() &&
                child->height() * 2 >= control->height() && !IsLogInForm(child))
                return child;
        }
    }
    return nullptr;
}

void HostDriver::Poll() {
    if (finished_) return;
    elapsedMs_ += options_.pollMs;
    if (elapsedMs_ > options_.timeoutMs) {
        QString message = QStringLiteral("no live picture within %1 s").arg(options_.timeoutMs / 1000);
        // The window as it was, for whoever looks into why.
        if (!options_.screenshot.isEmpty() && Capture(window_).save(options_.screenshot, "PNG"))
            message += QStringLiteral("; the window as it was: %1").arg(options_.screenshot);
        Finish(false, message);
        return;
    }
    if (!options_.user.isEmpty() && !loggedIn_) {
        loggedIn_ = TryLogIn();
        return;
    }
    if (options_.screenshot.isEmpty()) return;
    QWidget* view = LiveView();
    if (!view) {
        previous_ = QImage();
        movingPolls_ = 0;
        return;
    }
    QImage now = Capture(view);
    // A live picture keeps moving; the view settling after it opens changes only once or twice.
    movingPolls_ = HasPicture(now) && Moving(previous_, now, 0.001) ? movingPolls_ + 1 : 0;
    previous_ = now;
    if (movingPolls_ < kMovingPolls) return;
    if (!Capture(window_).save(options_.screenshot, "PNG")) {
        Finish(false, QStringLiteral("cannot write %1").arg(options_.screenshot));
        return;
    }
    Finish(true, QStringLiteral("screenshot: %1").arg(options_.screenshot));
}

void HostDriver::Finish(bool ok, const QString& message) {
    finished_ = true;
    timer_.stop();
    if (done_) done_(ok, message);
}
