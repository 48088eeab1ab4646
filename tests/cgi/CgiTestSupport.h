#pragma once
// Helpers of the CGI tests: Python as the oracle, and an owner window that keeps what it receives.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "cgi/CgiCommand.h"
#include "cgi/Sha1.h"
#include "common/WindowMessages.h"
#include "net/HttpCtrl.h"
#include "platform/Message.h"
#include "support/CamSim.h"

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace cgitest {

// Runs `code` with Debian's Python and returns its standard output without the trailing newline.
inline QString Python(const QString& code) {
    QProcess p;
    p.start("/usr/bin/python3", {"-c", code});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Receives WM_CGI_REPLY and keeps each kind with the record it carried.
class Owner : public platform::MessageTarget {
public:
    struct Reply {
        int kind;
        std::unique_ptr<platform::Payload> payload;
        intptr_t answer = 0;  // kCgiSetterAnswer for the answer to a setter
    };
    Owner() { CreateHandle(); }
    ~Owner() override { DestroyHandle(); }
    std::vector<Reply> replies;

    size_t Count(int kind) const {
        size_t n = 0;
        for (const auto& r : replies) n += r.kind == kind;
        return n;
    }
    // The record of the last reply of `kind`, or null.
    template <class T>
    const T* Last(int kind) const {
        for (auto it = replies.rbegin(); it != replies.rend(); ++it) {
            if (it->kind != kind) continue;
            auto* b = dynamic_cast<platform::Boxed<T>*>(it->payload.get());
            return b ? &b->value : nullptr;
        }
        return nullptr;
    }

protected:
    intptr_t OnMessage(platform::Message& m) override {
        if (m.message == WM_CGI_REPLY) replies.push_back({static_cast<int>(m.wParam), std::move(m.payload), m.lParam});
        return 0;
    }
};

// The simulator's HTTP port and a command object connected to it, with an owner that keeps the records.
class SimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::CamSim::Options o;
        o.rtsp = false;
        o.http = true;
        o.extraArgs = ExtraArgs();
        ASSERT_TRUE(sim.Start(o)) << sim.Error().toStdString();
        cgi = std::make_unique<CCgiCommand>();
        ASSERT_TRUE(cgi->Create(&owner, 1));
        ASSERT_EQ(cgi->Connect("127.0.0.1", sim.HttpPort()), 1);
    }
    void TearDown() override { cgi.reset(); }
    virtual QStringList ExtraArgs() { return {}; }

    bool WaitKind(int kind, size_t count = 1, int ms = 10000) {
        return platform::PumpUntil([&] { return owner.Count(kind) >= count; }, ms);
    }
    // Waits until every queued request was answered and delivers the replies and the records.
    bool Settle() {
        if (!cgi->Transport()->WaitIdle(10000)) return false;
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
        return true;
    }
    // Signs in and stores the code; returns it, or the empty text when the camera refused.
    QString SignIn(const QString& id = "admin", const QString& password = "admin1234") {
        QString hash;
        MakeLogInPasswordHash(password, &hash);
        size_t signs = owner.Count(CGI_SIGN), zeros = owner.Count(CGI_DUMY);
        cgi->LogIn(id, hash, 0);
        platform::PumpUntil([&] { return owner.Count(CGI_SIGN) > signs || owner.Count(CGI_DUMY) > zeros; }, 10000);
        const SignInfo* s = owner.Count(CGI_SIGN) > signs ? owner.Last<SignInfo>(CGI_SIGN) : nullptr;
        if (!s) return {};
        cgi->SetSignInfo(s->otpCode.Str(), s->encrypt);
        return s->otpCode.Str();
    }
    QStringList CgiLog() {
        QStringList out;
        for (const QString& l : sim.LogLines())
            if (l.startsWith("CGI ")) out << l;
        return out;
    }
    QJsonObject Store() { return QJsonDocument::fromJson(sim.Control("/_camsim/cgi/store")).object(); }

    testsupport::CamSim sim;
    Owner owner;
    std::unique_ptr<CCgiCommand> cgi;
};

}  // namespace cgitest
