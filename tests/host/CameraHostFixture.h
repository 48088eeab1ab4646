#pragma once
// The host fixture with the camera simulator behind the page: its address in the object's parameters,
// the login form's fields, the host's driver typing a login, and the camera's request log.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "HostFixture.h"
#include "host/HostDriver.h"
#include "platform/Message.h"
#include "platform/ui/Window.h"
#include "support/CamSim.h"

// Answers every message box the program shows with OK, as a user would, and keeps the texts. A box
// runs its own loop inside the control's handler: a timer reaches it there.
class BoxAnswerer {
  public:
    BoxAnswerer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        timer_.start(50);
    }
    QStringList texts;

  private:
    QTimer timer_;
};

class CameraHostFixture : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        testsupport::CamSim::Options o;
        o.rtsp = false;
        o.http = true;
        ASSERT_TRUE(sim_.Start(o)) << sim_.Error().toStdString();
        params_ = {{"http_address", "127.0.0.1"}, {"http_port", QString::number(sim_.HttpPort())}};
    }
    void TearDown() override {
        driver_.reset();
        HostFixture::TearDown();
    }
    // The page's edit field with control id `id`, if the window shows one.
    QLineEdit* Field(int id) const {
        for (QLineEdit* e : session_->Window()->findChildren<QLineEdit*>())
            if (platform::GetDlgCtrlID(e) == id) return e;
        return nullptr;
    }
    // The camera's requests in order, as "GET /target"; with `withStatus` each followed by the status
    // it answered (" -> 401").
    QStringList CgiRequests(bool withStatus = false) const {
        QStringList out;
        for (const QString& l : sim_.LogLines())
            if (l.startsWith("CGI "))
                out << l.mid(4, l.indexOf(" HTTP/") - 4) + (withStatus ? l.mid(l.lastIndexOf(" -> ")) : QString());
        return out;
    }
    // The host's driver types `user` and `password` into the login form.
    void Drive(const QString& user, const QString& password) {
        HostDriver::Options d;
        d.user = user;
        d.password = password;
        d.pollMs = 50;
        driver_ = std::make_unique<HostDriver>(session_->Window(), d, nullptr);
    }

    testsupport::CamSim sim_;
    ControlSite::Params params_;
    std::unique_ptr<HostDriver> driver_;
};
