#pragma once
// Drives a hosted page without a person in front of it: types the user id and password into the
// control's login form as a user would (key by key, then Enter), waits for the first live picture and
// saves the window as a PNG screenshot.
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;
class QLineEdit;

class HostDriver final : public QObject {
  public:
    struct Options {
        QString user;           // empty: no login
        QString password;       // typed into the form's password field
        QString screenshot;     // empty: no screenshot
        int timeoutMs = 90000;  // for the whole run
        int pollMs = 250;
    };
    // `done(ok, message)` runs once, when the screenshot is saved or the time is up.
    HostDriver(QWidget* window, Options options, std::function<void(bool, const QString&)> done);
    ~HostDriver() override;

    // True when `a` and `b` differ in at least `share` of their pixels (same size), a moving picture.
    static bool Moving(const QImage& a, const QImage& b, double share);
    // True when `image` is not one colour and not only the login screen's black.
    static bool HasPicture(const QImage& image);

  private:
    void Poll();
    bool TryLogIn();
    QWidget* LiveView() const;
    void Finish(bool ok, const QString& message);

    QWidget* window_;
    Options options_;
    std::function<void(bool, const QString&)> done_;
    QTimer timer_;
    int elapsedMs_ = 0;
    bool loggedIn_ = false;
    static constexpr int kMovingPolls = 3;  // polls in a row that must see the view move
    QImage previous_;
    int movingPolls_ = 0;
    bool finished_ = false;
};
